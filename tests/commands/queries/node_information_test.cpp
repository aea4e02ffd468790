#include "commands/queries/node_information.h"

#include <gtest/gtest.h>

#include <string>

#include "support/network_builder.h"
#include "support/program_fixture.h"

namespace korvale::testing {
namespace {

class NodeInformationTest : public ProgramFixture {
 protected:
  void RunUntilKeysRunOut(std::string_view script) {
    Type(script);
    EXPECT_THROW(Run(ShowNodeInformation), ScriptExhausted);
  }
};

TEST_F(NodeInformationTest, ShowsTargetsNineThenTenToAScreen) {
  for (int t = 2; t <= 13; ++t) LinkNodes(network, 1, t - 1, t);
  network.Describe(1, "the hub");
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(1), "Information on Node # 1");
  EXPECT_EQ(console.cell(1, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(2), "the hub");
  EXPECT_EQ(console.cell(2, 1).foreground, 7);
  EXPECT_EQ(RowTrimmed(3), "connects to node/s:");
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(RowTrimmed(4 + 2 * k), " " + std::to_string(k + 2)) << Dump();
    EXPECT_EQ(RowTrimmed(5 + 2 * k), "Node " + std::to_string(k + 2));
  }
  EXPECT_EQ(RowTrimmed(23), "Press any key to continue...");

  RunUntilKeysRunOut("Y1\r ");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(RowTrimmed(1 + 2 * k), " " + std::to_string(k + 11)) << Dump();
    EXPECT_EQ(RowTrimmed(2 + 2 * k), "Node " + std::to_string(k + 11));
  }
  EXPECT_EQ(RowTrimmed(8), "Press any key to continue...");

  RunUntilKeysRunOut("Y1\r  ");
  EXPECT_EQ(RowTrimmed(1), "'ASSOCIATED WITH' processing...");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");

  RunUntilKeysRunOut("Y1\r   ");
  EXPECT_EQ(RowTrimmed(12), "Enter the Node # you wish information on:");
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(13), "(Enter <return/end> to exit)");
  EXPECT_EQ(console.cell(13, 1).foreground, 7);
}

TEST_F(NodeInformationTest, ListsAssociatedNodesInAscendingOrder) {
  LinkNodes(network, 5, 3, 2);
  LinkNodes(network, 1, 1, 2);
  LinkNodes(network, 3, 1, 4);
  RunUntilKeysRunOut("Y2\r ");
  EXPECT_EQ(RowTrimmed(1), "'ASSOCIATED WITH' processing...");
  EXPECT_EQ(RowTrimmed(2), " 1");
  EXPECT_EQ(RowTrimmed(3), "Node 1");
  EXPECT_EQ(RowTrimmed(4), " 5");
  EXPECT_EQ(RowTrimmed(5), "Node 5");
  EXPECT_EQ(RowTrimmed(7), "Press any key to continue...");
}

TEST_F(NodeInformationTest, ShutDownNodeConnectsToNoneButStaysAssociated) {
  LinkNodes(network, 1, 1, 2);
  LinkNodes(network, 1, 2, 3);
  network.ShutDown(1);
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(3), "connects to node/s:");
  EXPECT_EQ(RowTrimmed(4), "none.");
  EXPECT_EQ(RowTrimmed(6), "Press any key to continue...");

  RunUntilKeysRunOut("Y2\r ");
  EXPECT_EQ(RowTrimmed(2), " 1");
  EXPECT_EQ(RowTrimmed(3), "Node 1");
}

TEST_F(NodeInformationTest, StatusZeroRowsAreNoLinks) {
  LinkNodes(network, 1, 1, 5);
  LinkNodes(network, 3, 1, 2);
  LinkNodes(network, 4, 1, 2);
  // Node 1 loses its only link as deleting its target leaves it; row 3 as a load may bring it.
  network.DeleteNodeTypedAs(5);
  SetLinkStatus(network, 3, 0);
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(3), "connects to node/s:");
  EXPECT_EQ(RowTrimmed(4), "");
  EXPECT_EQ(RowTrimmed(5), "Press any key to continue...");
  RunUntilKeysRunOut("Y2\r ");
  EXPECT_EQ(RowTrimmed(2), " 4");
  EXPECT_EQ(RowTrimmed(4), "");
}

TEST_F(NodeInformationTest, TypedValueIsShownAndComparedAsTyped) {
  LinkNodes(network, 3, 1, 1);
  LinkNodes(network, 1, 1, 3);
  LinkNodes(network, 2, 1, 3);
  UseNode(network, 5);
  RunUntilKeysRunOut("Y3.4\r");
  EXPECT_EQ(RowTrimmed(1), "Information on Node # 3.4");
  EXPECT_EQ(RowTrimmed(2), "Node 3");
  EXPECT_EQ(RowTrimmed(4), " 1");
  RunUntilKeysRunOut("Y3.4\r ");
  EXPECT_EQ(RowTrimmed(1), "'ASSOCIATED WITH' processing...");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");

  RunUntilKeysRunOut("Y2.5\r");  // node 2
  EXPECT_EQ(RowTrimmed(1), "Information on Node # 2.5");
  EXPECT_EQ(RowTrimmed(2), "Node 2");
}

TEST_F(NodeInformationTest, TargetThatIsNoNodeNumberShowsWithoutDescription) {
  LinkNodes(network, 1, 1, 2);
  // No command or file stores such a target; it must still be shown safely.
  NetworkTables tables = network.Tables();
  tables.LinkTable[1][2] = 77;
  network = Network::FromTables(tables);
  RunUntilKeysRunOut("Y1\r");
  EXPECT_EQ(RowTrimmed(4), " 2");
  EXPECT_EQ(RowTrimmed(5), "Node 2");
  EXPECT_EQ(RowTrimmed(6), " 77");
  EXPECT_EQ(RowTrimmed(7), "");
  EXPECT_EQ(RowTrimmed(9), "Press any key to continue...");
}

TEST_F(NodeInformationTest, RefusesEntriesWithTheirMessages) {
  struct Case {
    const char* script;
    const char* message;
  };
  UseNode(network, 1);
  UseNode(network, 4);
  const Case cases[] = {
      {"Y0.6\r", "Invalid entry..."},  {"Yabc\r", "Invalid entry..."}, {"Y4.6\r", "Invalid entry..."},
      {"Y \r", "Invalid entry..."},    {"Y2\r", "Node not in current configuration..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RunUntilKeysRunOut(c.script);
    EXPECT_EQ(RowTrimmed(15), c.message) << Dump();
    EXPECT_EQ(RowTrimmed(17), "Press any key to continue...");
    RunUntilKeysRunOut(std::string(c.script) + " ");
    EXPECT_EQ(RowTrimmed(12), "Enter the Node # you wish information on:");
  }
}

TEST_F(NodeInformationTest, EmptyEntryOrEmptyNetworkEndsTheCommand) {
  Type("Y\r");
  Run(ShowNodeInformation);
  EXPECT_EQ(device.keys_left(), 0u);

  RunUntilKeysRunOut("Y3\r");
  EXPECT_EQ(RowTrimmed(15), "No nodes in system...");
  Type("Y3\r ");
  Run(ShowNodeInformation);
  EXPECT_EQ(device.keys_left(), 0u);

  UseNode(network, 1);
  Type("N");
  Run(ShowNodeInformation);
  EXPECT_EQ(RowTrimmed(12), "Show node information,");
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
}

}  // namespace
}  // namespace korvale::testing
