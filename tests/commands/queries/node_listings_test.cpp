#include "commands/queries/node_listings.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/network_file_samples.h"
#include "support/dialogue_fixture.h"

namespace korvale::testing {
namespace {

class NodeListingsTest : public DialogueFixture {};

const std::string RULE(79, '-');

TEST_F(NodeListingsTest, EmptyNetworkShowsNoNodesAndOffersNoDescriptions) {
  Type("x");
  RunToEnd(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  EXPECT_EQ(RowOf("Display all node descriptions (Y/N)?"), 0);
}

TEST_F(NodeListingsTest, NumbersStandInZonesAndGapsAreSkipped) {
  UseNodes({1, 2, 5, 9});
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(12), "Next screen starts showing all active node numbers, 75-76 nodes per screen:");
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");
  EXPECT_EQ(console.cell(14, 1).foreground, 4);

  Type("x");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(1), std::string(" 1") + std::string(12, ' ') + " 2" + std::string(12, ' ') + " 5" +
                               std::string(12, ' ') + " 9");
  EXPECT_EQ(RowTrimmed(2), "Press any key to continue...");

  Type("xxN");
  RunToEnd(ShowNodesInUse);
  // N returns at once, leaving the question on the screen for the caller.
  EXPECT_EQ(RowTrimmed(12), "Display all node descriptions (Y/N)?");
}

TEST_F(NodeListingsTest, FiveNumbersFillARowAndTheSixthStartsTheNext) {
  UseNodes(1, 6);
  Type("x");
  RunUntilWaiting(ShowNodesInUse);
  for (int zone = 0; zone < 5; ++zone)
    EXPECT_EQ(Row(1).substr(static_cast<std::size_t>(zone) * 14, 3), " " + std::to_string(zone + 1) + " ");
  EXPECT_EQ(RowTrimmed(2), " 6");
}

TEST_F(NodeListingsTest, YesListsDescriptionsUnderTheHeading) {
  UseNodes({1, 2, 5, 9});
  network.Describe(5, "Five");
  Type("xxY");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(1), "NODE DESCRIPTIONS:");
  EXPECT_EQ(console.cell(1, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(2), RULE);
  EXPECT_EQ(console.cell(2, 1).foreground, 7);
  const char* expected[] = {"Node # 1  is", "Node 1", "Node # 2  is", "Node 2", "Node # 5  is", "Five",
                            "Node # 9  is", "Node 9", "", "Press any key to continue..."};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RowTrimmed(3 + i), expected[i]) << Dump();
}

// The counter starts a new screen before the 10th entry and then before every 10 more, so node
// numbers missing in between never cause an empty screen.
struct PagingCase {
  const char* name;
  int first, last, extra;  // nodes first to last in use, and extra when not 0
  int first_screen_last_node;
  const char* second_screen_first_line;
  int second_screen_entries;
};

class DescriptionPagingTest : public NodeListingsTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(DescriptionPagingTest, NinePerFirstScreenThenTen) {
  const PagingCase& c = GetParam();
  UseNodes(c.first, c.last);
  if (c.extra != 0) UseNode(c.extra);
  Type("xxY");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(2 + 2 * c.first_screen_last_node - 1), "Node # " + std::to_string(c.first_screen_last_node) + "  is");
  EXPECT_EQ(RowTrimmed(2 + 2 * c.first_screen_last_node + 2), "Press any key to continue...") << Dump();

  Type("xxYx");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(1), c.second_screen_first_line) << Dump();
  EXPECT_EQ(RowTrimmed(2 * c.second_screen_entries + 2), "Press any key to continue...") << Dump();

  Type("xxYxx");
  RunToEnd(ShowNodesInUse);
}

INSTANTIATE_TEST_SUITE_P(Screens, DescriptionPagingTest,
                         ::testing::Values(PagingCase{"TwelveNodes", 1, 12, 0, 9, "Node # 10  is", 3},
                                           PagingCase{"NineThenFifteen", 1, 9, 15, 9, "Node # 15  is", 1}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(NodeListingsTest, NodeTableEntryBeyondTheTablesListsItsOwnNode) {
  // No command or network file makes such an entry; cells holding one put node 3 into use, and
  // the listings name the node, never the entry.
  NetworkTables tables;
  tables.NodeTable[3] = 300;
  tables.LinkTable[3][0] = END_MARK;
  testing::Describe(tables, 3, "from a file");
  network = Network::FromTables(tables);
  Type("x");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(1), " 3");
  Type("xxY");
  RunUntilWaiting(ShowNodesInUse);
  EXPECT_EQ(RowTrimmed(3), "Node # 3  is");
  EXPECT_EQ(RowTrimmed(4), "from a file");
}

}  // namespace
}  // namespace korvale::testing
