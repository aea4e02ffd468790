// Edge lists from spreadsheets and GraphML from other tools, as korvale-net imports them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "network/network.h"
#include "support/network_builder.h"
#include "tool/csv_format.h"
#include "tool/graphml_format.h"
#include "tool/network_document.h"

namespace korvale::testing {
namespace {

Network FromCsv(const std::string& edges, const std::optional<std::string>& nodes = std::nullopt) {
  std::optional<CsvInput> node_list;
  if (nodes) node_list = CsvInput{*nodes, "nodes.csv"};
  return NetworkOfDocument(DocumentOfCsv(CsvInput{edges, "edges.csv"}, node_list));
}

// A node's description without its padding.
std::string TextOf(const Network& network, int n) {
  std::string text(network.DescriptionOf(n));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The targets of a node, slot by slot, up to its last non-empty slot.
std::vector<int> Targets(const Network& network, int n) {
  std::vector<int> targets(network.Slots(n).begin(), network.Slots(n).end());
  while (!targets.empty() && targets.back() == 0) targets.pop_back();
  return targets;
}

TEST(ForeignInputs, SpreadsheetEdgeListWithNamesIsNumberedInOrderOfAppearance) {
  // A byte order mark, other column names in another order, an extra column, quoted fields, a
  // blank line, CR LF and a last line without its end.
  const Network network = FromCsv(
      "\xEF\xBB\xBFWeight,Target,Note,Source\r\n"
      "0.5,\"Motor, left\",fast,Eye\r\n"
      "\r\n"
      ",Lamp,,Eye\r\n"
      "-2.25,Eye,\"said \"\"no\"\"\",\"Motor, left\"");
  EXPECT_TRUE(network.InUse(1));
  EXPECT_TRUE(network.InUse(3));
  EXPECT_FALSE(network.InUse(4));
  EXPECT_EQ(TextOf(network, 1), "Eye");  // the first id to appear: the from of line 2
  EXPECT_EQ(TextOf(network, 2), "Motor, left");
  EXPECT_EQ(TextOf(network, 3), "Lamp");
  EXPECT_EQ(Targets(network, 1), (std::vector<int>{2, 3}));  // slots in the order of the lines
  EXPECT_EQ(Targets(network, 2), (std::vector<int>{1}));
  EXPECT_EQ(network.Value(1, 2), 0.5f);
  EXPECT_EQ(network.Value(1, 3), 0.0f);  // an empty value is 0
  EXPECT_EQ(network.Value(2, 1), -2.25f);
  EXPECT_TRUE(network.Status(1).Linked());
  EXPECT_TRUE(network.Status(3).Unlinked());
}

TEST(ForeignInputs, NodeNumbersAsIdsStayTheNodesNumbers) {
  // A header that names no column stands for from, to and value.
  const Network network = FromCsv("a,b,c\n7,3,1E+07\n7,50,.5\n", "number,description\n12,Spare\n3,Three\n");
  EXPECT_EQ(Targets(network, 7), (std::vector<int>{3, 50}));
  EXPECT_EQ(network.Value(7, 3), 1e7f);
  EXPECT_TRUE(network.InUse(12));  // in the node list alone: in use, without links
  EXPECT_TRUE(network.Status(12).Unlinked());
  EXPECT_EQ(TextOf(network, 12), "Spare");
  EXPECT_EQ(TextOf(network, 3), "Three");
  EXPECT_EQ(TextOf(network, 7), "");  // missing from the node list
  EXPECT_FALSE(network.InUse(1));
}

TEST(ForeignInputs, ANodeListNumbersItsNodesFirst) {
  const Network network = FromCsv("from,to\nb,a\n", "id,label\na,First\nc,\nb,Second\n");
  EXPECT_EQ(TextOf(network, 1), "First");
  EXPECT_EQ(TextOf(network, 2), "");  // given empty, not taken from the id
  EXPECT_EQ(TextOf(network, 3), "Second");
  EXPECT_EQ(Targets(network, 3), (std::vector<int>{1}));
}

TEST(ForeignInputs, GraphmlOfAnotherToolIsNumberedInFileOrder) {
  // Ids that are no node numbers, data keys named as other tools name them, a default weight, edges
  // before the nodes they join and an edge marked directed in an undirected graph.
  const Network network = NetworkOfDocument(DocumentOfGraphml(R"(<?xml version="1.0" encoding="utf-8"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="node" attr.name="label" attr.type="string"/>
  <key id="d1" for="edge" attr.name="weight" attr.type="double"><default>1.5</default></key>
  <key id="d2" for="all" attr.name="colour" attr.type="string"/>
  <graph id="G" edgedefault="undirected">
    <edge source="n1" target="n0" directed="true"><data key="d1">-0.125</data></edge>
    <node id="n0"><data key="d0">Left &amp; right</data><data key="d2">red</data></node>
    <node id="n1"/>
    <edge source="n0" target="n1" directed="true"/>
  </graph>
</graphml>
)"));
  EXPECT_EQ(TextOf(network, 1), "Left & right");
  EXPECT_EQ(TextOf(network, 2), "n1");  // no description of its own: its id
  EXPECT_EQ(Targets(network, 2), (std::vector<int>{1}));
  EXPECT_EQ(network.Value(2, 1), -0.125f);
  EXPECT_EQ(network.Value(1, 2), 1.5f);
  EXPECT_FALSE(network.InUse(3));
}

TEST(ForeignInputs, EdgeListOfTheNetworkLeavesOutAllButTheLinks) {
  Network network;
  LinkNodes(network, 1, 4, 2, 0.1f);
  network.ShutDown(1);  // its link is still listed
  LinkNodes(network, 2, 1, 1, -1e7f);
  EXPECT_EQ(EdgeListCsv(DocumentOfNetwork(network)), "from,to,value\r\n1,2,0.1\r\n2,1,-1e+07\r\n");
}

}  // namespace
}  // namespace korvale::testing
