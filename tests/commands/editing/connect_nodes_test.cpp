#include "commands/editing/connect_nodes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue_fixture.h"

namespace korvale::testing {
namespace {

class ConnectNodesTest : public DialogueFixture {
 protected:
  // Y at the introduction, its pause, N to the node list, then the FROM node.
  void StartWithFrom(std::string_view from) {
    Type("yx" "n");
    TypeLine(from);
  }
  // The value line, confirmed, then N to another TO node and Y to the closing question.
  void ValueAndFinish(std::string_view value) {
    TypeLine(value);
    Type("y" "n" "y");
  }
  void Link(int f, int t, int slot) { testing::Link(network, f, t, 0.0f, slot); }
};

std::string Padded(std::string text) {
  text.resize(DESCRIPTION_WIDTH, ' ');
  return text;
}

TEST_F(ConnectNodesTest, EmptyNetworkIsRefused) {
  Type("x");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(RowTrimmed(1), "No nodes in the system...");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
}

TEST_F(ConnectNodesTest, FirstFromNodeGoesStraightToTheToPrompt) {
  UseNodes({1, 2, 5});
  Type("y");
  RunUntilWaiting(ConnectNodes);
  EXPECT_EQ(RowTrimmed(12), "You will be asked for a FROM node and a TO node for connecting.");

  StartWithFrom("1");
  RunUntilWaiting(ConnectNodes);
  const char* expected[] = {"", "", "Display current node list (Y/N)?", "", "Enter the FROM node:", "1", "",
                            "Connect node# 1  TO what node number?", "Node 1"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(RowTrimmed(1 + i), expected[i]) << Dump();
  EXPECT_EQ(console.cell(5, 1).foreground, 12);
  EXPECT_EQ(console.cell(8, 1).foreground, 12);
  EXPECT_EQ(console.cell(9, 1).foreground, 7);
  EXPECT_EQ(console.row(), 10);
}

TEST_F(ConnectNodesTest, FreeNumberBelowTopNodeIsCreatedOnTheSpot) {
  UseNodes({1, 2, 5});
  StartWithFrom("1");
  TypeLine("3");
  TypeLine(std::string(81, 'x'));
  TypeLine("three");
  ValueAndFinish("4");
  RunToEnd(ConnectNodes);
  EXPECT_GT(RowOf("For Node # 3  enter up to a 80 character/1 line description:"), 0) << Dump();
  EXPECT_GT(RowOf("Greater than 80 characters..."), 0) << Dump();
  EXPECT_TRUE(network.InUse(3));
  EXPECT_TRUE(network.Status(3).Unlinked());
  EXPECT_EQ(network.DescriptionOf(3), Padded("three"));
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 3}));
  EXPECT_EQ(network.Value(1, 3), 4.0F);
}

TEST_F(ConnectNodesTest, ExistingToNodeShowsItsDescription) {
  UseNodes({1, 2, 5});
  StartWithFrom("5");
  TypeLine("2");
  RunUntilWaiting(ConnectNodes);
  const int shown = RowOf("Node # 2  has following description...");
  ASSERT_GT(shown, 0) << Dump();
  EXPECT_EQ(RowTrimmed(shown + 1), "Node 2");
  EXPECT_EQ(RowTrimmed(shown + 4), "Enter numeric value for Node # 5  to 2");
  EXPECT_EQ(network.TargetIn(5, 1), 2);
}

// Every refusal prints its message below the rejected entry; after the pause the introduction
// comes again.
TEST_F(ConnectNodesTest, RefusalsReturnToTheIntroduction) {
  struct Case {
    const char* from;
    const char* to;  // nullptr: the FROM entry is refused
    const char* message;
  };
  const Case cases[] = {
      {"0.7", nullptr, "Invalid node..."},
      {"6", nullptr, "Invalid node..."},
      {"abc", nullptr, "Invalid node..."},
      {"3", nullptr, "Not in your configuration..."},
      {"1", "1", "You entered the original node..."},
      {"1", "6", "Invaid number..."},
      {"1", "0", "Invaid number..."},
      {"1", "5.5", "Invaid number..."},
      {"1", "2", "It is already connected."},
      // The node a typed value designates is refused like the node itself: 1.4 and 2.3 round onto
      // the FROM node and onto its target; the range is checked on the value as typed first.
      {"1", "1.4", "You entered the original node..."},
      {"1.4", "1", "You entered the original node..."},
      {"1", "2.3", "It is already connected."},
      {"1", "0.6", "Invaid number..."},
  };
  for (const Case& c : cases) {
    network = Network{};
    UseNodes({1, 2, 5});
    Link(1, 2, 1);
    const Network before = network;
    device = HeadlessDevice{};
    StartWithFrom(c.from);
    if (c.to != nullptr) TypeLine(c.to);
    RunUntilWaiting(ConnectNodes);
    const int entry = LastRowOf(c.to != nullptr ? c.to : c.from);
    ASSERT_GT(entry, 0) << Dump();
    const bool blank_first = std::string_view(c.message) == "It is already connected.";
    EXPECT_EQ(RowTrimmed(entry + (blank_first ? 2 : 1)), c.message) << Dump();
    EXPECT_EQ(network, before) << c.from << ' ' << (c.to != nullptr ? c.to : "");

    device = HeadlessDevice{};
    StartWithFrom(c.from);
    if (c.to != nullptr) TypeLine(c.to);
    Type("x");
    RunUntilWaiting(ConnectNodes);
    EXPECT_EQ(RowTrimmed(12), "Connect nodes to nodes,") << Dump();
    EXPECT_EQ(RowTrimmed(13), "Is this what you want (Y/N)?");
  }
}

// No command writes a NodeTable entry other than its own number and the network file refuses one;
// built from tables all the same, the entry puts its own number into use, and numbers beyond the
// tables are refused as above the top node.
TEST_F(ConnectNodesTest, EntryBeyondTheTablesIsRefused) {
  UseNodes({1});
  NetworkTables tables = network.Tables();
  tables.NodeTable[2] = 300;
  network = Network::FromTables(tables);
  StartWithFrom("60");
  RunUntilWaiting(ConnectNodes);
  EXPECT_GT(RowOf("Invalid node..."), 0) << Dump();

  device = HeadlessDevice{};
  StartWithFrom("1");
  TypeLine("60");
  RunUntilWaiting(ConnectNodes);
  EXPECT_GT(RowOf("Invaid number..."), 0) << Dump();
}

TEST_F(ConnectNodesTest, LowestEmptySlotIsFilled) {
  struct Case {
    const char* name;
    std::int16_t status;
    int slot;  // where the new link must go
  };
  // Slots 1 and 3 hold 2 and 4; slot 2 is a hole left by a deleted node. Status 0 with targets
  // left is one only a file gives.
  for (const Case& c : {Case{"with links", 1, 2}, Case{"only link removed", 0, 2}}) {
    network = Network{};
    UseNodes(1, 5);
    Link(1, 2, 1);
    Link(1, 4, 3);
    SetLinkStatus(network, 1, c.status);
    device = HeadlessDevice{};
    StartWithFrom("1");
    TypeLine("5");
    ValueAndFinish("1");
    RunToEnd(ConnectNodes);
    EXPECT_EQ(network.TargetIn(1, c.slot), 5) << c.name;
    EXPECT_TRUE(network.Status(1).Linked()) << c.name;
  }

  // A row whose only target was deleted: status 0 and no targets; the link goes into slot 1.
  network = Network{};
  UseNodes(1, 3);
  Link(1, 3, 1);
  network.DeleteNodeTypedAs(3);
  ASSERT_TRUE(network.Status(1).Cleared());
  device = HeadlessDevice{};
  StartWithFrom("1");
  TypeLine("2");
  ValueAndFinish("1");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2}));
}

TEST_F(ConnectNodesTest, ShutDownNodeSkipsTheDuplicateTestAndGoesLive) {
  UseNodes(1, 5);
  Link(1, 2, 1);
  Link(1, 5, 2);
  network.ShutDown(1);
  StartWithFrom("1");
  TypeLine("2");
  ValueAndFinish("3");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 5, 2}));
  EXPECT_TRUE(network.IsShutDown(1));
}

TEST_F(ConnectNodesTest, FullRowEndsTheCommandAndStoresNothing) {
  UseNodes(1, 5);
  for (int s = 1; s <= NODE_LIMIT; ++s) Link(1, 2 + s % 2, s);
  const Network before = network;
  StartWithFrom("1");
  TypeLine("5");
  Type("x");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(network, before);
  EXPECT_GT(RowOf("Node  1  has used its limit of 50  links to it."), 0) << Dump();
}

// The filter keeps only digits, the point and the minus sign before the number is read.
TEST_F(ConnectNodesTest, ValueEntryFilter) {
  struct Case {
    const char* typed;
    float stored;
    const char* confirmation;
  };
  const Case cases[] = {
      {"1,5", 15.0F, "Your value was 15  correct (Y/N)?"},  {"1e3", 13.0F, "Your value was 13  correct (Y/N)?"},
      {"", 0.0F, "Your value was 0  correct (Y/N)?"},      {"2.5", 2.5F, "Your value was 2.5  correct (Y/N)?"},
      {"-3", -3.0F, "Your value was-3  correct (Y/N)?"},   {"12 kg", 12.0F, "Your value was 12  correct (Y/N)?"},
      {"abc", 0.0F, "Your value was 0  correct (Y/N)?"},   {"-.5", -0.5F, "Your value was-.5  correct (Y/N)?"},
  };
  for (const Case& c : cases) {
    network = Network{};
    UseNodes(1, 2);
    device = HeadlessDevice{};
    StartWithFrom("1");
    TypeLine("2");
    TypeLine(c.typed);
    RunUntilWaiting(ConnectNodes);
    EXPECT_EQ(network.Value(1, 2), c.stored) << c.typed;
    EXPECT_GT(RowOf(c.confirmation), 0) << Dump();
  }
}

TEST_F(ConnectNodesTest, NoToTheValueAsksAgainAndKeepsOneSlot) {
  UseNodes(1, 2);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("7");
  Type("qn");  // keys other than Y or N are ignored
  ValueAndFinish("8");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(network.Value(1, 2), 8.0F);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2}));
}

TEST_F(ConnectNodesTest, AnotherToNodeForTheSameFromNode) {
  UseNodes(1, 3);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("1");
  Type("y");
  RunUntilWaiting(ConnectNodes);
  EXPECT_EQ(RowTrimmed(21), "Does Node # 1") << Dump();
  EXPECT_EQ(console.cell(21, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(22), "Node 1");
  EXPECT_EQ(RowTrimmed(23), "connect TO ANOTHER node (Y/N)?");

  device = HeadlessDevice{};
  network = Network{};
  UseNodes(1, 3);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("1");
  Type("y" "q" "y");  // another key prints the four lines again
  TypeLine("3");
  ValueAndFinish("2");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 3}));
  EXPECT_EQ(network.Value(1, 3), 2.0F);
}

// Once a TO prompt has been shown, a newly accepted FROM node is confirmed first, on a cleared
// screen; the closing question's N leads to a FROM prompt below, without clearing.
TEST_F(ConnectNodesTest, RepeatFlagDecidesTheConfirmationOfTheNextFromNode) {
  UseNodes(1, 3);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("1");
  Type("y" "n" "q" "n");
  Type("n");
  TypeLine("2.6");
  RunUntilWaiting(ConnectNodes);
  EXPECT_EQ(RowTrimmed(12), "");
  EXPECT_EQ(RowTrimmed(13), "Does Node # 2.6") << Dump();
  EXPECT_EQ(RowTrimmed(14), "Node 3");

  // Also after a TO prompt that ended in an error.
  device = HeadlessDevice{};
  StartWithFrom("1");
  TypeLine("9");
  Type("x" "yx" "n");
  TypeLine("2");
  RunUntilWaiting(ConnectNodes);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 2") << Dump();

  // Y there goes to the TO prompt; the link of node 3 (2.6 rounded) is stored.
  device = HeadlessDevice{};
  network = Network{};
  UseNodes(1, 3);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("1");
  Type("y" "n" "n");
  Type("n");
  TypeLine("2.6");
  Type("y");
  TypeLine("1");
  ValueAndFinish("5");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(network.TargetIn(3, 1), 1);
  EXPECT_EQ(network.Value(3, 1), 5.0F);
}

TEST_F(ConnectNodesTest, ClosingQuestionPrintsAgainOnOtherKeys) {
  UseNodes(1, 2);
  StartWithFrom("1");
  TypeLine("2");
  TypeLine("1");
  Type("y" "n" "q");
  RunUntilWaiting(ConnectNodes);
  const int last = LastRowOf("Have you now completed the entire interconnection process (Y/N)?");
  ASSERT_GT(last, 1) << Dump();
  EXPECT_EQ(RowTrimmed(last - 1), RowTrimmed(last));
  EXPECT_EQ(RowTrimmed(last - 2), "connect TO ANOTHER node (Y/N)?");
  EXPECT_EQ(console.cell(last, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
}

}  // namespace
}  // namespace korvale::testing
