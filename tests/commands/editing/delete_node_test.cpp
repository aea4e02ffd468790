#include "commands/editing/delete_node.h"

#include <gtest/gtest.h>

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
};

// 1 -> 3; 2 -> 3 (slot 1), 2 -> 4 (slot 2); deleting 3.
TEST_F(DeleteNodeTest, RemovesTheNodeAndEveryLinkToItInPlace) {
  UseNodes(1, 4);
  LinkInStore(1, 3, 1.5f);
  LinkInStore(2, 3, 2.5f);
  LinkInStore(2, 4, 3.5f);
  LinkInStore(3, 1, 4.5f);
  store.StoreDescription(3, "three");

  RunDelete("3");

  EXPECT_EQ(store.NodeTable[3], 0);
  EXPECT_EQ(store.LinkTable[3], Slots({}));                // its own row, status included
  EXPECT_EQ(store.LinkTable[1], Slots({0, 0}));            // lost its only target: status 0
  EXPECT_EQ(store.LinkTable[2], Slots({1, 0, 4}));         // the hole stays where it was
  EXPECT_EQ(store.LinkTable[4], Slots({END_MARK}));
  EXPECT_EQ(store.ValueTable[1][3], 1.5f);
  EXPECT_EQ(store.ValueTable[2][3], 2.5f);
  EXPECT_EQ(store.ValueTable[3][1], 4.5f);
  EXPECT_EQ(store.DescriptionOf(3).substr(0, 6), "three ");
  EXPECT_TRUE(ScreenIsBlank()) << Dump();
}

TEST_F(DeleteNodeTest, RepeatedTargetsAndShutDownRows) {
  UseNodes(1, 5);
  store.LinkTable[1] = Slots({1, 3, 3});
  store.LinkTable[2] = Slots({1, 3, 0, 3, 4});
  store.LinkTable[4] = Slots({1, 2, 3});
  store.LinkTable[5] = Slots({END_MARK, 3, 2});
  store.ShutDownList[5] = 5;
  store.ShutDownList[3] = 3;

  RunDelete("3");

  EXPECT_EQ(store.LinkTable[1], Slots({0}));
  EXPECT_EQ(store.LinkTable[2], Slots({1, 0, 0, 0, 4}));
  EXPECT_EQ(store.LinkTable[4], Slots({1, 2}));
  EXPECT_EQ(store.LinkTable[5], Slots({END_MARK, 3, 2}));  // a shut-down node keeps its targets
  EXPECT_EQ(store.ShutDownList[3], 3);                  // a deleted node stays listed
  EXPECT_EQ(store.ShutDownList[5], 5);
}

TEST_F(DeleteNodeTest, CountersFollowAtTheNextRecount) {
  UseNodes({1, 2, 5});
  RunDelete("5");
  EXPECT_EQ(store.TopNode, 5);
  EXPECT_EQ(store.NodeCount, 3);
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 2);
  EXPECT_EQ(store.NodeCount, 2);
}

TEST_F(DeleteNodeTest, DeletingTheOnlyNodeEmptiesTheStore) {
  UseNode(7);
  RunDelete("7");
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 0);

  Type("Y");
  RunUntilWaiting(DeleteNode);
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...") << Dump();
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  Type("Y ");
  RunToEnd(DeleteNode);
  EXPECT_TRUE(ScreenIsBlank()) << Dump();
}

// The existence check rounds; the removal compares the stored numbers with the number as typed.
TEST_F(DeleteNodeTest, TypedFractionPassesTheCheckAndRemovesNothing) {
  UseNodes(1, 4);
  LinkInStore(1, 3);
  LinkInStore(2, 3);
  LinkInStore(3, 4);
  store.RecountNodes();
  const NetworkStore before = store;
  for (const char* typed : {"3.4", "2.5"}) {
    SCOPED_TRACE(typed);
    RunDelete(typed);
    EXPECT_TRUE(store == before);
    EXPECT_TRUE(ScreenIsBlank()) << Dump();
  }
}

TEST_F(DeleteNodeTest, NumbersThatDesignateNoNodeInUse) {
  UseNodes({1, 3});
  store.RecountNodes();
  const NetworkStore before = store;
  for (const char* typed : {"2", "0", "0.5", "", "abc", "-1", "51", "4", "1e6", "1e30"}) {
    SCOPED_TRACE(typed);
    Type("YN");
    TypeLine(typed);
    RunUntilWaiting(DeleteNode);  // at the pause
    EXPECT_EQ(RowTrimmed(7), "Enter node # to be deleted:") << Dump();
    EXPECT_EQ(RowTrimmed(9), "Not in system...");
    EXPECT_EQ(RowTrimmed(11), "Press any key to continue...");
    EXPECT_TRUE(store == before);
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
  EXPECT_EQ(store.NodeTable[2], 0);
  EXPECT_EQ(store.NodeTable[1], 1);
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
  EXPECT_EQ(store.NodeTable[1], 1);
}

TEST_F(DeleteNodeTest, OffersTheNodeList) {
  UseNode(1);
  UseNode(2);
  Type("YY");
  Type("  N");  // the list's two pauses, no descriptions
  TypeLine("1");
  RunToEnd(DeleteNode);
  EXPECT_EQ(store.NodeTable[1], 0);
}

}  // namespace
}  // namespace korvale::testing
