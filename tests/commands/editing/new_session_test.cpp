#include "commands/editing/new_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "support/dialogue_fixture.h"
#include "support/recording_device.h"

namespace korvale::testing {
namespace {

class NewSessionTest : public DialogueFixture {};

std::string Padded(std::string text) {
  text.resize(DESCRIPTION_WIDTH, ' ');
  return text;
}

TEST_F(NewSessionTest, NoAtTheConfirmationChangesNothing) {
  UseNodes(1, 4);
  Link(network, 1, 2);
  const Network before = network;
  Type("xN");  // keys other than Y or N are ignored
  RunToEnd(StartNewSession);
  EXPECT_EQ(network, before);
  EXPECT_EQ(RowTrimmed(12), "This is start of a NEW session and definitions,");
  EXPECT_EQ(RowTrimmed(13), "any previous data you entered will be erased");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "is this what is wanted (Y/N)?");
  EXPECT_EQ(console.cell(14, 1).foreground, 7);
}

TEST_F(NewSessionTest, InitializingReachesTheTerminalBeforeTheFirstPrompt) {
  RecordingDevice recorder;
  Console recorded{recorder};
  Program recorded_program{recorded, network, traps, capture};
  recorder.Type("y");
  EXPECT_THROW(StartNewSession(recorded_program), ScriptExhausted);
  const std::string initializing = "12|INITIALIZING +5,000 COMBINATIONS FOR USE...\n";
  int shown = 0;
  for (const std::string& screen : recorder.shown) shown += screen.find(initializing) != std::string::npos;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(recorded.row_text(12).substr(0, 11), "For Node # ");
}

TEST_F(NewSessionTest, ThreeNodesWithLinksAndValues) {
  Type("y");
  TypeLine("Alpha");
  TypeLine("Beta");
  TypeLine("Gamma");
  TypeLine("ENDX");
  Type("x");  // the interconnection process's opening pause
  // Node 1: to 2 with 2.5, to 3 with the default value, then on to node 2.
  Type("yn");
  TypeLine("2");
  TypeLine("2.5");
  Type("yyn");
  TypeLine("3");
  TypeLine("");
  Type("ynn");
  // Node 2: to 1 with -1; node 3: no links, and the process is complete.
  Type("yn");
  TypeLine("1");
  TypeLine("-1");
  Type("ynn");
  Type("ny");
  RunToEnd(StartNewSession);

  EXPECT_EQ(network.NodeCount(), 3);
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(network.InUse(n)) << n;
  EXPECT_EQ(network.DescriptionOf(1), Padded("Alpha"));
  EXPECT_EQ(network.DescriptionOf(3), Padded("Gamma"));
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 3}));
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 1}));
  EXPECT_TRUE(network.Status(3).Unlinked());
  EXPECT_EQ(network.Value(1, 2), 2.5F);
  EXPECT_EQ(network.Value(1, 3), 0.0F);
  EXPECT_EQ(network.Value(2, 1), -1.0F);
}

TEST_F(NewSessionTest, DescriptionPromptAndErasingMessage) {
  Type("y");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "For Node # 1  enter up to a 80 character/1 line description or,");
  EXPECT_EQ(RowTrimmed(13), "enter ENDX when done.");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(console.row(), 14);
}

TEST_F(NewSessionTest, EndxAtNodeOneLeavesTheNetworkEmptyAfterTheOpeningPause) {
  UseNodes(1, 3);
  Press(keys::Enter);  // the confirmation ignores keys other than Y and N
  Press(keys::Up);
  Type("y");
  TypeLine("endx");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "Interconnection process will now start.");
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");

  Type("y");
  TypeLine("endx");
  Type("x");
  RunToEnd(StartNewSession);
  EXPECT_EQ(network.TopNode(), 0);
  EXPECT_EQ(network.NodeCount(), 0);
}

// Only three spellings end the loop; every other text, near misses included, is a description.
TEST_F(NewSessionTest, OnlyTheExactEndWordsEndTheDescriptions) {
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {{"ENDX", true},   {"Endx", true},   {"endx", true},  {"EndX", false},
                        {"ENDX ", false}, {" endx", false}, {"eNDX", false}, {"", false}};
  for (const Case& c : cases) {
    network = Network{};
    Type("y");
    TypeLine(c.line);
    if (!c.ends) TypeLine("ENDX");
    Type("x");
    if (!c.ends) Type("ny");  // node 1 is visited: no links, process complete
    RunToEnd(StartNewSession);
    EXPECT_EQ(network.InUse(1), !c.ends) << '"' << c.line << '"';
    if (!c.ends) {
      EXPECT_EQ(network.DescriptionOf(1), Padded(c.line)) << '"' << c.line << '"';
      EXPECT_TRUE(network.Status(1).Unlinked());
    }
  }
}

TEST_F(NewSessionTest, FiftyDescriptionsEndTheLoopByThemselves) {
  Type("y");
  for (int n = 1; n <= NODE_LIMIT; ++n) TypeLine("description " + std::to_string(n));
  Type("x");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 1") << Dump();
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    EXPECT_TRUE(network.InUse(n));
    EXPECT_EQ(network.DescriptionOf(n), Padded("description " + std::to_string(n)));
  }
}

TEST_F(NewSessionTest, LongerThan80AsksAgainOverTheSameRows) {
  const std::string long_line(81, 'L');
  const std::string full_line(80, 'F');
  Type("y");
  TypeLine(long_line);
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "For Node # 1  enter up to a 80 character/1 line description or,");
  EXPECT_EQ(RowTrimmed(13), "enter ENDX when done.");
  // The earlier entry and the message stay below the prompt; the new entry goes to row 14 again.
  EXPECT_EQ(Row(14), std::string(80, 'L'));
  EXPECT_EQ(RowTrimmed(15), "L");
  EXPECT_EQ(RowTrimmed(16), "Longer than 80...");
  EXPECT_EQ(console.row(), 14);
  EXPECT_FALSE(network.InUse(1));

  Type("y");
  TypeLine(long_line);
  TypeLine(full_line);
  TypeLine("ENDX");
  Type("xny");
  RunToEnd(StartNewSession);
  EXPECT_TRUE(network.InUse(1));
  EXPECT_EQ(network.DescriptionOf(1), full_line);
}

TEST_F(NewSessionTest, FiveNodesReplaceTwentyAndRowsAboveStayUntouched) {
  UseNodes(1, 20);
  for (int n = 1; n <= 20; ++n) {
    Link(network, n, n % 20 + 1, 1.5F, 1);
    Link(network, n, 7, 9, NODE_LIMIT);
    network.SetValue(n, NODE_LIMIT, 9);
  }
  // Node 30 was shut down and then deleted while 20 was the highest node in use.
  UseNode(30);
  Link(network, 30, 1, 4);
  network.Describe(30, "deleted");
  network.ShutDown(30);
  network.DeleteNodeTypedAs(30);
  for (int n = 1; n <= 20; ++n) network.ShutDown(n);
  // Column 0 of the values is no link's, but the network file carries it.
  NetworkTables tables = network.Tables();
  for (int n = 1; n <= 20; ++n) tables.ValueTable[n][0] = 9;
  network.LoadKeepingShutDownList(Network::FromTables(tables));

  Type("y");
  for (int n = 1; n <= 5; ++n) TypeLine("new " + std::to_string(n));
  TypeLine("ENDX");
  Type("x");
  Type("ny");
  RunToEnd(StartNewSession);

  const NetworkTables after = network.Tables();
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(n);
    const bool defined = n <= 5;
    EXPECT_EQ(network.InUse(n), defined);
    EXPECT_EQ(testing::RowOf(network, n), testing::Row({defined ? END_MARK : std::int16_t{0}}));
    EXPECT_EQ(after.ValueTable[n], (std::array<float, NODE_LIMIT + 1>{}));  // column 0 included
    EXPECT_FALSE(network.IsShutDown(n));
    EXPECT_EQ(network.DescriptionOf(n), Padded(defined ? "new " + std::to_string(n) : ""));
  }
  EXPECT_TRUE(network.IsShutDown(30));
  EXPECT_EQ(network.DescriptionOf(30), Padded("deleted"));
  EXPECT_EQ(network.Value(30, 1), 4.0F);
  EXPECT_EQ(network.DescriptionOf(21), std::string(DESCRIPTION_WIDTH, '\0'));
}

}  // namespace
}  // namespace korvale::testing
