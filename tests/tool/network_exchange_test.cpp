// A network file out to JSON and GraphML and back, to the byte; the JSON form as it is written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cfloat>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "network/network.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "support/network_builder.h"
#include "tool/graphml_format.h"
#include "tool/json_format.h"
#include "tool/network_document.h"

namespace korvale::testing {
namespace {

std::string DemoFile() {
  std::ifstream in(KORVALE_DEMO_NETWORK, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Values at the edges of single precision, a status no command writes, rows of numbers not in use
// that still hold cells, a target held twice and a node's link to itself (all of which only a
// foreign file brings, and a file the program saves after loading it keeps): written cell by cell.
Network EdgeNetwork() {
  NetworkTables tables;
  for (int n : {1, 2, 3, 5}) {
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    Describe(tables, n, "\x01\x02\x0D edge \xB0\xB1\xB2\xDB " + std::to_string(n));
  }
  Describe(tables, 2, std::string(80, '\xC4'));
  tables.LinkTable[1][0] = 1;
  const float values[] = {FLT_MAX, -FLT_MAX, 1e-45f, FLT_MIN, 0.1f, 16777216.0f, -3.4e-38f};
  int slot = 1;
  for (const float value : values) {
    const int target = slot % 2 == 0 ? 2 : 3;
    tables.LinkTable[1][slot] = static_cast<std::int16_t>(target);  // 2 and 3 each held in several slots
    tables.ValueTable[1][target] = value;
    tables.ValueTable[1][slot + 10] = value;  // left behind
    ++slot;
  }
  tables.LinkTable[2][0] = 7;  // a status no command writes
  tables.LinkTable[2][4] = 2;  // a link to itself
  tables.ValueTable[2][0] = 2.5f;  // column 0, never used by the program
  tables.LinkTable[3][0] = END_MARK;
  tables.LinkTable[3][9] = 44;  // a shut-down node keeps its link to a node deleted since
  tables.ValueTable[3][44] = -1.5f;
  tables.LinkTable[5][0] = 1;  // "linked" without a target
  tables.LinkTable[8][0] = 1;  // a number not in use with a row of its own
  tables.LinkTable[8][2] = 1;
  Describe(tables, 8, std::string("\0\0not in use", 12));
  return Network::FromTables(tables);
}

std::string ViaJson(const Network& network) {
  return NetworkFileBytes(NetworkOfDocument(DocumentOfJson(NetworkJson(DocumentOfNetwork(network)))));
}

std::string ViaGraphml(const Network& network) {
  return NetworkFileBytes(NetworkOfDocument(DocumentOfGraphml(NetworkGraphml(DocumentOfNetwork(network)))));
}

TEST(NetworkExchange, JsonAndGraphmlGiveBackTheFileByteForByte) {
  struct Sample {
    const char* name;
    std::string bytes;
  };
  const std::vector<Sample> samples = {
      {"demo", DemoFile()},
      {"small", NetworkFileBytes(SmallNetwork())},  // a hole, 80 NULs for a number never used
      {"sample", NetworkFileBytes(SampleNetwork())},  // shut down, emptied, deleted, NUL
      {"edges", NetworkFileBytes(EdgeNetwork())},
      {"empty", NetworkFileBytes(Network())},
  };
  for (const Sample& sample : samples) {
    const Network network = ParseNetworkFile(sample.bytes);
    ASSERT_EQ(NetworkFileBytes(network), sample.bytes) << sample.name << ": not a file the program writes";
    EXPECT_EQ(ViaJson(network), sample.bytes) << sample.name;
    EXPECT_EQ(ViaGraphml(network), sample.bytes) << sample.name;
  }
}

TEST(NetworkExchange, WritesTheNetworkAsJson) {
  // SmallNetwork, with node 2 shut down (its link to 1 kept), node 4 emptied, node 3 deleted (its
  // text and the value of the link to it stay) and node 5 cleared by a new session.
  Network network = SmallNetwork();
  Link(network, 2, 1, 0.1f, 2);
  network.ShutDown(2);
  network.Describe(3, "Gone \"3\"");
  network.SetValue(1, 3, 2.0f);
  network.Describe(5, "");
  network.Describe(1, "Caf\x82 \xB1");
  // Emptied with node 1 still in use, as only a file gives it: a delete would have taken node 1.
  NetworkTables tables = network.Tables();
  tables.LinkTable[4][0] = 0;
  tables.LinkTable[4][1] = 0;
  network.LoadKeepingShutDownList(Network::FromTables(tables));
  EXPECT_EQ(NetworkJson(DocumentOfNetwork(network)), R"({
  "version": 1,
  "nodes": [
    {"number": 1, "description": "Café ▒", "status": "linked"},
    {"number": 2, "description": "Sum, \"x\" and y", "status": "shut down"},
    {"number": 4, "description": "", "status": "emptied"}
  ],
  "links": [
    {"from": 1, "to": 2, "value": 0.5, "slot": 1},
    {"from": 1, "to": 4, "value": -0.25, "slot": 3},
    {"from": 2, "to": 1, "value": 0.1, "slot": 2}
  ],
  "kept": {
    "blank": [5],
    "descriptions": [
      {"number": 3, "description": "Gone \"3\""}
    ],
    "values": [
      {"from": 1, "to": 3, "value": 2},
      {"from": 4, "to": 1, "value": 1e+07}
    ]
  }
}
)");
}

TEST(NetworkExchange, DescriptionsReadBackTheSameWithOtherParsers) {
  // Text a writer must escape: for JSON the backslash and the quote, for XML &, < and >; and
  // code page 437 letters, which become several bytes of UTF-8.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\net\\eye \"left\"", "C:\\net\\eye \"left\""},
      {"Tom & Jerry <cats> ]]> &amp;", "Tom & Jerry <cats> ]]> &amp;"},
      {"\\u0041 \x82\xB1", "\\u0041 \xC3\xA9\xE2\x96\x92"},
      {"/* */ '' \x01", "/* */ '' \xE2\x98\xBA"},
  };
  for (const auto& [bytes, text] : cases) {
    Network network;
    UseNode(network, 3);
    network.Describe(3, bytes);
    const NetworkDocument document = DocumentOfNetwork(network);
    const nlohmann::json json = nlohmann::json::parse(NetworkJson(document));
    EXPECT_EQ(json.at("nodes").at(0).at("description").get<std::string>(), text);
    pugi::xml_document xml;
    const std::string graphml = NetworkGraphml(document);
    ASSERT_TRUE(xml.load_string(graphml.c_str())) << graphml;
    const pugi::xml_node node = xml.child("graphml").child("graph").child("node");
    EXPECT_EQ(std::string(node.find_child_by_attribute("data", "key", "description").text().get()), text);
  }
}

TEST(NetworkExchange, ImportsHandWrittenJsonAsTheCommandsWouldBuildIt) {
  // No status and no slot: a node with links is linked, one without has none; slots in the order of
  // the links, around a slot given.
  const Network network = NetworkOfDocument(DocumentOfJson(R"({
    "nodes": [{"number": 3, "description": "Eye"}, {"number": 1}, {"number": 2, "status": "shut down"}],
    "links": [{"from": 3, "to": 1, "value": 0.5}, {"from": 3, "to": 2, "slot": 1}]
  })"));
  EXPECT_TRUE(network.InUse(1));
  EXPECT_FALSE(network.InUse(4));
  EXPECT_EQ(network.DescriptionOf(3).substr(0, 4), "Eye ");
  // A number not in use: 80 NULs, as at start-up.
  EXPECT_EQ(network.DescriptionOf(4), std::string(DESCRIPTION_WIDTH, '\0'));
  EXPECT_TRUE(network.Status(1).Unlinked());
  EXPECT_TRUE(network.Status(2).Unlinked());
  EXPECT_EQ(RowOf(network, 3), Row({1, 2, 1}));
  EXPECT_EQ(network.Value(3, 1), 0.5f);
}

}  // namespace
}  // namespace korvale::testing
