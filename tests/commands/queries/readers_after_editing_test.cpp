// How the queries read the states the editing commands leave behind: status 0 with no targets,
// shut-down rows that keep their targets, rows with holes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands/queries/free_nodes.h"
#include "commands/queries/node_information.h"
#include "commands/queries/path_finder.h"
#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

constexpr std::string_view NO_PATH = "No path, or further paths, found...";

class ReadersAfterEditingTest : public EditingFixture {
 protected:
  // The line of free node numbers, as the search shows it.
  std::string FreeNodes() {
    RunUntilWaiting(FindFreeNodes);  // at the pause
    EXPECT_EQ(RowTrimmed(1), "Free Node searching in progress..") << Dump();
    return RowTrimmed(2);
  }

  // The path shown after the request and `more` answers Y, or the no-path message. The search keeps
  // nothing from one run to the next, so each screen is reached by a fresh run.
  std::string PathShown(std::string_view from, std::string_view to, int more = 0) {
    Type("Y");
    TypeLine(from);
    TypeLine(to);
    Type(" ");
    Type(std::string(static_cast<std::size_t>(more), 'Y'));
    RunUntilWaiting(FindConnectPaths);
    return RowTrimmed(12) == NO_PATH ? std::string(NO_PATH) : RowTrimmed(3);
  }

  // Every path in order, then the no-path message.
  std::vector<std::string> AllPaths(std::string_view from, std::string_view to) {
    std::vector<std::string> shown;
    for (int more = 0; more <= NODE_LIMIT && (shown.empty() || shown.back() != NO_PATH); ++more)
      shown.push_back(PathShown(from, to, more));
    return shown;
  }
};

TEST_F(ReadersAfterEditingTest, NodeInformationOfAShutDownNodeAndOfItsTarget) {
  UseNodes(1, 3);
  LinkInNetwork(1, 2);
  LinkInNetwork(3, 2);
  RunShutDown("1");

  Type("Y");
  TypeLine("1");
  RunUntilWaiting(ShowNodeInformation);  // below its targets
  EXPECT_EQ(RowTrimmed(3), "connects to node/s:") << Dump();
  EXPECT_EQ(RowTrimmed(4), "none.");

  Type("Y");
  TypeLine("2");
  Type(" ");
  RunUntilWaiting(ShowNodeInformation);  // below the associated nodes
  EXPECT_EQ(RowTrimmed(1), "'ASSOCIATED WITH' processing...") << Dump();
  EXPECT_EQ(RowTrimmed(2), " 1");  // a shut-down node still links to its targets
  EXPECT_EQ(RowTrimmed(4), " 3");
}

TEST_F(ReadersAfterEditingTest, NodeInformationOfANodeThatLostItsOnlyLink) {
  UseNodes(1, 3);
  LinkInNetwork(1, 3);
  RunDelete("3");
  Type("Y");
  TypeLine("1");
  RunUntilWaiting(ShowNodeInformation);
  EXPECT_EQ(RowTrimmed(3), "connects to node/s:") << Dump();
  EXPECT_EQ(RowTrimmed(4), "");  // status 0: the heading with nothing under it, not "none."
  EXPECT_EQ(RowTrimmed(5), "Press any key to continue...");
}

TEST_F(ReadersAfterEditingTest, FreeNodesFollowShutDownReactivateAndDelete) {
  UseNodes(1, 4);
  LinkInNetwork(1, 2);
  EXPECT_EQ(FreeNodes(), " 3  4");
  RunShutDown("1");
  EXPECT_EQ(FreeNodes(), " 1  2  3  4");
  RunReactivate("1");
  EXPECT_EQ(FreeNodes(), " 3  4");
  RunDelete("2");  // node 1 lost its only link: status 0 is never free
  EXPECT_EQ(FreeNodes(), " 3  4");
}

// 1 -> 2 (slot 1), 1 -> 3 (slot 2), 2 -> 4, 3 -> 4, 4 -> 1.
class PathsAfterEditingTest : public ReadersAfterEditingTest {
 protected:
  PathsAfterEditingTest() {
    UseNodes(1, 4);
    LinkInNetwork(1, 2, 1);
    LinkInNetwork(1, 3, 2);
    LinkInNetwork(2, 4, 3);
    LinkInNetwork(3, 4, 4);
    LinkInNetwork(4, 1, 5);
  }
};

TEST_F(PathsAfterEditingTest, ShutDownNodesAreNotFollowedButEndAPath) {
  const std::vector<std::string> both = {" 1  3  4", " 1  2  4", std::string(NO_PATH)};
  EXPECT_EQ(AllPaths("1", "4"), both);

  RunShutDown("3");
  EXPECT_EQ(AllPaths("1", "4"), (std::vector<std::string>{" 1  2  4", std::string(NO_PATH)}));
  RunReactivate("3");
  EXPECT_EQ(AllPaths("1", "4"), both);

  RunShutDown("4");  // the To node ends a path whatever its status
  EXPECT_EQ(AllPaths("1", "4"), both);
}

TEST_F(PathsAfterEditingTest, ShutDownFromNodeIsRefused) {
  RunShutDown("1");
  Type("Y");
  TypeLine("1");
  RunUntilWaiting(FindConnectPaths);
  EXPECT_EQ(RowTrimmed(12), "It doesn't connect TO any other nodes...") << Dump();
}

TEST_F(PathsAfterEditingTest, HolesAreSkippedAndStatusZeroFindsNoPath) {
  RunDelete("2");  // row 1: slot 1 empty, 3 in slot 2
  EXPECT_EQ(AllPaths("1", "4"), (std::vector<std::string>{" 1  3  4", std::string(NO_PATH)}));

  RunDelete("4");  // node 3 lost its only link: status 0 passes the request and finds nothing
  ASSERT_TRUE(network.Status(3).Cleared());
  EXPECT_EQ(PathShown("3", "1"), NO_PATH);
}

TEST_F(PathsAfterEditingTest, ConnectingFromAShutDownNodeMakesItsOutputLiveAgain) {
  RunShutDown("1");
  EXPECT_TRUE(network.IsShutDown(1));
  UseNode(5);
  RunConnect("1", "5", "0");
  EXPECT_EQ(PathShown("1", "4"), " 1  3  4");  // 5 is tried first: a dead end
}

}  // namespace
}  // namespace korvale::testing
