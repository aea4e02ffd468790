#include "commands/editing/delete_node.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

class DeleteNodeTest : public EditingFixture {
 protected:
  bool ScreenIsBlank() const {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      if (!RowTrimmed(r).empty()) return false;
    return true;
  }
  // Node n's targets slot by slot from slot 1, 0 for an empty slot; its links in force.
  void LinkSlots(int n, std::initializer_list<int> targets) {
    int slot = 1;
    for (int t : targets) {
      if (t != 0) LinkInNetwork(n, t, 0, slot);
      ++slot;
    }
  }
};

// 1 -> 3; 2 -> 3 (slot 1), 2 -> 4 (slot 2); deleting 3.
TEST_F(DeleteNodeTest, RemovesTheNodeAndEveryLinkToItInPlace) {
  UseNodes(1, 4);
  LinkInNetwork(1, 3, 1.5f);
  LinkInNetwork(2, 3, 2.5f);
  LinkInNetwork(2, 4, 3.5f);
  LinkInNetwork(3, 1, 4.5f);
  network.Describe(3, "three");

  RunDelete("3");

  EXPECT_FALSE(network.InUse(3));
  EXPECT_EQ(testing::RowOf(network, 3), testing::Row({}));         // its own row, status included
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({0, 0}));     // lost its only target: status 0
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 0, 4}));  // the hole stays where it was
  EXPECT_EQ(testing::RowOf(network, 4), testing::Row({END_MARK}));
  EXPECT_EQ(network.Value(1, 3), 1.5f);
  EXPECT_EQ(network.Value(2, 3), 2.5f);
  EXPECT_EQ(network.Value(3, 1), 4.5f);
  EXPECT_EQ(network.DescriptionOf(3).substr(0, 6), "three ");
  EXPECT_TRUE(ScreenIsBlank()) << Dump();
}

TEST_F(DeleteNodeTest, RepeatedTargetsAndShutDownRows) {
  UseNodes(1, 5);
  LinkSlots(1, {3, 3});
  LinkSlots(2, {3, 0, 3, 4});
  LinkSlots(3, {1});
  LinkSlots(4, {2, 3});
  LinkSlots(5, {3, 2});
  network.ShutDown(5);
  network.ShutDown(3);

  RunDelete("3");

  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({0}));
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 0, 0, 0, 4}));
  EXPECT_EQ(testing::RowOf(network, 4), testing::Row({1, 2}));
  // A shut-down node keeps its targets; a deleted node stays listed.
  EXPECT_EQ(testing::RowOf(network, 5), testing::Row({END_MARK, 3, 2}));
  EXPECT_TRUE(network.IsShutDown(3));
  EXPECT_TRUE(network.IsShutDown(5));
}

TEST_F(DeleteNodeTest, CountersFollowAtOnce) {
  const struct {
    const char* typed;
    int top;
    int count;
  } cases[] = {{"5", 2, 2}, {"2", 5, 2}, {"4.6", 5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    network = Network{};
    UseNodes({1, 2, 5});
    RunDelete(c.typed);
    EXPECT_EQ(network.TopNode(), c.top);
    EXPECT_EQ(network.NodeCount(), c.count);
  }
}

TEST_F(DeleteNodeTest, DeletingTheOnlyNodeEmptiesTheNetwork) {
  UseNode(7);
  RunDelete("7");
  EXPECT_EQ(network.TopNode(), 0);
  EXPECT_EQ(network.NodeCount(), 0);

  Type("Y");
  RunUntilWaiting(DeleteNode);
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...") << Dump();
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  Type("Y ");
  RunToEnd(DeleteNode);
  EXPECT_TRUE(ScreenIsBlank()) << Dump();
}

// The existence check rounds; the deletion compares with the number as typed.
TEST_F(DeleteNodeTest, TypedFractionPassesTheCheckAndRemovesNothing) {
  UseNodes(1, 4);
  LinkInNetwork(1, 3);
  LinkInNetwork(2, 3);
  LinkInNetwork(3, 4);
  const Network before = network;
  for (const char* typed : {"3.4", "2.5"}) {
    SCOPED_TRACE(typed);
    RunDelete(typed);
    EXPECT_TRUE(network == before);
    EXPECT_TRUE(ScreenIsBlank()) << Dump();
  }
}

TEST_F(DeleteNodeTest, NumbersThatDesignateNoNodeInUse) {
  UseNodes({1, 3});
  const Network before = network;
  for (const char* typed : {"2", "0", "0.5", "", "abc", "-1", "51", "4", "1e6", "1e30"}) {
    SCOPED_TRACE(typed);
    Type("YN");
    TypeLine(typed);
    RunUntilWaiting(DeleteNode);  // at the pause
    EXPECT_EQ(RowTrimmed(7), "Enter node # to be deleted:") << Dump();
    EXPECT_EQ(RowTrimmed(9), "Not in system...");
    EXPECT_EQ(RowTrimmed(11), "Press any key to continue...");
    EXPECT_TRUE(network == before);
  }
}

TEST_F(DeleteNodeTest, RefusalAsksTheFirstQuestionAgain) {
  UseNode(1);
  UseNode(2);
  Type("YN");
  TypeLine("9");
  Type(" ");
  Type("YN");
  TypeLine("2");
  RunToEnd(DeleteNode);
  EXPECT_FALSE(network.InUse(2));
  EXPECT_TRUE(network.InUse(1));
}

TEST_F(DeleteNodeTest, DialogueScreens) {
  UseNode(1);
  RunUntilWaiting(DeleteNode);
  EXPECT_EQ(RowTrimmed(12), "Delete a node is that what") << Dump();
  EXPECT_EQ(RowTrimmed(13), "you want to do (Y/N)?");

  Type("Y");
  RunUntilWaiting(DeleteNode);
  EXPECT_EQ(RowTrimmed(12), "Display current node list (Y/N)?") << Dump();
  EXPECT_EQ(RowTrimmed(13), "");

  Type("YN");
  RunUntilWaiting(DeleteNode);
  EXPECT_EQ(RowTrimmed(7), "Enter node # to be deleted:") << Dump();
  EXPECT_EQ(console.cell(7, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(console.row(), 8);
}

TEST_F(DeleteNodeTest, NoEndsWithAClearedScreen) {
  UseNode(1);
  Type("N");
  RunToEnd(DeleteNode);
  EXPECT_TRUE(ScreenIsBlank()) << Dump();
  EXPECT_TRUE(network.InUse(1));
}

TEST_F(DeleteNodeTest, OffersTheNodeList) {
  UseNode(1);
  UseNode(2);
  Type("YY");
  Type("  N");  // the list's two pauses, no descriptions
  TypeLine("1");
  RunToEnd(DeleteNode);
  EXPECT_FALSE(network.InUse(1));
}

}  // namespace
}  // namespace korvale::testing
