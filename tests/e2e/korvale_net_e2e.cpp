// korvale-net run as a program on network files saved by the program's own writer.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/tool_run.h"
#include "network/network.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "support/network_shapes.h"
#include "text/number_text.h"

namespace korvale::testing {
namespace {

class KorvaleNetTest : public ToolTest {};

TEST_F(KorvaleNetTest, ListsThePathsOfASavedFile) {
  const std::string file = Save(Diamond());
  ToolRun run = KorvaleNet({"paths", file, "1", "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n2 paths\n");
  EXPECT_EQ(run.err, "");

  run = KorvaleNet({"paths", file, "4", "1", "--count"});
  EXPECT_EQ(run.out, "0 paths\n");
  run = KorvaleNet({"paths", file, "5", "4"});  // shut down: no link in force
  EXPECT_EQ(run.out, "0 paths\n");
  EXPECT_EQ(run.status, 0);

  run = KorvaleNet({"paths", "--count", file, "1", "4"});
  EXPECT_EQ(run.out, "2 paths\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit", "1"});
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 path (limit reached)\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit=2"});
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n2 paths\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit", "0", "--count"});
  EXPECT_EQ(run.out, "0 paths (limit reached)\n");
}

// A listing's line as plain formatting writes it in each form.
std::string PlainLine(std::string_view form, const PathEnumerator& paths, std::uint64_t number) {
  std::string nodes;
  for (std::int16_t n : paths.PathList()) nodes += (nodes.empty() ? "" : form == "json" ? "," : " ") + std::to_string(n);
  char digits[32];
  const std::string shortest(digits, std::to_chars(digits, digits + sizeof digits, paths.PathSum()).ptr);
  const std::string links = std::to_string(paths.Links());
  if (form == "tsv") return std::to_string(number) + "\t" + nodes + "\t" + links + "\t" + shortest + "\n";
  if (form == "json")
    return "{\"number\":" + std::to_string(number) + ",\"nodes\":[" + nodes + "],\"links\":" + links + ",\"sum\":" + shortest + "}\n";
  return nodes + "  links=" + links + "  sum=" + BareNumberText(paths.PathSum()) + "\n";
}

// On a network of random link values, where every path has a sum of its own, and on layers of
// nodes linking to the whole next layer with links of one value, where runs of paths share all
// but their last nodes and their sum, in each form.
TEST_F(KorvaleNetTest, ListsPathsInTheEnumeratorsOrder) {
  for (const bool layers : {false, true}) {
    Network network;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> node(1, 30), slot(1, NODE_LIMIT);
    std::uniform_real_distribution<float> value(-100, 100);
    if (layers) {
      // 1, then 4 layers of 7 nodes (2 to 8, 9 to 15, ...), then 30.
      for (int k = 0; k < 7; ++k) LinkInUse(network, 1, k + 1, 2 + k, 2.5f);
      for (int layer = 0; layer < 4; ++layer)
        for (int k = 0; k < 7; ++k)
          for (int j = 0; j < 7; ++j) LinkInUse(network, 2 + 7 * layer + k, j + 1, layer == 3 ? 30 : 9 + 7 * layer + j, 2.5f);
    } else {
      for (int n = 1; n <= 30; ++n)
        for (int k = 0; k < 4; ++k) LinkInUse(network, n, slot(rng), node(rng), value(rng));
    }
    const std::string file = Save(network);
    // Values come back from the file with the 7 digits it holds.
    const Network loaded = ReadNetworkFile(file);

    for (const std::string_view form : {"text", "tsv", "json"}) {
      std::string expected = form == "tsv" ? "number\tnodes\tlinks\tsum\n" : "";
      PathEnumerator paths(loaded, 1, 30);
      int count = 0;
      while (count < 2000 && paths.Next()) expected += PlainLine(form, paths, ++count);
      ASSERT_EQ(count, 2000) << "the network should hold more paths than the limit";
      if (form == "text") expected += "2000 paths (limit reached)\n";
      const ToolRun run = KorvaleNet({"paths", file, "1", "30", "--limit", "2000", "--format", std::string(form)});
      EXPECT_EQ(run.status, 0) << run.err;
      const auto mismatch = std::mismatch(run.out.begin(), run.out.end(), expected.begin(), expected.end());
      EXPECT_TRUE(mismatch.first == run.out.end() && mismatch.second == expected.end())
          << form << (layers ? ", layers" : "") << ", first difference after: "
          << std::string(run.out.begin(), mismatch.first).substr(std::max<std::ptrdiff_t>(0, mismatch.first - run.out.begin() - 200))
          << "\nlisted: " << std::string(mismatch.first, run.out.end()).substr(0, 200)
          << "\nexpected: " << std::string(mismatch.second, expected.end()).substr(0, 200);
    }
  }
}

// Each node links to every higher-numbered node, in ascending slots, each link of value 1:
// 2^48 paths from 1 to 50, the longest the strongest, shown last by the path finder.
Network EveryHigherNode() {
  Network network;
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) LinkInUse(network, n, m - n, m, 1.0f);
  return network;
}

TEST_F(KorvaleNetTest, CountsAndRanksPathsItCouldNeverList) {
  const std::string diamond = Save(Diamond());
  const std::string higher = Save(EveryHigherNode(), "HIGHER");
  std::string every_node;
  for (int n = 1; n <= NODE_LIMIT; ++n) every_node += (n == 1 ? "" : " ") + std::to_string(n);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"paths", higher, "1", "50", "--count"}, "281474976710656 paths\n"},
      {{"paths", higher, "1", "50", "--count", "--format", "json"}, "281474976710656\n"},
      {{"paths", higher, "1", "50", "--count", "--limit", "1000"}, "1000 paths (limit reached)\n"},
      {{"paths", higher, "49", "50", "--count"}, "1 path\n"},
      {{"paths", higher, "1", "50", "--strongest"},
       every_node + "  links=49  sum=49  number=281474976710656\n1 strongest of 281474976710656 paths\n"},
      {{"paths", higher, "1", "50", "--weakest=2", "--format", "tsv"},
       "number\tnodes\tlinks\tsum\n1\t1 50\t1\t1\n2\t1 49 50\t2\t2\n"},
      {{"paths", diamond, "1", "4", "--strongest"}, "1 2 4  links=2  sum=3.5  number=2\n1 strongest of 2 paths\n"},
      // K after the option, where FILE FROM TO stand already, before them or after.
      {{"paths", "--weakest", "5", diamond, "1", "4"},
       "1 3 4  links=2  sum=-.75  number=1\n1 2 4  links=2  sum=3.5  number=2\n2 weakest of 2 paths\n"},
      {{"paths", diamond, "1", "4", "--str", "1", "--format=json"},
       "{\"number\":2,\"nodes\":[1,2,4],\"links\":2,\"sum\":3.5}\n"},
      {{"paths", diamond, "4", "1", "--strongest"}, "0 paths\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(run.status, 0) << joined << run.err;
    EXPECT_EQ(run.out, c.out) << joined;
    EXPECT_EQ(run.err, "") << joined;
  }
}

// A grid holds its paths in one large component, which the frontier method counts at once; the
// estimate is what the probes give, the same for the same seed, in each form.
TEST_F(KorvaleNetTest, CountsWhatAFrontierHoldsAndEstimatesTheRest) {
  const std::string grid = Save(BothWaysGrid(5, 5).network, "GRID");
  const std::string every = Save(CompleteNetwork(NODE_LIMIT).network, "EVERY");
  ToolRun run = KorvaleNet({"paths", grid, "1", "25", "--count"});
  EXPECT_EQ(run.out, "8512 paths\n");
  EXPECT_EQ(run.err, "");
  run = KorvaleNet({"paths", grid, "1", "25", "--count", "--verbose", "--format", "json"});
  EXPECT_EQ(run.out, "8512\n");
  EXPECT_EQ(run.err.rfind("korvale-net: counted by the frontier method: 1 sweep of links both ways, a frontier of at most ", 0), 0)
      << run.err;
  run = KorvaleNet({"paths", grid, "1", "25", "--count", "--estimate"});  // exact where a count finishes
  EXPECT_EQ(run.out, "8512 paths\n");

  run = KorvaleNet({"paths", grid, "1", "25", "--estimate", "--samples", "2000", "--seed", "3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("about ", 0), 0) << run.out;
  EXPECT_NE(run.out.find(" paths (95 % interval "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - std::string(", 2000 probes)\n").size()), ", 2000 probes)\n") << run.out;
  EXPECT_EQ(KorvaleNet({"paths", grid, "1", "25", "--estimate", "--samples=2000", "--seed=3"}).out, run.out);
  run = KorvaleNet({"paths", grid, "1", "25", "--estimate", "--samples", "2000", "--format", "json"});
  const nlohmann::json estimate = nlohmann::json::parse(run.out);
  EXPECT_LE(estimate.at("low").get<double>(), 8512);
  EXPECT_GE(estimate.at("high").get<double>(), 8512);
  EXPECT_EQ(estimate.at("probes"), 2000);
  run = KorvaleNet({"paths", grid, "1", "25", "--estimate", "--format", "tsv", "--samples", "2000"});
  EXPECT_EQ(run.out.rfind("estimate\tlow\thigh\tprobes\n", 0), 0) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\t'), 6) << run.out;

  // Every node linked to every other: no exact count can finish, so the estimate answers.
  run = KorvaleNet({"paths", every, "1", "50", "--count", "--estimate", "--samples", "1000", "--verbose"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("about ", 0), 0) << run.out;
  EXPECT_NE(run.out.find("E+61 paths (95 % interval "), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("korvale-net: not counted exactly: the frontier method would need a frontier of 49 nodes"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("korvale-net: estimated from 1000 probes"), std::string::npos) << run.err;
}

TEST_F(KorvaleNetTest, RefusesBadInputWithStatusTwo) {
  const std::string file = Save(Diamond());
  std::ofstream(dir_ / "TEXT") << "not a network\r\n";
  // Names that lead to what no network file is, or to more than one can hold.
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir_ / "SOCKET").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink("/dev/zero", dir_ / "ZERO");
  std::ofstream(dir_ / "HUGE").close();
  fs::resize_file(dir_ / "HUGE", std::uintmax_t{1} << 30);
  struct Case {
    std::vector<std::string> args;
    std::string error;  // words the message holds
  };
  const std::vector<Case> cases = {
      {{}, "Usage: korvale-net"},
      {{"paths", (dir_ / "NONE").string(), "1", "4"}, "NONE: No such file or directory"},
      {{"paths", dir_.string(), "1", "4"}, "Is a directory"},
      {{"paths", (dir_ / "TEXT").string(), "1", "4"}, "not a network file: line 2"},
      {{"paths", file, "0", "4"}, "FROM must be a node number from 1 to 50, not '0'"},
      {{"paths", file, "1", "51"}, "TO must be a node number from 1 to 50, not '51'"},
      {{"paths", file, "1", "3.5"}, "TO must be a node number"},
      {{"paths", file, "x", "4"}, "FROM must be a node number"},
      {{"paths", file, "1", "1"}, "FROM and TO are the same node"},
      {{"paths", file, "1", "9"}, "node 9 is not in use in " + file},
      {{"paths", file, "1"}, "paths needs FILE FROM TO"},
      {{"paths", file, "1", "4", "--limit", "-1"}, "--limit must be a whole number of paths, not '-1'"},
      {{"paths", file, "1", "4", "--limit", "99999999999999999999"}, "--limit must be a whole number"},
      {{"paths", file, "1", "4", "--limit"}, "--limit needs a value"},
      {{"paths", file, "1", "4", "--count=3"}, "--count takes no value"},
      {{"paths", file, "1", "4", "--fast"}, "unknown option --fast"},
      {{"paths", file, "1", "4", "--strongest=0"}, "--strongest must be a whole number of paths from 1, not '0'"},
      {{"paths", file, "1", "4", "--weakest", "x"}, "--weakest must be a whole number of paths from 1, not 'x'"},
      {{"paths", file, "1", "4", "--strongest", "--weakest"}, "--strongest and --weakest exclude each other"},
      {{"paths", file, "1", "4", "--strongest", "--count"}, "--count goes with neither --strongest nor --weakest"},
      {{"paths", file, "1", "4", "--weakest=2", "--limit=1"}, "--limit goes with neither --strongest nor --weakest"},
      {{"paths", file, "1", "4", "--samples", "100"}, "--samples goes only with --estimate"},
      {{"paths", file, "1", "4", "--count", "--seed", "1"}, "--seed goes only with --estimate"},
      {{"paths", file, "1", "4", "--estimate", "--samples", "1"}, "--samples must be a whole number of probes from 2, not '1'"},
      {{"paths", file, "1", "4", "--estimate", "--seed", "x"}, "--seed must be a whole number, not 'x'"},
      {{"paths", file, "1", "4", "--estimate", "--weakest"}, "--estimate goes with neither --strongest nor --weakest"},
      {{"paths", file, "1", "4", "--estimate", "--limit", "3"}, "--estimate goes with no --limit"},
      {{"paths", file, "1", "4", "--verbose"}, "--verbose goes only with --count or --estimate"},
      {{"route", file, "1", "4"}, "unknown command 'route'"},
      {{"dot"}, "dot needs FILE"},
      {{"dot", (dir_ / "NONE").string()}, "NONE: No such file or directory"},
      {{"dot", (dir_ / "TEXT").string()}, "not a network file: line 2"},
      {{"check", file, file}, "too many operands: '" + file + "' (check takes FILE)"},
      {{"check", (dir_ / "NONE").string()}, "NONE: No such file or directory"},
      {{"check", file, "--fast"}, "unknown option --fast"},
      {{"check", (dir_ / "SOCKET").string()}, "SOCKET: not a regular file (a socket)"},
      {{"paths", (dir_ / "ZERO").string(), "1", "4"}, "ZERO: not a regular file (a device)"},
      {{"check", (dir_ / "HUGE").string()}, "line 1: the file goes on past 1048576 bytes"},
  };
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(run.status, 2) << joined;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << joined << "\n" << run.err;
    EXPECT_EQ(run.out, "") << joined;
  }
  ::close(socket);
}

TEST_F(KorvaleNetTest, HelpNamesEveryCommand) {
  ToolRun run = KorvaleNet({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: korvale-net COMMAND"), std::string::npos);
  EXPECT_NE(run.out.find("paths FILE FROM TO [--limit N] [--count]"), std::string::npos);
  EXPECT_NE(run.out.find("\n  dot FILE\n"), std::string::npos);
  EXPECT_NE(run.out.find("\n  check FILE\n"), std::string::npos);
  run = KorvaleNet({"paths", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: korvale-net paths FILE FROM TO"), std::string::npos);
}


// Node 1 links to 3 (slot 1) and 2 (slot 2) and carries quotes, a backslash and an entity in its
// description; 2 links back to 1; 3 is shut down and keeps its links to 1 and to 7, deleted since;
// 4 lost its only link, to 7 (status 0), and has a code page 437 letter; 5 has no links and a
// blank description; 6 is not in use.
Network PictureNetwork() {
  Network network;
  LinkInUse(network, 1, 1, 3, 0.5f);
  LinkInUse(network, 1, 2, 2, 1.5f);
  LinkInUse(network, 2, 1, 1, -0.25f);
  LinkInUse(network, 3, 2, 1, 2.0f);
  LinkInUse(network, 3, 4, 7, 1e7f);
  LinkInUse(network, 4, 1, 7, 3.0f);
  network.ShutDown(3);
  network.DeleteNodeTypedAs(7);
  network.Describe(1, R"(Eye "left" \N &lt; R&D)");
  network.Describe(4, "R\x82" "flex");
  network.PutInUse(5);
  network.Describe(6, "gone");
  network.LinkInSlot(6, 1, 2);  // a row left behind by a node not in use is no part of the picture
  return network;
}

TEST_F(KorvaleNetTest, DrawsTheNetworkAsDot) {
  const ToolRun run = KorvaleNet({"dot", Save(PictureNetwork())});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, R"dot(digraph network {
  graph [layout=dot];
  node [shape=box];
  1 [label="1: Eye \"left\" \\N &amp;lt; R&amp;D"];
  2 [label="2: node 2"];
  3 [label="3: node 3", tooltip="output shut down"];
  4 [label="4: Réflex\n(no links)", style=dotted, tooltip="link status 0"];
  5 [label="5"];
  7 [label="7 (not in use)", shape=plaintext];
  1 -> 3 [label=".5"];
  1 -> 2 [label="1.5"];
  2 -> 1 [label="-.25"];
  3 -> 1 [label="2", style=dashed];
  3 -> 7 [label="1E+07", style=dashed];
}
)dot");
}

// Whether a directory of the PATH holds an executable of the name.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const fs::path dir(std::string(dirs.substr(0, colon)));
    if (!dir.empty() && ::access((dir / name).c_str(), X_OK) == 0) return true;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return false;
}

TEST_F(KorvaleNetTest, GraphvizDrawsTheDotText) {
  if (!OnPath("dot")) GTEST_SKIP() << "Graphviz dot is not on the PATH";
  const ToolRun picture = KorvaleNet({"dot", Save(PictureNetwork())});
  ASSERT_EQ(picture.status, 0) << picture.err;
  std::ofstream(dir_ / "net.dot", std::ios::binary) << picture.out;
  const ToolRun run = Run({"dot", "-Tsvg", "-o", (dir_ / "net.svg").string(), (dir_ / "net.dot").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string svg = ReadWhole(dir_ / "net.svg");
  // The description drawn as it stands, in SVG's own escapes; no node name put in for \N.
  EXPECT_NE(svg.find(R"(>1: Eye &quot;left&quot; \N &amp;lt; R&amp;D<)"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">4: Réflex<"), std::string::npos);
  EXPECT_NE(svg.find(">(no links)<"), std::string::npos);
  EXPECT_NE(svg.find(">7 (not in use)<"), std::string::npos);
  EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
  EXPECT_EQ(svg.find(">6"), std::string::npos);
}

TEST_F(KorvaleNetTest, CheckCountsTheNodesOfASoundFile) {
  ToolRun run = KorvaleNet({"check", Save(PictureNetwork(), "NET1")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, (dir_ / "NET1").string() + ": a network of 5 nodes\n");
  EXPECT_EQ(run.err, "");

  Network one;
  one.PutInUse(50);
  run = KorvaleNet({"check", Save(one, "ONE")});
  EXPECT_EQ(run.out, (dir_ / "ONE").string() + ": a network of 1 node\n");
  run = KorvaleNet({"check", Save(Network(), "EMPTY")});
  EXPECT_EQ(run.out, (dir_ / "EMPTY").string() + ": a network of 0 nodes\n");
  EXPECT_EQ(run.status, 0);
}

TEST_F(KorvaleNetTest, CheckNamesTheFirstFaultByLine) {
  const std::string sound = NetworkFileBytes(Diamond());
  // The file's lines (CR LF each), the last one the end-of-file byte.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < sound.size();) {
    const std::size_t end = sound.find('\n', at);
    lines.push_back(sound.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
    at = end == std::string::npos ? sound.size() : end + 1;
  }
  ASSERT_EQ(lines.size(), 571u);
  struct Case {
    int line;             // the line replaced (1-based), or the first line cut off with cut
    std::string text;     // its new text, CR LF added
    bool cut;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {101, "", true, "the file ends before this line"},
      {51, "1,0,0,0,0", false, "10 items expected, 5 found"},
      {51, "1,0,51,0,0,0,0,0,0,0", false, "item 3 is target 51, outside 0 to 50"},
      {52, "0,0,0,0,x,0,0,0,0,0", false, "item 5 is not a number"},
      {53, "0,0,0,0,0,0,0,0,0,1E+39", false, "item 10 is beyond single precision"},
      {60, "0,0,,0,0,0,0,0,0,0", false, "item 3 is empty"},
      {561, "1,2,3,4,9", false, "item 5 (node 5) is 9, not 0 or 5"},
      {570, "40000,0,0,0,0", false, "item 1 is outside -32768 to 32767"},
  };
  for (const Case& c : cases) {
    std::string bytes;
    for (int i = 1; i <= static_cast<int>(lines.size()); ++i) {
      if (i == c.line && c.cut) break;
      bytes += i == c.line ? c.text + "\r\n" : lines[static_cast<std::size_t>(i - 1)];
    }
    const std::string file = (dir_ / "FAULTY").string();
    std::ofstream(file, std::ios::binary) << bytes;
    const ToolRun run = KorvaleNet({"check", file});
    EXPECT_EQ(run.status, 2) << c.reason;
    EXPECT_EQ(run.err, file + ": line " + std::to_string(c.line) + ": " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace korvale::testing
