// A network file out to JSON and GraphML and back, to the byte; the JSON form as it is written.
#include <gtest/gtest.h>

#include <cfloat>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "network/network.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "tool/csv_format.h"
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
// foreign file brings, and a file the program saves after loading it keeps).
NetworkStore EdgeNetwork() {
  NetworkStore store;
  for (int n : {1, 2, 3, 5}) {
    store.NodeTable[n] = static_cast<std::int16_t>(n);
    store.StoreDescription(n, "\x01\x02\x0D edge \xB0\xB1\xB2\xDB " + std::to_string(n));
  }
  store.StoreDescription(2, std::string(80, '\xC4'));
  store.LinkTable[1][0] = 1;
  const float values[] = {FLT_MAX, -FLT_MAX, 1e-45f, FLT_MIN, 0.1f, 16777216.0f, -3.4e-38f};
  int slot = 1;
  for (const float value : values) {
    const int target = slot % 2 == 0 ? 2 : 3;
    store.LinkTable[1][slot] = static_cast<std::int16_t>(target);  // 2 and 3 each held in several slots
    store.ValueTable[1][target] = value;
    store.ValueTable[1][slot + 10] = value;  // left behind
    ++slot;
  }
  store.LinkTable[2][0] = 7;  // a status no command writes
  store.LinkTable[2][4] = 2;  // a link to itself
  store.ValueTable[2][0] = 2.5f;  // column 0, never used by the program
  store.LinkTable[3][0] = END_MARK;
  store.LinkTable[3][9] = 44;  // a shut-down node keeps its link to a node deleted since
  store.ValueTable[3][44] = -1.5f;
  store.LinkTable[5][0] = 1;  // "linked" without a target
  store.LinkTable[8][0] = 1;  // a number not in use with a row of its own
  store.LinkTable[8][2] = 1;
  store.StoreDescription(8, std::string("\0\0not in use", 12));
  return store;
}

std::string ViaJson(const NetworkTables& tables) {
  return NetworkFileBytes(TablesOfDocument(DocumentOfJson(NetworkJson(DocumentOfTables(tables)))));
}

std::string ViaGraphml(const NetworkTables& tables) {
  return NetworkFileBytes(TablesOfDocument(DocumentOfGraphml(NetworkGraphml(DocumentOfTables(tables)))));
}

TEST(NetworkExchange, JsonAndGraphmlGiveBackTheFileByteForByte) {
  struct Sample {
    const char* name;
    std::string bytes;
  };
  const std::vector<Sample> samples = {
      {"demo", DemoFile()},
      {"small", NetworkFileBytes(TablesOf(SmallNetwork()))},  // a hole, 80 NULs for a number never used
      {"sample", NetworkFileBytes(TablesOf(SampleNetwork()))},  // shut down, emptied, deleted, NUL
      {"edges", NetworkFileBytes(TablesOf(EdgeNetwork()))},
      {"empty", NetworkFileBytes(TablesOf(NetworkStore()))},
  };
  for (const Sample& sample : samples) {
    const NetworkTables tables = ParseNetworkFile(sample.bytes);
    ASSERT_EQ(NetworkFileBytes(tables), sample.bytes) << sample.name << ": not a file the program writes";
    EXPECT_EQ(ViaJson(tables), sample.bytes) << sample.name;
    EXPECT_EQ(ViaGraphml(tables), sample.bytes) << sample.name;
  }
}

TEST(NetworkExchange, WritesTheNetworkAsJson) {
  // SmallNetwork, with node 2 shut down (its link to 1 kept), node 4 emptied, node 3 deleted (its
  // text and the value of the link to it stay) and node 5 cleared by a new session.
  NetworkStore store = SmallNetwork();
  store.LinkTable[2][0] = END_MARK;
  store.LinkTable[2][2] = 1;
  store.ValueTable[2][1] = 0.1f;
  store.LinkTable[4][0] = 0;
  store.LinkTable[4][1] = 0;
  store.StoreDescription(3, "Gone \"3\"");
  store.ValueTable[1][3] = 2.0f;
  store.StoreDescription(5, "");
  store.StoreDescription(1, "Caf\x82 \xB1");
  EXPECT_EQ(NetworkJson(DocumentOfTables(TablesOf(store))), R"({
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

TEST(NetworkExchange, ImportsHandWrittenJsonAsTheCommandsWouldBuildIt) {
  // No status and no slot: a node with links is linked, one without has none; slots in the order of
  // the links, around a slot given.
  const NetworkTables tables = TablesOfDocument(DocumentOfJson(R"({
    "nodes": [{"number": 3, "description": "Eye"}, {"number": 1}, {"number": 2, "status": "shut down"}],
    "links": [{"from": 3, "to": 1, "value": 0.5}, {"from": 3, "to": 2, "slot": 1}]
  })"));
  EXPECT_EQ(tables.NodeTable[1], 1);
  EXPECT_EQ(tables.NodeTable[4], 0);
  EXPECT_EQ(std::string(tables.DescriptionTable[3].data(), 4), "Eye ");
  EXPECT_EQ(tables.DescriptionTable[4], Description{});  // a number not in use: 80 NULs, as at start-up
  EXPECT_EQ(tables.LinkTable[3][0], 1);
  EXPECT_EQ(tables.LinkTable[1][0], END_MARK);
  EXPECT_EQ(tables.LinkTable[2][0], END_MARK);
  EXPECT_EQ(tables.LinkTable[3][1], 2);
  EXPECT_EQ(tables.LinkTable[3][2], 1);
  EXPECT_EQ(tables.ValueTable[3][1], 0.5f);
}

}  // namespace
}  // namespace korvale::testing
