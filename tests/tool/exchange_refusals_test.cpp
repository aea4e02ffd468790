// Input that is no network is refused naming its place, in every exchange form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tool/csv_format.h"
#include "tool/graphml_format.h"
#include "tool/json_format.h"
#include "tool/network_document.h"

namespace korvale::testing {
namespace {

enum class Form { Json, Graphml, Csv };

struct Refusal {
  Form form;
  std::string input;
  std::string message;           // what() of the refusal
  std::string nodes = "";        // the node list of a CSV edge list, when not empty
};

// The message of the refusal, or "" when the input was taken.
std::string Refused(const Refusal& c) {
  try {
    switch (c.form) {
      case Form::Json: NetworkOfDocument(DocumentOfJson(c.input)); break;
      case Form::Graphml: NetworkOfDocument(DocumentOfGraphml(c.input)); break;
      case Form::Csv: {
        std::optional<CsvInput> nodes;
        if (!c.nodes.empty()) nodes = CsvInput{c.nodes, "nodes.csv"};
        NetworkOfDocument(DocumentOfCsv(CsvInput{c.input, "edges.csv"}, nodes));
        break;
      }
    }
  } catch (const ImportRefusal& refusal) {
    return refusal.what();
  }
  return "";
}

std::string JsonNodes(int count) {
  std::string nodes;
  for (int n = 1; n <= count; ++n) nodes += (n > 1 ? "," : "") + std::string("{\"number\":") + std::to_string(n) + "}";
  return nodes;
}

std::string Graphml(const std::string& graph, const std::string& keys = "", const std::string& edgedefault = "directed") {
  return "<?xml version=\"1.0\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n" + keys +
         "<graph edgedefault=\"" + edgedefault + "\">\n" + graph + "</graph>\n</graphml>\n";
}

const std::string NODES_1_2 = "<node id=\"1\"/><node id=\"2\"/>\n";
const std::string VALUE_KEY = "<key id=\"w\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n";
const std::string DESCRIPTION_KEY = "<key id=\"d\" for=\"node\" attr.name=\"description\" attr.type=\"string\"/>\n";
// As networkx writes them for weights of two types.
const std::string TWO_WEIGHT_KEYS =
    "<key id=\"d2\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/>\n"
    "<key id=\"d1\" for=\"edge\" attr.name=\"weight\" attr.type=\"long\"/>\n";
const std::string NEITHER_FORM =
    "the JSON is neither a KORVALE network (\"nodes\" with \"number\") nor networkx node-link data "
    "(\"directed\", \"nodes\" with \"id\", \"links\")";

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

TEST(ExchangeRefusals, NameThePlaceAndTheReason) {
  std::string many_ids;
  for (int n = 0; n <= 50; ++n) many_ids += "<node id=\"n" + std::to_string(n) + "\"/>\n";
  // Each edge's place is found among 100,000 lines: counting the lines before every edge anew
  // took minutes.
  std::string many_edges;
  for (int n = 0; n < 2449; ++n) many_edges += "<edge source=\"1\" target=\"2\"/>" + std::string(41, '\n');
  many_edges += "<edge source=\"2\" target=\"3\"/>\n";
  const std::string last_edge_line = std::to_string(5 + 2449 * 41);
  std::string many_rows = "from,to\n";
  for (int n = 0; n < 26; ++n) many_rows += "a" + std::to_string(n) + ",b" + std::to_string(n) + "\n";

  const std::vector<Refusal> cases = {
      // JSON: malformed input, the shape, then what no network can be.
      {Form::Json, "{\"nodes\": [\n  {\"number\": 1,}\n]}", "line 2, column 16: malformed JSON: syntax error while parsing object key - unexpected '}'; expected string literal"},
      {Form::Json, "[1, 2]", NEITHER_FORM},
      {Form::Json, "{\"links\": []}", NEITHER_FORM},
      // Nested lists stop the parse at the first: no network is a list.
      {Form::Json, std::string(1 << 20, '[') + std::string(1 << 20, ']'), NEITHER_FORM},
      {Form::Json, "{\"nodes\": [], \"nodes\": []}", "/nodes: \"nodes\" is given twice"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(2) + "], \"links\": [{\"from\": 1, \"to\": 2, \"value\": 1, \"value\": 2}]}",
       "/links/0/value: \"value\" is given twice"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(2) + "], \"links\": [" + Repeated("{\"from\": 1, \"to\": 2},", 2450) + "{}]}",
       "/links/2450: more than 2450 links"},
      {Form::Json, "{\"nodes\": [], \"kept\": {\"blank\": [" + Repeated("1, ", 50) + "1]}}",
       "/kept/blank/50: more than 50 blank descriptions"},
      {Form::Json, "{\"version\": 2, \"nodes\": []}", "/version: only version 1 is known"},
      {Form::Json, "{\"nodes\": {}}", "/nodes: not a JSON list"},
      {Form::Json, "{\"nodes\": [7]}", "/nodes/0: not a JSON object"},
      {Form::Json, "{\"nodes\": [{\"description\": \"x\"}]}", "/nodes/0: no \"number\""},
      {Form::Json, "{\"nodes\": [" + JsonNodes(50) + ",{\"number\": 1}]}", "/nodes/50: more than 50 nodes"},
      {Form::Json, "{\"nodes\": [{\"number\": 51}]}", "/nodes/0/number: 51 is not a node number from 1 to 50"},
      {Form::Json, "{\"nodes\": [{\"number\": 0}]}", "/nodes/0/number: 0 is not a node number from 1 to 50"},
      {Form::Json, "{\"nodes\": [{\"number\": 2.5}]}", "/nodes/0/number: not a whole number"},
      {Form::Json, "{\"nodes\": [{\"number\": \"2\"}]}", "/nodes/0/number: not a whole number"},
      {Form::Json, "{\"nodes\": [{\"number\": 2}, {\"number\": 2}]}", "/nodes/1/number: node 2 is listed twice"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"description\": \"" + std::string(81, 'x') + "\"}]}",
       "/nodes/0/description: the description is longer than 80 characters (81)"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"description\": \"5 €\"}]}",
       "/nodes/0/description: the description holds U+20AC, a character code page 437 lacks"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"description\": \"tab\\there\"}]}",
       "/nodes/0/description: the description holds U+0009, a character code page 437 lacks"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"description\": \"left → right\"}]}",
       "/nodes/0/description: the description holds '→' (code 26), which a network file cannot hold in a description"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"description\": 5}]}", "/nodes/0/description: not a JSON string"},
      {Form::Json, "{\"nodes\": [{\"number\": 1, \"status\": \"asleep\"}]}",
       "/nodes/0/status: the status is none of \"linked\", \"shut down\", \"without links\", \"emptied\""},
      {Form::Json, "{\"nodes\": [{\"number\": 1}], \"links\": [{\"from\": 1, \"to\": 9}]}", "/links/0/to: node 9 is not in the network"},
      {Form::Json, "{\"nodes\": [{\"number\": 1}], \"links\": [{\"from\": 60, \"to\": 1}]}", "/links/0/from: node 60 is not in the network"},
      {Form::Json, "{\"nodes\": [{\"number\": 1}], \"links\": [{\"from\": 1, \"to\": 1}]}", "/links/0: a link of node 1 to itself"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(2) + "], \"links\": [{\"from\": 1, \"to\": 2}, {\"from\": 1, \"to\": 2}]}",
       "/links/1: node 1 links to node 2 twice"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(3) + "], \"links\": [{\"from\": 1, \"to\": 2, \"slot\": 51}]}",
       "/links/0/slot: slot 51 is outside 1 to 50"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(3) + "], \"links\": [{\"from\": 1, \"to\": 2, \"slot\": 4}, {\"from\": 1, \"to\": 3, \"slot\": 4}]}",
       "/links/1/slot: slot 4 of node 1 holds another link"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(2) + "], \"links\": [{\"from\": 1, \"to\": 2, \"value\": 1e39}]}",
       "line 1, column 80: the number 1e39 is beyond single precision"},
      {Form::Json, "{\"nodes\": [" + JsonNodes(2) + "], \"links\": [{\"from\": 1, \"to\": 2, \"value\": \"1\"}]}",
       "/links/0/value: not a number"},
      {Form::Json, "{\"nodes\": [], \"kept\": {\"targets\": [{\"from\": 1, \"slot\": 0, \"to\": 2}]}}",
       "/kept/targets/0/slot: slot 0 is outside 1 to 50"},
      {Form::Json, "{\"nodes\": [], \"kept\": {\"statuses\": [{\"number\": 1, \"status\": 40000}]}}",
       "/kept/statuses/0/status: link status 40000 is outside -32768 to 32767"},
      {Form::Json, "{\"nodes\": [], \"kept\": {\"values\": [{\"from\": 1, \"to\": 51, \"value\": 1}]}}",
       "/kept/values/0/to: 51 is outside 0 to 50"},
      {Form::Json, "{\"nodes\": [], \"kept\": {\"blank\": [0]}}", "/kept/blank/0: 0 is not a node number from 1 to 50"},

      // networkx node-link data.
      {Form::Json, "{\"directed\": true}", "no \"nodes\" list"},
      {Form::Json, "{\"directed\": false, \"nodes\": []}", "/directed: an undirected graph; links lead one way"},
      {Form::Json, "{\"directed\": 1, \"nodes\": []}", "/directed: not true or false"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"name\": \"x\"}]}", "/nodes/0: no \"id\""},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": 1.5}]}", "/nodes/0/id: not a string or a whole number"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": 1}, {\"id\": \"1\"}]}", "/nodes/1/id: node '1' is listed twice"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": \"a\", \"name\": \"5 €\"}]}",
       "/nodes/0/name: the description holds U+20AC, a character code page 437 lacks"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": \"a\"}], \"links\": [{\"source\": \"a\", \"target\": \"b\"}]}",
       "/links/0/target: no node 'b' in the graph"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": \"a\"}], \"links\": [{\"source\": \"a\", \"target\": \"a\"}]}",
       "/links/0: a link of node 'a' to itself"},
      {Form::Json, "{\"directed\": true, \"nodes\": [], \"links\": [], \"edges\": []}", "/edges: a list of links beside \"links\""},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": 1}, {\"id\": 2}], \"edges\": [{\"source\": 1, \"target\": 2, \"weight\": \"1\"}]}",
       "/edges/0/weight: not a number"},
      {Form::Json, "{\"directed\": true, \"nodes\": [{\"id\": \"" + std::string(1025, 'n') + "\"}]}",
       "/nodes/0/id: the node id is longer than 1024 bytes"},

      // GraphML.
      {Form::Graphml, "<graphml><graph>\n<node id=\"1\">\n</graph></graphml>", "line 3, column 3: malformed XML: Start-end tags mismatch"},
      {Form::Graphml, "<gexf><graph/></gexf>", "line 1, <gexf>: not GraphML: the document is no <graphml>"},
      {Form::Graphml, "<graphml/>", "line 1, <graphml>: no <graph>"},
      {Form::Graphml, Graphml("") + "", ""},  // an empty graph is an empty network
      {Form::Graphml, "<graphml><graph/>\n<graph id=\"b\"/></graphml>", "line 2, <graph id=\"b\">: more than one graph"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"/>\n", "", "undirected"),
       "line 5, <edge source=\"1\" target=\"2\">: an undirected edge; links lead one way"},
      {Form::Graphml, Graphml(NODES_1_2 + "<hyperedge/>\n"), "line 5, <hyperedge>: a hyperedge; links join two nodes"},
      {Form::Graphml, Graphml("<node id=\"1\"><graph/></node>\n"), "line 4, <graph>: a nested graph"},
      {Form::Graphml, Graphml("<node/>\n"), "line 4, <node>: a node without an id"},
      {Form::Graphml, Graphml("<node id=\"a\"/>\n<node id=\"a\"/>\n"), "line 5, <node id=\"a\">: node 'a' is listed twice"},
      {Form::Graphml, Graphml("<node id=\"\xFF\"/>\n"), "line 4, <node id=\"\xFF\">: the node id is not UTF-8 text"},
      {Form::Graphml, Graphml(many_ids), "line 54, <node id=\"n50\">: more than 50 nodes"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"3\"/>\n"),
       "line 5, <edge source=\"1\" target=\"3\">: no node '3' in the graph"},
      {Form::Graphml, Graphml(NODES_1_2 + many_edges), "line " + last_edge_line + ", <edge source=\"2\" target=\"3\">: no node '3' in the graph"},
      {Form::Graphml, Graphml(NODES_1_2 + Repeated("<edge source=\"1\" target=\"2\"/>\n", 2451)),
       "line 2455, <edge source=\"1\" target=\"2\">: more than 2450 links"},
      // The '<' of the XML declaration, <graphml> and <graph>, then 131,070 more on line 4.
      {Form::Graphml, Graphml(Repeated("<a/>", 131070)), "line 4, column 524277: more elements than the GraphML of any network holds (131072)"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\" directed=\"false\"/>\n"),
       "line 5, <edge source=\"1\" target=\"2\">: an undirected edge; links lead one way"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"s\">+-5</data></edge>\n",
                              "<key id=\"s\" for=\"edge\" attr.name=\"slot\" attr.type=\"int\"/>\n"),
       "line 6, <edge source=\"1\" target=\"2\">: slot '+-5' is not a whole number"},
      // Two keys of one name are both read, and never chosen between.
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"d1\">3</data><data key=\"d2\">0.5</data></edge>\n",
                              TWO_WEIGHT_KEYS),
       "line 7, <edge source=\"1\" target=\"2\">: \"weight\" is given twice (keys d1 and d2)"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"d1\">3</data><data key=\"d1\">4</data></edge>\n",
                              TWO_WEIGHT_KEYS),
       "line 7, <edge source=\"1\" target=\"2\">: \"weight\" is given twice (key d1)"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"/>\n",
                              "<key id=\"d1\" for=\"edge\" attr.name=\"weight\"><default>1</default></key>\n"
                              "<key id=\"d2\" for=\"all\" attr.name=\"weight\"><default>2</default></key>\n"),
       "line 7, <edge source=\"1\" target=\"2\">: \"weight\" has two defaults (keys d1 and d2)"},
      {Form::Graphml, Graphml("<node id=\"1\"><data key=\"n\">Eye</data><data key=\"n\">Ear</data></node>\n",
                              "<key id=\"n\" for=\"node\" attr.name=\"name\"/>\n"),
       "line 5, <node id=\"1\">: \"name\" is given twice (key n)"},
      // Entities: none but XML's own is expanded, so none other is taken.
      {Form::Graphml, "<?xml version=\"1.0\"?>\n<!DOCTYPE graphml [<!ENTITY eye \"Left eye\">]>\n" + Graphml("<node id=\"1\"/>\n").substr(22),
       "line 2, <!DOCTYPE>: a DOCTYPE that declares entities; GraphML has none"},
      {Form::Graphml, Graphml("<node id=\"1\"><data key=\"d\">&eye;</data></node>\n", DESCRIPTION_KEY),
       "line 5, <data key=\"d\">: '&eye;' is no entity of XML's own (&amp; &lt; &gt; &quot; &apos;)"},
      {Form::Graphml, Graphml("<node id=\"&eye;\"/>\n"),
       "line 4, <node id=\"&eye;\">: '&eye;' is no entity of XML's own (&amp; &lt; &gt; &quot; &apos;)"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"2\" target=\"2\"/>\n"), "line 5, <edge source=\"2\" target=\"2\">: a link of node 2 to itself"},
      {Form::Graphml, Graphml("<node id=\"a\"/><node id=\"b\"/>\n<edge source=\"a\" target=\"b\"/>\n<edge source=\"a\" target=\"b\"/>\n"),
       "line 6, <edge source=\"a\" target=\"b\">: node 'a' links to node 'b' twice"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"w\">heavy</data></edge>\n", VALUE_KEY),
       "line 6, <edge source=\"1\" target=\"2\">: value 'heavy' is not a number"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"w\">INF</data></edge>\n", VALUE_KEY),
       "line 6, <edge source=\"1\" target=\"2\">: value 'INF' is not a number"},
      {Form::Graphml, Graphml(NODES_1_2 + "<edge source=\"1\" target=\"2\"><data key=\"w\">-4e38</data></edge>\n", VALUE_KEY),
       "line 6, <edge source=\"1\" target=\"2\">: value -4e38 is not a finite single"},
      {Form::Graphml,
       Graphml("<data key=\"k\">{\"targets\": [{\"from\": 1}]}</data>\n",
               "<key id=\"k\" for=\"graph\" attr.name=\"kept\" attr.type=\"string\"/>\n"),
       "line 5, <data key=\"k\">: /targets/0: no \"slot\""},

      // CSV edge lists and node lists.
      {Form::Csv, "", "edges.csv: no links"},
      {Form::Csv, "\r\n \n", "edges.csv: no links"},
      {Form::Csv, "from,to\r\n", "edges.csv: line 1: a header and no links"},
      {Form::Csv, "from,to\r", "edges.csv: line 1: a header and no links"},
      {Form::Csv, "from,to,value\n1,2\n", "edges.csv: line 2: 2 fields where line 1 has 3"},
      {Form::Csv, "1;2;0,5\n2;3;1;x\n", "edges.csv: line 2: 4 fields where line 1 has 3"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 3: 1 field where line 1 has 2", "number,description\n1,a\n2\n"},
      // A first line that names no column but holds a number: a header, or a link?
      {Form::Csv, "Eye,Motor,0.5\nMotor,Lamp,1\n", "edges.csv: line 1: neither a header (it names no column) nor a row of numbers"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 1: neither a header (it names no column) nor a row of numbers", "3,Third\n"},
      {Form::Csv, "from;to;value\n1;2;1.234,5\n", "edges.csv: line 2: value '1.234,5' is not a number"},
      {Form::Csv, "from,to\n\xFF,2\n", "edges.csv: line 2: the node id is not UTF-8 text"},
      {Form::Csv, "from,to\n" + std::string(1025, 'n') + ",b\n", "edges.csv: line 2: the node id is longer than 1024 bytes"},
      {Form::Csv, "from,to\r1,\"2\r\r", "edges.csv: line 2: a quoted field does not end"},
      {Form::Csv, "from,to,value\n1,2," + std::string(100, '9') + "\n",
       "edges.csv: line 2: value " + std::string(64, '9') + "... is not a finite single"},
      {Form::Csv, "from,weight\n1,2\n", "edges.csv: line 1: the header names a from column and a to column, or neither"},
      {Form::Csv, "from,to\n1,\"2\n", "edges.csv: line 2: a quoted field does not end"},
      {Form::Csv, "from,to\n1,2\"x\"\n", "edges.csv: line 2: a quote inside a field that is not quoted"},
      {Form::Csv, "from,to\n1,\"2\"x\n", "edges.csv: line 2: text after the closing quote of a field"},
      {Form::Csv, "from,to\n\n1,2\n3\n", "edges.csv: line 4: 1 field where line 1 has 2"},
      {Form::Csv, "x\n1\n", "edges.csv: line 2: no to field"},
      {Form::Csv, "from,to\n ,2\n", "edges.csv: line 2: an empty from field"},
      {Form::Csv, "from,to,value\r\n1,2,x\r\n", "edges.csv: line 2: value 'x' is not a number"},
      {Form::Csv, "from,to,value\n1,2,1e39\n", "edges.csv: line 2: value 1e39 is not a finite single"},
      {Form::Csv, many_rows, "edges.csv: line 27: more than 50 nodes"},
      // Rows past any network's room are refused as they come, whatever faults lie before them.
      {Form::Csv, "from,to\n" + Repeated("1,2\n", 2451), "edges.csv: line 2452: more than 2450 links"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 52: more than 50 nodes", "number\n" + Repeated("1\n", 51)},
      {Form::Csv, "from,to\n1,2\n3,3\n", "edges.csv: line 3: a link of node 3 to itself"},
      {Form::Csv, "from,to\nx,y\nx,y\n", "edges.csv: line 3: node 'x' links to node 'y' twice"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 3: node '1' is listed twice", "number,description\n1,a\n1,b\n"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 2: the description is longer than 80 characters (81)",
       "number,description\n1," + std::string(81, 'y') + "\n"},
      {Form::Csv, "from,to\n1,2\n", "nodes.csv: line 1: the header names no number column", "label,colour\nx,red\n"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(Refused(c), c.message) << c.input;
}

}  // namespace
}  // namespace korvale::testing
