#include "commands/editing/add_node.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue_fixture.h"

namespace korvale::testing {
namespace {

class AddNodeTest : public DialogueFixture {};

std::string Padded(std::string text) {
  text.resize(DESCRIPTION_WIDTH, ' ');
  return text;
}

TEST_F(AddNodeTest, EmptyNetworkIsRefusedAfterTheConfirmation) {
  Type("yx");
  RunToEnd(AddNode);
  EXPECT_EQ(RowTrimmed(12), "Add a node to the configuration,");
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
  EXPECT_EQ(RowTrimmed(14), "No nodes in the system...");
  EXPECT_EQ(RowTrimmed(16), "Press any key to continue...");
  EXPECT_EQ(network, Network{});
}

TEST_F(AddNodeTest, NoAtTheConfirmationEndsAtOnce) {
  UseNodes(1, 2);
  const Network before = network;
  Type("n");
  RunToEnd(AddNode);
  EXPECT_EQ(network, before);
}

TEST_F(AddNodeTest, SystemChoiceFillsTheLowestGap) {
  UseNodes({1, 2, 4});
  Link(network, 3, 5, 0, 7);  // left by an earlier network: add node leaves the slots alone
  Type("yy");
  RunUntilWaiting(AddNode);
  EXPECT_EQ(RowTrimmed(7), "Do you want system to find an unused node for you (Y/N)?");
  EXPECT_EQ(console.cell(7, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(9), "System selected node # 3  for you.");
  EXPECT_EQ(RowTrimmed(11), "Press any key to continue...");

  Type("yyx");
  TypeLine("third");
  Type("n");
  RunToEnd(AddNode);
  EXPECT_EQ(RowTrimmed(7), "Add another (Y/N)?");
  EXPECT_TRUE(network.InUse(3));
  EXPECT_TRUE(network.Status(3).Unlinked());
  EXPECT_EQ(network.TargetIn(3, 7), 5);
  EXPECT_EQ(network.DescriptionOf(3), Padded("third"));
}

TEST_F(AddNodeTest, AllFiftyInUse) {
  UseNodes(1, NODE_LIMIT);
  Type("yyx");
  RunToEnd(AddNode);
  EXPECT_EQ(RowTrimmed(8), "All nodes in use...");

  // The user's choice meets "Already in use..." and the choice screen comes back.
  Type("yn");
  TypeLine("50");
  Type("x");
  RunUntilWaiting(AddNode);
  EXPECT_EQ(RowTrimmed(7), "Do you want system to find an unused node for you (Y/N)?");
  EXPECT_EQ(RowTrimmed(8), "");
}

// The range test takes the value as typed; the node is its rounding, halves to even.
TEST_F(AddNodeTest, TypedNumbers) {
  struct Case {
    const char* typed;
    int node;  // 0: "Too large or too small..."
  };
  const Case cases[] = {{"0.5", 0}, {"50.4", 0}, {"", 0},    {"abc", 0}, {"-3", 0},  {"51", 0},
                        {"1.5", 2}, {"2.5", 2},  {"7abc", 7}, {"40", 40}, {"50", 50}, {"1", 1}};
  for (const Case& c : cases) {
    network = Network{};
    UseNode(3);
    device = HeadlessDevice{};
    Type("yn");
    TypeLine(c.typed);
    if (c.node == 0) {
      RunUntilWaiting(AddNode);
      // The prompt comes again below, on the same screen.
      EXPECT_EQ(RowTrimmed(11), "Too large or too small...") << c.typed << '\n' << Dump();
      EXPECT_EQ(RowTrimmed(13), "Enter Node # to be added:") << c.typed;
      continue;
    }
    TypeLine("typed");
    Type("n");
    RunToEnd(AddNode);
    EXPECT_TRUE(network.InUse(c.node)) << c.typed;
    EXPECT_EQ(network.DescriptionOf(c.node), Padded("typed")) << c.typed;
  }
}

TEST_F(AddNodeTest, NumberInUseReturnsToTheChoiceScreen) {
  UseNodes(1, 3);
  Type("yn");
  TypeLine("2.5");
  Type("x" "n");
  TypeLine("40");
  TypeLine("forty");
  Type("n");
  RunToEnd(AddNode);
  EXPECT_TRUE(network.InUse(40));
  EXPECT_EQ(network.DescriptionOf(2), Padded("Node 2"));
  EXPECT_EQ(network.TopNode(), 40);
  EXPECT_EQ(network.NodeCount(), 4);
}

TEST_F(AddNodeTest, DescriptionsUpTo80AreAcceptedAnd81AskAgain) {
  UseNodes(1, 3);
  Type("yy" "x");
  TypeLine(std::string(81, 'd'));
  RunUntilWaiting(AddNode);
  EXPECT_EQ(RowTrimmed(16), "Too long...") << Dump();
  EXPECT_EQ(RowTrimmed(18), "Enter its 80 character/1 line description:");

  Type("yy" "x");
  TypeLine(std::string(81, 'd'));
  TypeLine(std::string(80, 'e'));
  Type("y" "y" "x");
  TypeLine("");
  Type("n");
  RunToEnd(AddNode);
  EXPECT_EQ(network.DescriptionOf(4), std::string(80, 'e'));
  EXPECT_TRUE(network.InUse(5));
  EXPECT_EQ(network.DescriptionOf(5), Padded(""));
}

TEST_F(AddNodeTest, DeletedNumberIsAddedAgainWithItsNewDescription) {
  UseNodes(1, 3);
  network.Describe(2, "old text");
  Link(network, 2, 1, 6);
  network.DeleteNodeTypedAs(2);
  Type("yn");
  TypeLine("2");
  TypeLine("new text");
  Type("n");
  RunToEnd(AddNode);
  EXPECT_TRUE(network.InUse(2));
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({END_MARK}));
  EXPECT_EQ(network.DescriptionOf(2), Padded("new text"));
  EXPECT_EQ(network.Value(2, 1), 6.0F);
}

}  // namespace
}  // namespace korvale::testing
