// States that one editing command leaves for the others.
#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "commands/editing/change_link_value.h"
#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

class EditingInterplayTest : public EditingFixture {};

TEST_F(EditingInterplayTest, ShutDownNodeKeepsATargetThatIsDeleted) {
  UseNodes(1, 4);
  LinkInStore(2, 3, 0.5f);
  LinkInStore(2, 4);
  RunShutDown("2");
  RunDelete("3");
  EXPECT_EQ(store.LinkTable[2], Slots({END_MARK, 3, 4}));

  RunReactivate("2");
  EXPECT_EQ(store.LinkTable[2], Slots({1, 3, 4}));  // still names the deleted number
  EXPECT_EQ(store.ValueTable[2][3], 0.5f);
}

TEST_F(EditingInterplayTest, DeletedShutDownNodeStaysListed) {
  UseNodes(1, 4);
  LinkInStore(2, 1);
  LinkInStore(4, 1);
  RunShutDown("2");
  RunShutDown("4");
  RunDelete("2");

  Type("YN ");
  TypeLine("2");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(14), "No such active node...") << Dump();

  RunDelete("4");  // now above TopNode
  Type("YN ");
  TypeLine("4");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(14), "Invalid...") << Dump();

  Type("YY");
  RunUntilWaiting(ShutDownNode);
  EXPECT_EQ(RowTrimmed(2), " 2  4") << Dump();
}

TEST_F(EditingInterplayTest, NodeThatLostItsOnlyLinkCanNeitherBeShutDownNorChanged) {
  UseNodes(1, 3);
  LinkInStore(1, 3, 2);
  LinkInStore(2, 1);
  RunDelete("3");
  ASSERT_EQ(store.LinkTable[1][0], 0);

  Type("YN");
  TypeLine("1");
  RunUntilWaiting(ShutDownNode);
  EXPECT_EQ(RowTrimmed(14), "Can't shutdown, doesn't connect to anything...") << Dump();

  Type("Y");
  TypeLine("1");
  TypeLine("2");
  RunUntilWaiting(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(15), "Nodes aren't directly connected/linked to one another...") << Dump();
}

TEST_F(EditingInterplayTest, ShutDownFromNodeRefusesAValueChangeUntilReactivated) {
  UseNodes(1, 2);
  LinkInStore(1, 2, 4);
  RunShutDown("1");
  Type("Y");
  TypeLine("1");
  RunUntilWaiting(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(12), "It doesn't connect TO any other nodes...") << Dump();

  RunReactivate("1");
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("5");
  Type("YN");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(store.ValueTable[1][2], 5.0f);
}

TEST_F(EditingInterplayTest, ConnectFillsTheHoleAndRestartsARowLeftAtStatusZero) {
  UseNodes(1, 4);
  LinkInStore(1, 3);
  LinkInStore(2, 3);
  LinkInStore(2, 4);
  RunDelete("3");

  RunConnect("1", "2", "5");
  EXPECT_EQ(store.LinkTable[1], Slots({1, 2}));
  RunConnect("2", "1", "6");
  EXPECT_EQ(store.LinkTable[2], Slots({1, 1, 4}));
  EXPECT_EQ(store.ValueTable[2][1], 6.0f);
}

TEST_F(EditingInterplayTest, DeletingTheTopNodeLowersTheBoundOfConnect) {
  UseNodes({1, 2, 5});
  RunDelete("5");
  Type("Y N");
  TypeLine("1");
  TypeLine("5");
  RunUntilWaiting(ConnectNodes);  // at the pause after the refusal
  EXPECT_NE(RowOf("Invaid number..."), 0) << Dump();
  EXPECT_EQ(store.NodeTable[5], 0);
}

TEST_F(EditingInterplayTest, ConnectingFromAShutDownNodeMakesItLiveWhileStillListed) {
  UseNodes(1, 3);
  LinkInStore(1, 2, 4);
  RunShutDown("1");

  RunConnect("1", "2", "6");  // a shut-down row skips the duplicate test
  EXPECT_EQ(store.LinkTable[1], Slots({1, 2, 2}));
  EXPECT_EQ(store.ShutDownList[1], 1);

  Type("YN ");
  TypeLine("1");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(14), "Either non-existant or already 'normal'...") << Dump();
  Type("YN");
  TypeLine("1");
  RunUntilWaiting(ShutDownNode);
  EXPECT_EQ(RowTrimmed(14), "Already shut down...") << Dump();

  // The doubled target has the one value of the pair.
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("8");
  Type("YN");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(store.ValueTable[1][2], 8.0f);
}

TEST_F(EditingInterplayTest, DeletedNumberConnectedAgainIsReachedFromAKeptTarget) {
  UseNodes(1, 4);  // 4 keeps TopNode above the deleted number
  LinkInStore(2, 3);
  LinkInStore(2, 1);
  LinkInStore(1, 2);
  RunShutDown("2");
  RunDelete("3");
  // Connect creates node 3 again as a TO node: its description is asked on the spot.
  Type("Y N");
  TypeLine("1");
  TypeLine("3");
  TypeLine("three again");
  TypeLine("");
  Type("YNY");
  RunToEnd(ConnectNodes);
  EXPECT_EQ(store.LinkTable[3][0], END_MARK);

  RunReactivate("2");
  EXPECT_EQ(store.LinkTable[2], Slots({1, 3, 1}));  // the kept target names the new node 3
}

// No command writes a NodeTable entry other than its own number, and the network file refuses one;
// should the store hold one all the same, TopNode goes past the tables and typed numbers up to it
// must still be refused rather than used as indexes.
TEST_F(EditingInterplayTest, TopNodePastTheTablesIsNeverAnIndex) {
  UseNodes(1, 2);
  LinkInStore(1, 2);
  store.NodeTable[2] = 99;
  store.RecountNodes();
  ASSERT_EQ(store.TopNode, 99);
  const NetworkStore before = store;

  Type("Y");
  TypeLine("60");
  RunUntilWaiting(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(12), "Invalid node...") << Dump();
  Type("Y");
  TypeLine("1");
  TypeLine("60");
  RunUntilWaiting(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(15), "Invalid node...") << Dump();
  for (Command command : {ShutDownNode, ReactivateNode}) {
    Type(command == ReactivateNode ? "YN " : "YN");
    TypeLine("60");
    RunUntilWaiting(command);
    EXPECT_EQ(RowTrimmed(14), "Invalid...") << Dump();
  }
  EXPECT_TRUE(store == before);

  RunDelete("1");
  EXPECT_EQ(store.NodeTable[1], 0);
  EXPECT_EQ(store.NodeTable[2], 99);
}

class EditingMenuTest : public EditingFixture {};

TEST_F(EditingMenuTest, MenuChoicesOpenTheirCommands) {
  const struct {
    const char* choice;
    const char* first_line;
  } cases[] = {
      {"04", "Change a node description,"},
      {"05", "Change a numeric value between two nodes,"},
      {"06", "Delete a node is that what"},
      {"14", "Temporarily 'shut down' a nodes output,"},
      {"15", "Reactivate 'shut down' nodes,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Type(c.choice);
    EXPECT_THROW(MenuPass(program, MENU_ENTRIES), ScriptExhausted);
    EXPECT_EQ(RowTrimmed(12), c.first_line) << Dump();
  }
}

}  // namespace
}  // namespace korvale::testing
