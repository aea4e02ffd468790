#include "commands/queries/path_finder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "support/network_builder.h"
#include "support/program_fixture.h"
#include "support/recording_device.h"

namespace korvale::testing {
namespace {

class PathFinderTest : public ProgramFixture {
 protected:
  // Runs the command on the script and leaves it where the script runs out.
  void RunUntilKeysRunOut(std::string_view script) {
    Type(script);
    EXPECT_THROW(Run(FindConnectPaths), ScriptExhausted);
  }

  // Every path the command shows for the request, each as its node row, its link count row and
  // its Path Sum row; Y is answered until "No path, or further paths, found..." comes.
  std::vector<std::string> PathsShown(std::string_view from, std::string_view to) {
    std::vector<std::string> shown;
    const std::string request = "Y" + std::string(from) + "\r" + std::string(to) + "\r ";
    for (std::string yes;; yes += "Y") {
      RunUntilKeysRunOut(request + yes);
      if (RowTrimmed(12) == "No path, or further paths, found...") return shown;
      EXPECT_EQ(RowTrimmed(8), "Find another path (Y/N)?") << Dump();
      shown.push_back(RowTrimmed(3) + "|" + RowTrimmed(4) + "|" + RowTrimmed(5));
      if (shown.size() > 10) return shown;
    }
  }

  // 1 -> 2 in slot 1, 1 -> 3 in slot 2, 2 -> 4, 3 -> 4; node 4 without links.
  void BuildDiamond() {
    LinkNodes(network, 1, 1, 2, 1.5f);
    LinkNodes(network, 1, 2, 3, 0.25f);
    LinkNodes(network, 2, 1, 4, 2.0f);
    LinkNodes(network, 3, 1, 4, -1.0f);
  }
};

TEST_F(PathFinderTest, ShowsEachPathOnItsOwnScreen) {
  BuildDiamond();
  RunUntilKeysRunOut("Y1\r4\r ");
  EXPECT_EQ(RowTrimmed(1), "For Node # 1  to Node # 4");
  EXPECT_EQ(RowTrimmed(2), "Path Number: 1  ->");
  EXPECT_EQ(RowTrimmed(3), " 1  3  4");
  EXPECT_EQ(RowTrimmed(4), "Node connections required = 2");
  EXPECT_EQ(RowTrimmed(5), "Path Sum=     -.75");
  EXPECT_EQ(RowTrimmed(6), "");
  EXPECT_EQ(RowTrimmed(7), "");
  EXPECT_EQ(RowTrimmed(8), "Find another path (Y/N)?");
  EXPECT_EQ(console.cell(1, 1).foreground, 14);
  EXPECT_EQ(console.cell(2, 1).foreground, 14);
  EXPECT_EQ(console.cell(3, 2).foreground, 7);
  EXPECT_EQ(console.cell(4, 1).foreground, 12);
  EXPECT_EQ(console.cell(5, 15).foreground, 12);
  EXPECT_EQ(console.cell(8, 1).foreground, 7);

  RunUntilKeysRunOut("Y1\r4\r xY");  // other keys are ignored at the question
  EXPECT_EQ(RowTrimmed(2), "Path Number: 2  ->");
  EXPECT_EQ(RowTrimmed(3), " 1  2  4");
  EXPECT_EQ(RowTrimmed(5), "Path Sum=      3.5");

  RunUntilKeysRunOut("Y1\r4\r YY");
  EXPECT_EQ(RowTrimmed(12), "No path, or further paths, found...");
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");

  RunUntilKeysRunOut("Y1\r4\r YY ");
  EXPECT_EQ(RowTrimmed(12), "Find route between two nodes,");
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
}

TEST_F(PathFinderTest, RequestScreensLeadToTheSearch) {
  BuildDiamond();
  RunUntilKeysRunOut("Y");
  EXPECT_EQ(RowTrimmed(10), "Enter 'From Node' node #:");
  EXPECT_EQ(console.cell(10, 1).foreground, 12);
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(11), "1");
  EXPECT_EQ(RowTrimmed(12), "");
  EXPECT_EQ(RowTrimmed(13), "Enter 'To Node' node #:");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
  RunUntilKeysRunOut("Y1\r4\r");
  EXPECT_EQ(RowTrimmed(16), "Press any key to continue...");
}

TEST_F(PathFinderTest, NoAtTheQuestionsEndsTheSearchOrTheCommand) {
  BuildDiamond();
  // N after the first path: back to the request at once; a new request numbers from 1 again.
  RunUntilKeysRunOut("Y1\r4\r N");
  EXPECT_EQ(RowTrimmed(12), "Find route between two nodes,");
  RunUntilKeysRunOut("Y1\r4\r NY1\r4\r ");
  EXPECT_EQ(RowTrimmed(2), "Path Number: 1  ->");
  EXPECT_EQ(RowTrimmed(3), " 1  3  4");

  Type("Y1\r4\r NN");
  Run(FindConnectPaths);
  EXPECT_EQ(device.keys_left(), 0u);
}

TEST_F(PathFinderTest, PathsFollowTheNetwork) {
  struct Case {
    const char* name;
    std::function<void(Network&)> build;
    const char* from;
    const char* to;
    std::vector<std::string> paths;
  };
  const auto diamond = [](Network& n) {
    LinkNodes(n, 1, 1, 2);
    LinkNodes(n, 1, 2, 3);
    LinkNodes(n, 2, 1, 4);
    LinkNodes(n, 3, 1, 4);
  };
  const std::vector<Case> cases = {
      {"node 3 shut down", [&](Network& n) { diamond(n); n.ShutDown(3); }, "1", "4",
       {" 1  2  4|Node connections required = 2|Path Sum=      0"}},
      {"the To node shut down still ends paths", [&](Network& n) { diamond(n); n.ShutDown(4); }, "1", "4",
       {" 1  3  4|Node connections required = 2|Path Sum=      0",
        " 1  2  4|Node connections required = 2|Path Sum=      0"}},
      {"a direct link", [](Network& n) { LinkNodes(n, 1, 1, 2, 2.5f); }, "1", "2",
       {" 1  2|Node connections required = 1|Path Sum=      2.5"}},
      {"a From node whose status is 0",
       [&](Network& n) { diamond(n); SetLinkStatus(n, 1, 0); }, "1", "4", {}},
      {"a cycle back to the From node", [](Network& n) {
         LinkNodes(n, 1, 1, 2);
         LinkNodes(n, 2, 1, 1);
         LinkNodes(n, 2, 2, 3);
         LinkNodes(n, 3, 1, 2);
       }, "1", "3", {" 1  2  3|Node connections required = 2|Path Sum=      0"}},
      {"3.4 designates node 3 and differs from To node 3", diamond, "3.4", "3", {}},
      {"a To value of 0.6 is node 1", [](Network& n) {
         LinkNodes(n, 2, 1, 1, 1);
       }, "2", "0.6", {" 2  1|Node connections required = 1|Path Sum=      1"}},
      // Adding in path order: the detour through 5 (thirty million) leaves no trace in the sum.
      {"the Path Sum is the path's own links", [](Network& n) {
         LinkNodes(n, 1, 1, 2, 0.1f);
         LinkNodes(n, 1, 2, 3, 0.1f);
         LinkNodes(n, 3, 1, 5, 30e6f);
         LinkNodes(n, 2, 1, 4, 0.2f);
       }, "1", "4", {" 1  2  4|Node connections required = 2|Path Sum=      .3"}},
      {"an overflowing sum stays the largest single", [](Network& n) {
         LinkNodes(n, 1, 1, 2, 3e38f);
         LinkNodes(n, 2, 1, 3, 3e38f);
       }, "1", "3", {" 1  2  3|Node connections required = 2|Path Sum=      3.402823E+38"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network = Network{};
    c.build(network);
    EXPECT_EQ(PathsShown(c.from, c.to), c.paths);
  }
}


TEST_F(PathFinderTest, SearchScreenNamesTheRequestAsTyped) {
  LinkNodes(network, 3, 1, 4);
  RecordingDevice recorder;
  Console recorded{recorder};
  Program recorded_program{recorded, network, traps, capture};
  recorder.Type("Y3.4\r4\r ");
  EXPECT_THROW(RunUnderTrap(recorded_program, FindConnectPaths), ScriptExhausted);
  const std::string search_screen = " 1|Processing any paths from node  3.4  to node  4 ...\n";
  const std::string processing = "12|                          PROCESSING...\n";
  std::vector<std::string> searching;
  for (const std::string& screen : recorder.shown)
    if (screen.find(search_screen) != std::string::npos && screen.find(processing) != std::string::npos)
      searching.push_back(screen);
  EXPECT_EQ(searching.size(), 1u);
  EXPECT_EQ(recorded.row_text(1).substr(0, 27), "For Node # 3.4  to Node # 4");
}

TEST_F(PathFinderTest, RefusesRequestsWithTheirMessages) {
  struct Case {
    const char* script;
    int row;  // the row below the entry
    const char* message;
  };
  UseNode(network, 1);
  Link(network, 1, 2);  // 2 not in use, though 1 points to it
  UseNode(network, 4);  // END_MARK: no links
  LinkNodes(network, 5, 1, 1);
  const Case cases[] = {
      {"Y0.6\r", 12, "Invalid node..."},
      {"Y\r", 12, "Invalid node..."},
      {"Yabc\r", 12, "Invalid node..."},
      {"Y5.6\r", 12, "Invalid node..."},
      {"Y2\r", 12, "Not in configuration..."},
      {"Y3\r", 12, "Not in configuration..."},
      {"Y4\r", 12, "It doesn't connect TO any other nodes..."},
      {"Y1\r0.4\r", 15, "Invalid node..."},
      {"Y1\r6\r", 15, "Invalid node..."},
      {"Y1\r2\r", 15, "Not in configuration..."},
      {"Y1\r1.4\r", 15, "Duplicate..."},
      {"Y1\r0.6\r", 15, "Duplicate..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RunUntilKeysRunOut(c.script);
    EXPECT_EQ(RowTrimmed(c.row), c.message) << Dump();
    EXPECT_EQ(console.cell(c.row, 1).foreground, 7);
    EXPECT_EQ(RowTrimmed(c.row + 2), "Press any key to continue...");
    RunUntilKeysRunOut(std::string(c.script) + " ");
    EXPECT_EQ(RowTrimmed(12), "Find route between two nodes,");
  }
}

TEST_F(PathFinderTest, RefusesEveryNodeWhenTheNetworkIsEmpty) {
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(12), "Invalid node...");
}

}  // namespace
}  // namespace korvale::testing
