// Writes the seed corpus of one importer's fuzzer: a few networks exported in its form, and a few
// inputs as other tools and hand editing produce them. Usage: import_seeds json|graphml|csv
// SEED_DIRECTORY WORK_DIRECTORY; both are made empty first.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "storage/network_file_samples.h"
#include "tool/csv_format.h"
#include "tool/graphml_format.h"
#include "tool/json_format.h"
#include "tool/network_document.h"

namespace {

using namespace korvale;

// SmallNetwork with node 2 shut down keeping its link, node 4 emptied, node 3 deleted (its text and
// the value of the link to it stay), node 5 cleared by a new session and values at the edges of
// single precision: every list of kept cells.
Network ChangedNetwork() {
  NetworkTables tables = testing::SmallNetwork().Tables();
  tables.LinkTable[2][0] = END_MARK;
  tables.LinkTable[2][2] = 1;
  tables.ValueTable[2][1] = 3.4028235e38f;
  tables.LinkTable[4][0] = 0;
  tables.LinkTable[4][1] = 0;
  testing::Describe(tables, 3, "Gone \"3\" <&>");
  tables.ValueTable[1][3] = 1e-45f;
  testing::Describe(tables, 5, "");
  testing::Describe(tables, 1, "Caf\x82 \xB1\xDB");
  tables.LinkTable[6][0] = 7;
  tables.LinkTable[6][4] = 44;
  return Network::FromTables(tables);
}

std::vector<NetworkDocument> Documents() {
  std::vector<NetworkDocument> documents;
  for (const Network& network : {Network{}, testing::SmallNetwork(), testing::SampleNetwork(),
                                 testing::FullNetwork(), ChangedNetwork()})
    documents.push_back(DocumentOfNetwork(network));
  return documents;
}

std::vector<std::string> JsonSeeds() {
  std::vector<std::string> seeds;
  for (const NetworkDocument& document : Documents()) seeds.push_back(NetworkJson(document));
  seeds.push_back(R"({"nodes": [{"number": 3, "description": "Eye"}, {"number": 1}, {"number": 2, "status": "shut down"}],
 "links": [{"from": 3, "to": 1, "value": 0.5}, {"from": 3, "to": 2, "slot": 1}, {"from": 1, "to": 2, "value": -1.5e-3}]})");
  // networkx node-link data: ids that are names, then node numbers, the links as "edges".
  seeds.push_back(R"({"directed": true, "multigraph": false, "graph": {"name": "G"},
 "nodes": [{"name": "Eye", "id": "a"}, {"label": "Lamp", "id": "b"}, {"id": "c"}],
 "links": [{"weight": 1.5, "source": "a", "target": "b"}, {"source": "b", "target": "c", "weight": -2}]})");
  seeds.push_back(R"({"directed": true, "nodes": [{"id": 9}, {"id": 4}], "edges": [{"source": 9, "target": 4, "weight": 7}]})");
  seeds.push_back(R"({"version": 1, "nodes": [{"number": 1, "description": "\u00e9\u2592\u0000 x"}], "links": [],
 "kept": {"blank": [2], "descriptions": [{"number": 3, "description": "kept"}], "statuses": [{"number": 1, "status": -32768}],
  "targets": [{"from": 1, "slot": 50, "to": 9}], "values": [{"from": 1, "to": 0, "value": 1e38}]}})");
  return seeds;
}

std::vector<std::string> GraphmlSeeds() {
  std::vector<std::string> seeds;
  for (const NetworkDocument& document : Documents()) seeds.push_back(NetworkGraphml(document));
  // Another tool's graph: ids that are no node numbers, labels and weights with defaults, a prefix.
  seeds.push_back(R"(<?xml version="1.0" encoding="UTF-8"?>
<g:graphml xmlns:g="http://graphml.graphdrawing.org/xmlns">
  <g:key id="d0" for="node" attr.name="label" attr.type="string"><g:default>unnamed</g:default></g:key>
  <g:key id="d1" for="edge" attr.name="weight" attr.type="double"><g:default>1.0</g:default></g:key>
  <g:key id="d2" for="all" attr.name="colour" attr.type="string"/>
  <g:graph id="G" edgedefault="undirected">
    <g:node id="alice"><g:data key="d0">Alice &amp; co</g:data></g:node>
    <g:node id="bob"><g:data key="d2">red</g:data></g:node>
    <g:node id="7"/>
    <g:edge source="alice" target="bob" directed="true"><g:data key="d1">-2.5E-3</g:data></g:edge>
    <g:edge source="bob" target="7" directed="true"/>
  </g:graph>
</g:graphml>
)");
  // As networkx writes weights of two types: two keys named "weight"; names and labels.
  seeds.push_back(R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns"><key id="d3" for="edge" attr.name="weight" attr.type="double"/>
<key id="d2" for="edge" attr.name="weight" attr.type="long"/>
<key id="d1" for="node" attr.name="label" attr.type="string"/>
<key id="d0" for="node" attr.name="name" attr.type="string"/>
<graph edgedefault="directed"><node id="1">
  <data key="d0">Eye &amp; &lt;co&gt;</data>
</node>
<node id="2">
  <data key="d1">Two</data>
</node>
<node id="3"/>
<edge source="1" target="2">
  <data key="d2">3</data>
</edge>
<edge source="2" target="3">
  <data key="d3">0.5</data>
</edge>
</graph></graphml>)");
  return seeds;
}

std::vector<std::string> CsvSeeds() {
  std::vector<std::string> seeds;
  for (const NetworkDocument& document : Documents()) seeds.push_back(EdgeListCsv(document));
  const std::string nul(1, '\0');
  seeds.push_back("\xEF\xBB\xBF" "Source,Target,Weight,Type\n\"alice\",bob,0.5,Directed\nbob,\"c \"\"3\"\"\",,x\n\n" + nul +
                  "id,label\nalice,\"Alice, the first\"\nbob,Bob \xE2\x96\x92\n");
  // No header lines; a spreadsheet's semicolons, decimal commas and bare CR line ends; tabs.
  seeds.push_back("1,2,0.5\r\n2,3,1e7\r\n3,1,-.25\r\n" + nul + "3,\"Third, last\"\r\n4,\r\n");
  seeds.push_back("from;to;value\r1;2;0,5\r2;\"x;y\";-1,25\r" + nul + "number;description\r1;Eye, left\r");
  seeds.push_back("7\t3\t0,125\n3\t7\t\n");
  return seeds;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 4) {
    std::fprintf(stderr, "usage: import_seeds json|graphml|csv SEED_DIRECTORY WORK_DIRECTORY\n");
    return 2;
  }
  const std::string_view form = argv[1];
  std::vector<std::string> seeds;
  if (form == "json") {
    seeds = JsonSeeds();
  } else if (form == "graphml") {
    seeds = GraphmlSeeds();
  } else if (form == "csv") {
    seeds = CsvSeeds();
  } else {
    std::fprintf(stderr, "import_seeds: no form '%s'\n", argv[1]);
    return 2;
  }
  for (const char* directory : {argv[2], argv[3]}) {
    fs::remove_all(directory);
    fs::create_directories(directory);
  }
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(fs::path(argv[2]) / ("seed" + std::to_string(i)), std::ios::binary);
    out << seeds[i];
    if (!out) return 1;
  }
  return 0;
}
