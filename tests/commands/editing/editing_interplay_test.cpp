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
  LinkInNetwork(2, 3, 0.5f);
  LinkInNetwork(2, 4);
  RunShutDown("2");
  RunDelete("3");
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({END_MARK, 3, 4}));

  RunReactivate("2");
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 3, 4}));  // still names the deleted number
  EXPECT_EQ(network.Value(2, 3), 0.5f);
}

TEST_F(EditingInterplayTest, DeletedShutDownNodeStaysListed) {
  UseNodes(1, 4);
  LinkInNetwork(2, 1);
  LinkInNetwork(4, 1);
  RunShutDown("2");
  RunShutDown("4");
  RunDelete("2");

  Type("YN ");
  TypeLine("2");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(14), "No such active node...") << Dump();

  RunDelete("4");  // now above the top node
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
  LinkInNetwork(1, 3, 2);
  LinkInNetwork(2, 1);
  RunDelete("3");
  ASSERT_TRUE(network.Status(1).Cleared());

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
  LinkInNetwork(1, 2, 4);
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
  EXPECT_EQ(network.Value(1, 2), 5.0f);
}

TEST_F(EditingInterplayTest, ConnectFillsTheHoleAndRestartsARowLeftAtStatusZero) {
  UseNodes(1, 4);
  LinkInNetwork(1, 3);
  LinkInNetwork(2, 3);
  LinkInNetwork(2, 4);
  RunDelete("3");

  RunConnect("1", "2", "5");
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2}));
  RunConnect("2", "1", "6");
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 1, 4}));
  EXPECT_EQ(network.Value(2, 1), 6.0f);
}

TEST_F(EditingInterplayTest, DeletingTheTopNodeLowersTheBoundOfConnect) {
  UseNodes({1, 2, 5});
  RunDelete("5");
  EXPECT_EQ(network.TopNode(), 2);
  Type("Y N");
  TypeLine("1");
  TypeLine("5");
  RunUntilWaiting(ConnectNodes);  // at the pause after the refusal
  EXPECT_NE(RowOf("Invaid number..."), 0) << Dump();
  EXPECT_FALSE(network.InUse(5));
}

TEST_F(EditingInterplayTest, ConnectingFromAShutDownNodeMakesItLiveWhileStillListed) {
  UseNodes(1, 3);
  LinkInNetwork(1, 2, 4);
  RunShutDown("1");

  RunConnect("1", "2", "6");  // a shut-down row skips the duplicate test
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 2}));
  EXPECT_TRUE(network.IsShutDown(1));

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
  EXPECT_EQ(network.Value(1, 2), 8.0f);
}

TEST_F(EditingInterplayTest, DeletedNumberConnectedAgainIsReachedFromAKeptTarget) {
  UseNodes(1, 4);  // 4 keeps the top node above the deleted number
  LinkInNetwork(2, 3);
  LinkInNetwork(2, 1);
  LinkInNetwork(1, 2);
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
  EXPECT_TRUE(network.Status(3).Unlinked());

  RunReactivate("2");
  EXPECT_EQ(testing::RowOf(network, 2), testing::Row({1, 3, 1}));  // the kept target names the new node 3
}

// No command writes a NodeTable entry other than its own number, and the network file refuses one;
// built from tables all the same, the entry puts its own number into use, the top node stays within
// the tables, and typed numbers beyond them are refused rather than used as indexes.
TEST_F(EditingInterplayTest, EntryPastTheTablesIsNeverAnIndex) {
  UseNodes(1, 2);
  LinkInNetwork(1, 2);
  NetworkTables tables = network.Tables();
  tables.NodeTable[2] = 99;
  network = Network::FromTables(tables);
  ASSERT_EQ(network.TopNode(), 2);
  const Network before = network;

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
  EXPECT_TRUE(network == before);

  RunDelete("1");
  EXPECT_FALSE(network.InUse(1));
  EXPECT_TRUE(network.InUse(2));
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
