// Edge lists from spreadsheets and GraphML from other tools, as korvale-net imports them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "network/network.h"
#include "support/network_builder.h"
#include "tool/csv_format.h"
#include "tool/graphml_format.h"
#include "tool/json_format.h"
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

// Every link of a network (from, to, value) by node and slot, and the descriptions of its nodes.
using Links = std::vector<std::tuple<int, int, float>>;
Links LinksOf(const Network& network) {
  Links links;
  for (int n : network.NodesInUse())
    for (const auto [slot, t] : network.Targets(n)) links.emplace_back(n, t, network.Value(n, t));
  return links;
}
std::vector<std::string> DescriptionsOf(const Network& network) {
  std::vector<std::string> descriptions;
  for (int n : network.NodesInUse()) descriptions.push_back(std::to_string(n) + " " + TextOf(network, n));
  return descriptions;
}

TEST(ForeignInputs, EdgeListsInTheFormsToolsAndSpreadsheetsWrite) {
  struct Case {
    const char* what;
    std::string edges;
    std::optional<std::string> nodes;
    Links links;
    std::vector<std::string> descriptions;
  };
  const std::vector<Case> cases = {
      {"no header: its first line is a link", "1,2,3\n2,3,0.5\n", std::nullopt, {{1, 2, 3.0f}, {2, 3, 0.5f}}, {"1 ", "2 ", "3 "}},
      {"semicolons and decimal commas", "from;to;value\r\n1;2;0,5\r\n2;3;-1,25\r\n2;1;2.5\r\n", std::nullopt,
       {{1, 2, 0.5f}, {2, 3, -1.25f}, {2, 1, 2.5f}}, {"1 ", "2 ", "3 "}},
      {"tabs and a decimal comma, no header", "7\t3\t0,125\n", std::nullopt, {{7, 3, 0.125f}}, {"3 ", "7 "}},
      {"bare CR line ends", "from,to,value\r1,2,0.5\r\r2,3,1\r", std::nullopt, {{1, 2, 0.5f}, {2, 3, 1.0f}}, {"1 ", "2 ", "3 "}},
      {"blanks after the commas: as many tabs as commas, the comma first", "from,\tto,\tvalue\n1,\t2,\t.5\n", std::nullopt,
       {{1, 2, 0.5f}}, {"1 ", "2 "}},
      {"a quoted semicolon in a semicolon list", "Source;Target;Weight\n\"Eye; left\";Lamp;1,5\n", std::nullopt,
       {{1, 2, 1.5f}}, {"1 Eye; left", "2 Lamp"}},
      {"a blank field in a first line of numbers", "1,2,\n2,1,4\n", std::nullopt, {{1, 2, 0.0f}, {2, 1, 4.0f}}, {"1 ", "2 "}},
      {"a node list of its own separator, no header", "from,to\r\nEye,Lamp\r\n", "1;3\r\n",
       {{2, 3, 0.0f}}, {"1 3", "2 Eye", "3 Lamp"}},
  };
  for (const Case& c : cases) {
    const Network network = FromCsv(c.edges, c.nodes);
    EXPECT_EQ(LinksOf(network), c.links) << c.what;
    EXPECT_EQ(DescriptionsOf(network), c.descriptions) << c.what;
  }
}

TEST(ForeignInputs, GraphmlOfNetworkxWithWeightsOfTwoTypesKeepsEveryValue) {
  // As networkx writes a graph whose weights are whole numbers on some edges, fractions on others.
  const Network network = NetworkOfDocument(DocumentOfGraphml(R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns"><key id="d3" for="edge" attr.name="weight" attr.type="double"/>
<key id="d2" for="edge" attr.name="weight" attr.type="long"/>
<key id="d1" for="node" attr.name="label" attr.type="string"/>
<key id="d0" for="node" attr.name="name" attr.type="string"/>
<key id="d4" for="node" attr.name="description" attr.type="string"/>
<graph edgedefault="directed"><node id="1">
  <data key="d0">Eye &amp; ear</data>
  <data key="d1">passed over: the name comes first</data>
</node>
<node id="2"><data key="d1">Two</data></node>
<node id="3"><data key="d0">passed over</data><data key="d4">Own</data></node>
<node id="4"/>
<edge source="1" target="2"><data key="d2">3</data></edge>
<edge source="2" target="3"><data key="d3">0.5</data></edge>
<edge source="3" target="4"/>
</graph></graphml>)"));
  EXPECT_EQ(LinksOf(network), (Links{{1, 2, 3.0f}, {2, 3, 0.5f}, {3, 4, 0.0f}}));
  EXPECT_EQ(DescriptionsOf(network), (std::vector<std::string>{"1 Eye & ear", "2 Two", "3 Own", "4 "}));
}

TEST(ForeignInputs, NodeLinkDataOfNetworkx) {
  struct Case {
    const char* what;
    std::string json;
    Links links;
    std::vector<std::string> descriptions;
  };
  const std::vector<Case> cases = {
      {"names, labels and ids for descriptions",
       R"({"directed": true, "multigraph": false, "graph": {"name": "G", "pos": [[1, [2]]]},
          "nodes": [{"name": "Eye", "id": "a"}, {"label": "Lamp", "id": "b"}, {"id": "c", "colour": {"r": 1}}],
          "links": [{"weight": 1.5, "source": "a", "target": "b"}, {"source": "b", "target": "c", "weight": -2}]})",
       {{1, 2, 1.5f}, {2, 3, -2.0f}}, {"1 Eye", "2 Lamp", "3 c"}},
      {"node numbers for ids, the links as edges, one without a weight",
       R"({"directed": true, "nodes": [{"id": 9}, {"id": 4}], "edges": [{"source": 9, "target": 4}, {"source": 4, "target": 9, "weight": 7}]})",
       {{4, 9, 7.0f}, {9, 4, 0.0f}}, {"4 ", "9 "}},
      {"a value before a weight",
       R"({"directed": true, "nodes": [{"id": 1}, {"id": 2}], "links": [{"source": 1, "target": 2, "weight": 7, "value": 0.25}]})",
       {{1, 2, 0.25f}}, {"1 ", "2 "}},
  };
  for (const Case& c : cases) {
    const Network network = NetworkOfDocument(DocumentOfJson(c.json));
    EXPECT_EQ(LinksOf(network), c.links) << c.what;
    EXPECT_EQ(DescriptionsOf(network), c.descriptions) << c.what;
  }
}

TEST(ForeignInputs, JsonPassedOverIsNeverKept) {
  // A member nobody reads, however deep or long, and "directed" in a file that gives its version.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Network network = NetworkOfDocument(DocumentOfJson(
      "{\"version\": 1, \"directed\": false, \"extra\": " + deep + ", \"nodes\": [{\"number\": 2, \"x\": " + deep +
      ", \"x\": 1}], \"links\": []}"));
  EXPECT_EQ(DescriptionsOf(network), (std::vector<std::string>{"2 "}));
}

TEST(ForeignInputs, TheNodeListOfTheNetworkReadsBackItsDescriptions) {
  Network network;
  LinkNodes(network, 1, 1, 4, 0.5f);
  network.Describe(1, "Motor, left \"fast\"");
  network.Describe(4, "  indented; with a tab\x09");
  UseNode(network, 7);
  network.Describe(7, "");
  const NetworkDocument document = DocumentOfNetwork(network);
  const std::string nodes = NodeListCsv(document);
  EXPECT_EQ(nodes, "number,description\r\n1,\"Motor, left \"\"fast\"\"\"\r\n4,  indented; with a tab\xE2\x97\x8B\r\n7,\r\n");
  const Network back = FromCsv(EdgeListCsv(document), nodes);
  EXPECT_EQ(DescriptionsOf(back), DescriptionsOf(network));
  EXPECT_EQ(LinksOf(back), LinksOf(network));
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
