// Paths in the three forms of korvale-net, and the block output under them.
#include "tool/path_forms.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "network/network.h"
#include "network/path_enumerator.h"
#include "support/network_builder.h"
#include "text/number_text.h"
#include "tool/block_output.h"

namespace korvale::testing {
namespace {

// A scratch file that a BlockOutput writes to, read back whole.
class ScratchOutput {
 public:
  ScratchOutput() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-paths-XXXXXX").string();
    fd_ = ::mkstemp(pattern.data());
    path_ = pattern;
  }
  ~ScratchOutput() {
    ::close(fd_);
    std::filesystem::remove(path_);
  }
  int fd() const { return fd_; }
  std::string Text() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

constexpr int MOST_PATHS = 20000;

// The paths from `from` to `to` (the first MOST_PATHS) as the writer lists them, the path numbers
// starting at first.
std::string Listed(const Network& network, int from, int to, PathForm form, std::uint64_t first = 1) {
  ScratchOutput scratch;
  BlockOutput out(scratch.fd());
  PathWriter writer(form, out);
  writer.Begin();
  PathEnumerator paths(network, from, to);
  for (std::uint64_t number = first; number - first < MOST_PATHS && paths.Next(); ++number)
    writer.Write(number, paths.PathList(), paths.PathSum());
  writer.Flush();
  return scratch.Text();
}

// One line put together plainly.
std::string PlainLine(PathForm form, std::uint64_t number, std::span<const std::int16_t> path, float sum) {
  std::string nodes;
  for (const std::int16_t node : path) nodes += (nodes.empty() ? "" : form == PathForm::Json ? "," : " ") + std::to_string(node);
  char digits[32];
  const std::string shortest(digits, std::to_chars(digits, digits + sizeof digits, sum).ptr);
  const std::string links = std::to_string(path.empty() ? 0 : path.size() - 1);
  switch (form) {
    case PathForm::Text: return nodes + "  links=" + links + "  sum=" + BareNumberText(sum) + "\n";
    case PathForm::Tsv: return std::to_string(number) + "\t" + nodes + "\t" + links + "\t" + shortest + "\n";
    case PathForm::Json:
      return "{\"number\":" + std::to_string(number) + ",\"nodes\":[" + nodes + "],\"links\":" + links + ",\"sum\":" + shortest +
             "}\n";
  }
  return "";
}

// The same listing, each line put together plainly.
std::string PlainlyListed(const Network& network, int from, int to, PathForm form, std::uint64_t first = 1) {
  std::string text = form == PathForm::Tsv ? "number\tnodes\tlinks\tsum\n" : "";
  PathEnumerator paths(network, from, to);
  for (std::uint64_t number = first; number - first < MOST_PATHS && paths.Next(); ++number)
    text += PlainLine(form, number, paths.PathList(), paths.PathSum());
  return text;
}

// "" when the two listings are the same, else their first line that differs in each; a short
// message where a whole listing of megabytes would take long to compare for the report.
std::string FirstDifference(const std::string& written, const std::string& plain) {
  if (written == plain) return "";
  const auto [at, _] = std::mismatch(written.begin(), written.end(), plain.begin(), plain.end());
  const auto line = [&](const std::string& text) {
    const std::size_t offset = static_cast<std::size_t>(at - written.begin());
    const std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    const std::size_t from = start == std::string::npos || offset == 0 ? 0 : start + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  return "written «" + line(written) + "», plain «" + line(plain) + "»";
}

TEST(PathForms, ListTheDiamondInEachForm) {
  Network network;
  LinkNodes(network, 1, 1, 2, 1.5f);
  LinkNodes(network, 1, 2, 3, 0.25f);
  LinkNodes(network, 2, 1, 4, 2.0f);
  LinkNodes(network, 3, 1, 4, -1.0f);
  EXPECT_EQ(Listed(network, 1, 4, PathForm::Text), "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n");
  EXPECT_EQ(Listed(network, 1, 4, PathForm::Tsv), "number\tnodes\tlinks\tsum\n1\t1 3 4\t2\t-0.75\n2\t1 2 4\t2\t3.5\n");
  EXPECT_EQ(Listed(network, 1, 4, PathForm::Json),
            "{\"number\":1,\"nodes\":[1,3,4],\"links\":2,\"sum\":-0.75}\n"
            "{\"number\":2,\"nodes\":[1,2,4],\"links\":2,\"sum\":3.5}\n");
  EXPECT_EQ(Listed(network, 4, 1, PathForm::Json), "");
}

// Paths out of the enumerator's order, with numbers past 64 bits, between paths in order.
TEST(PathForms, NumberedPathsCarryTheirNumberInEachForm) {
  const std::vector<std::int16_t> first{1, 3, 4}, second{1, 2, 4};
  const std::string big = "4722366482869645213696";  // 2^72
  struct Case {
    PathForm form;
    std::string expected;
  };
  for (const Case& c : {Case{PathForm::Text, "1 2 4  links=2  sum=3.5  number=" + big + "\n1 3 4  links=2  sum=-.75\n"
                                                 "1 3 4  links=2  sum=-.75  number=1\n"},
                        Case{PathForm::Tsv, "number\tnodes\tlinks\tsum\n" + big + "\t1 2 4\t2\t3.5\n7\t1 3 4\t2\t-0.75\n"
                                            "1\t1 3 4\t2\t-0.75\n"},
                        Case{PathForm::Json, "{\"number\":" + big + ",\"nodes\":[1,2,4],\"links\":2,\"sum\":3.5}\n"
                                             "{\"number\":7,\"nodes\":[1,3,4],\"links\":2,\"sum\":-0.75}\n"
                                             "{\"number\":1,\"nodes\":[1,3,4],\"links\":2,\"sum\":-0.75}\n"}}) {
    ScratchOutput scratch;
    BlockOutput out(scratch.fd());
    PathWriter writer(c.form, out);
    writer.Begin();
    writer.WriteNumbered(big, second, 3.5f);
    writer.Write(7, first, -0.75f);
    writer.WriteNumbered("1", first, -0.75f);
    writer.Flush();
    EXPECT_EQ(scratch.Text(), c.expected);
  }
}

// Kept prefixes, cached sums and counted-up numbers give what plain formatting gives: on random
// networks with long paths and short, through numbers that gain a digit (9, 99, 999 ...).
TEST(PathForms, ListAsPlainFormattingWould) {
  std::mt19937 rng(1414);
  for (int round = 0; round < 6; ++round) {
    Network network;
    const int nodes = 10 + round * 6;
    std::uniform_int_distribution<int> node(1, nodes), gap(0, 2);
    std::uniform_int_distribution<int> tenths(-30, 30);
    for (int n = 1; n <= nodes; ++n)
      for (int k = 0, slot = 1; k < 4; ++k, slot += 1 + gap(rng)) {  // holes between the slots
        const int target = node(rng);
        if (target != n) LinkNodes(network, n, slot, target, round % 2 == 0 ? static_cast<float>(tenths(rng)) / 10 : 0.5f);
      }
    const std::uint64_t first = round == 5 ? 99'999'990 : 1;
    for (const PathForm form : {PathForm::Text, PathForm::Tsv, PathForm::Json}) {
      const std::string listed = Listed(network, 1, nodes, form, first);
      ASSERT_EQ(FirstDifference(listed, PlainlyListed(network, 1, nodes, form, first)), "") << "round " << round;
      if (round >= 2) {
        EXPECT_GT(std::count(listed.begin(), listed.end(), '\n'), 1000) << "the network should have many paths";
      }
    }
  }
}

struct GivenPath {
  std::uint64_t number;
  std::vector<std::int16_t> nodes;
  float sum;
};

std::string PlainLines(PathForm form, const std::vector<GivenPath>& paths) {
  std::string text;
  for (const GivenPath& path : paths) text += PlainLine(form, path.number, path.nodes, path.sum);
  return text;
}

// The lines a writer without an output keeps for these paths, taken after every path at random
// (the writer goes on from its previous path and model across Take).
std::string TakenLines(PathForm form, const std::vector<GivenPath>& paths, unsigned seed) {
  std::mt19937 rng(seed);
  std::bernoulli_distribution take(0.01);
  PathWriter writer(form);
  std::string text;
  for (const GivenPath& path : paths) {
    writer.Write(path.number, path.nodes, path.sum);
    if (take(rng)) {
      text += writer.Lines();
      writer.Take();
    }
  }
  return text + std::string(writer.Lines());
}

// The same lines through a block output.
std::string OutputLines(PathForm form, const std::vector<GivenPath>& paths) {
  ScratchOutput scratch;
  BlockOutput out(scratch.fd());
  PathWriter writer(form, out);
  for (const GivenPath& path : paths) writer.Write(path.number, path.nodes, path.sum);
  writer.Flush();
  return scratch.Text();
}

// Runs of paths where writing a line from an earlier one could go wrong; every line must be what
// plain formatting makes of its path alone.
TEST(PathForms, LinesWrittenFromEarlierOnesAreWhole) {
  const float big = 12345678.0f;  // 1.234568E+07, 12345678
  const struct {
    const char* what;
    std::vector<GivenPath> paths;
  } cases[] = {
      {"a first path alone", {{1, {1, 2}, 0.5f}}},
      {"the node before the last changes, in as many digits and in more, and back",
       {{1, {1, 12, 3, 9}, 2}, {2, {1, 12, 4, 9}, 2}, {3, {1, 12, 9, 9}, 2}, {4, {1, 12, 10, 9}, 2}, {5, {1, 12, 47, 9}, 2},
        {6, {1, 12, 5, 9}, 2}, {7, {1, 12, 6, 9}, 2}}},
      {"a path shorter than the previous, then longer",
       {{1, {1, 12, 13, 14, 15, 50}, 1}, {2, {1, 12, 50}, 1}, {3, {1, 12, 13, 50}, 1}, {4, {1, 2, 3, 4, 5, 6, 7, 50}, 1},
        {5, {1, 50}, 1}, {6, {1, 49, 50}, 1}}},
      {"deeper changes between twins",
       {{1, {1, 2, 3, 4, 5}, 0}, {2, {1, 2, 3, 6, 5}, 0}, {3, {1, 2, 7, 8, 5}, 0}, {4, {1, 2, 7, 9, 5}, 0},
        {5, {1, 11, 7, 9, 5}, 0}, {6, {1, 11, 7, 10, 5}, 0}}},
      {"the From node or the last node changes",
       {{1, {1, 2, 3}, 0}, {2, {4, 2, 3}, 0}, {3, {4, 2, 33}, 0}, {4, {4, 5, 33}, 0}, {5, {4, 5, 3}, 0}}},
      {"sums whose text grows and shrinks, in the exponent forms too",
       {{1, {1, 2, 3, 9}, 0.5f}, {2, {1, 2, 4, 9}, 0.5f}, {3, {1, 2, 5, 9}, 1234567.0f}, {4, {1, 2, 6, 9}, big},
        {5, {1, 2, 7, 9}, -FLT_MAX}, {6, {1, 2, 8, 9}, -FLT_MAX}, {7, {1, 2, 9, 9}, 1.234e-5f}, {8, {1, 2, 10, 9}, 0},
        {9, {1, 2, 11, 9}, 1e7f}, {10, {1, 2, 12, 9}, -0.25f}, {11, {1, 2, 13, 9}, -0.25f}}},
      {"path numbers across digit boundaries",
       {{8, {1, 2, 3}, 1}, {9, {1, 4, 3}, 1}, {10, {1, 5, 3}, 1}, {11, {1, 6, 3}, 1}, {98, {1, 7, 3}, 1}, {99, {1, 8, 3}, 1},
        {100, {1, 9, 3}, 1}, {101, {1, 10, 3}, 1}, {1098, {1, 11, 3}, 1}, {1099, {1, 12, 3}, 1}, {1100, {1, 13, 3}, 1},
        {9999, {1, 14, 3}, 1}, {10000, {1, 15, 3}, 1}, {18446744073709551614u, {1, 16, 3}, 1},
        {18446744073709551615u, {1, 17, 3}, 1}}},
      {"path numbers out of order", {{5, {1, 2, 3}, 1}, {3, {1, 4, 3}, 1}, {1000, {1, 5, 3}, 1}, {1001, {1, 6, 3}, 1},
                                     {7, {1, 7, 3}, 1}, {199, {1, 8, 3}, 1}, {102, {1, 9, 3}, 1}}},
      {"a path of one node, and of none", {{1, {1, 2, 3}, 1}, {2, {5}, 1}, {3, {}, 0}, {4, {1, 2, 3}, 1}, {5, {1, 4, 3}, 1}}},
      {"the longest path and its twins",
       {{1, {}, 49}, {2, {}, 49}, {3, {}, 49}}},
  };
  for (const auto& c : cases) {
    std::vector<GivenPath> paths = c.paths;
    if (paths[0].nodes.empty() && paths.size() == 3) {  // the longest path: every node, in turn
      for (std::int16_t n = 1; n <= NODE_LIMIT; ++n) paths[0].nodes.push_back(n);
      paths[1].nodes = paths[0].nodes;
      std::swap(paths[1].nodes[NODE_LIMIT - 2], paths[1].nodes[NODE_LIMIT - 3]);
      paths[2].nodes = paths[0].nodes;
      paths[2].nodes[NODE_LIMIT - 2] = 9;
      paths[2].nodes[8] = 49;
    }
    for (const PathForm form : {PathForm::Text, PathForm::Tsv, PathForm::Json}) {
      const std::string plain = PlainLines(form, paths);
      EXPECT_EQ(OutputLines(form, paths), plain) << c.what;
      EXPECT_EQ(TakenLines(form, paths, 1), plain) << c.what;
    }
  }
}

// Long runs of paths changed as a search changes them, mostly in their last nodes, with a few
// sums and numbers that mostly count on: through many blocks of output, and taken in parts.
TEST(PathForms, RandomRunsListAsPlainFormattingWould) {
  std::mt19937 rng(2323);
  const float sums[] = {0.5f, -0.75f, 3.25f, 12345678.0f, 1e-8f, -FLT_MAX, 0.0f, 99.5f};
  std::uniform_int_distribution<int> node(1, NODE_LIMIT), action(0, 9), sum_index(0, 7), jump(0, 2000);
  std::vector<GivenPath> paths;
  GivenPath path{1, {1, 2, 50}, 0.5f};
  for (int i = 0; i < 30000; ++i) {
    paths.push_back(path);
    const int what = action(rng);
    const std::size_t count = path.nodes.size();
    if (what < 6 && count >= 3) {
      path.nodes[count - 2] = static_cast<std::int16_t>(node(rng));  // the node before the last
    } else if (what < 9) {  // back to some depth, then on to the last node
      std::uniform_int_distribution<std::size_t> depth(1, count - 1), grow(0, 6);
      path.nodes.resize(depth(rng));
      for (std::size_t k = grow(rng); k > 0 && path.nodes.size() < NODE_LIMIT - 1; --k)
        path.nodes.push_back(static_cast<std::int16_t>(node(rng)));
      path.nodes.push_back(50);
    } else {
      path.sum = sums[sum_index(rng)];
    }
    path.number = action(rng) == 0 ? static_cast<std::uint64_t>(jump(rng)) : path.number + 1;
  }
  for (const PathForm form : {PathForm::Text, PathForm::Tsv, PathForm::Json}) {
    const std::string plain = PlainLines(form, paths);
    ASSERT_GT(plain.size(), 10 * BlockOutput::BLOCK);
    EXPECT_EQ(FirstDifference(OutputLines(form, paths), plain), "");
    EXPECT_EQ(FirstDifference(TakenLines(form, paths, 7), plain), "");
  }
}

TEST(BlockOutput, WritesBytesStraightAfterWhatItGathered) {
  ScratchOutput scratch;
  BlockOutput out(scratch.fd());
  out.Append("gathered ");
  out.Write("straight ");
  out.Append("then gathered\n");
  out.Flush();
  EXPECT_EQ(scratch.Text(), "gathered straight then gathered\n");
}

TEST(BlockOutput, StopsAtTheFirstFailedWrite) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  BlockOutput out(full);
  out.Append("a line\n");
  try {
    out.Flush();
    ADD_FAILURE() << "the write should fail";
  } catch (const OutputFailure& failure) {
    EXPECT_STREQ(failure.what(), "cannot write the output: No space left on device");
  }
  ::close(full);
}

TEST(BlockOutput, WritesMoreThanABlockWhole) {
  ScratchOutput scratch;
  BlockOutput out(scratch.fd());
  std::string expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string line = std::to_string(i) + "\n";
    expected += line;
    out.Append(line);
  }
  expected += std::string(3 * BlockOutput::BLOCK + 7, 'x');
  out.Append(std::string(3 * BlockOutput::BLOCK + 7, 'x'));
  out.Flush();
  EXPECT_EQ(scratch.Text(), expected);
}

}  // namespace
}  // namespace korvale::testing
