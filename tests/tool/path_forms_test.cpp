// Paths in the three forms of korvale-net, and the block output under them.
#include "tool/path_forms.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "network/network_store.h"
#include "network/path_enumerator.h"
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
std::string Listed(const NetworkStore& store, int from, int to, PathForm form, std::uint64_t first = 1) {
  ScratchOutput scratch;
  BlockOutput out(scratch.fd());
  PathWriter writer(form, out);
  writer.Begin();
  PathEnumerator paths(store, from, to);
  for (std::uint64_t number = first; number - first < MOST_PATHS && paths.Next(); ++number)
    writer.Write(number, paths.PathList(), paths.PathSum());
  writer.Flush();
  return scratch.Text();
}

// The same, each line put together plainly.
std::string PlainlyListed(const NetworkStore& store, int from, int to, PathForm form, std::uint64_t first = 1) {
  std::string text = form == PathForm::Tsv ? "number\tnodes\tlinks\tsum\n" : "";
  PathEnumerator paths(store, from, to);
  for (std::uint64_t number = first; number - first < MOST_PATHS && paths.Next(); ++number) {
    std::string nodes;
    for (const std::int16_t node : paths.PathList())
      nodes += (nodes.empty() ? "" : form == PathForm::Json ? "," : " ") + std::to_string(node);
    char sum[32];
    const std::string shortest(sum, std::to_chars(sum, sum + sizeof sum, paths.PathSum()).ptr);
    const std::string links = std::to_string(paths.Links());
    switch (form) {
      case PathForm::Text: text += nodes + "  links=" + links + "  sum=" + BareNumberText(paths.PathSum()) + "\n"; break;
      case PathForm::Tsv: text += std::to_string(number) + "\t" + nodes + "\t" + links + "\t" + shortest + "\n"; break;
      case PathForm::Json:
        text += "{\"number\":" + std::to_string(number) + ",\"nodes\":[" + nodes + "],\"links\":" + links +
                ",\"sum\":" + shortest + "}\n";
        break;
    }
  }
  return text;
}

void Link(NetworkStore& store, int from, int slot, int to, float value) {
  for (int n : {from, to})
    if (store.NodeTable[n] == 0) {
      store.NodeTable[n] = static_cast<std::int16_t>(n);
      store.LinkTable[n][0] = END_MARK;
    }
  store.LinkTable[from][0] = 1;
  store.LinkTable[from][slot] = static_cast<std::int16_t>(to);
  store.ValueTable[from][to] = value;
}

TEST(PathForms, ListTheDiamondInEachForm) {
  NetworkStore store;
  Link(store, 1, 1, 2, 1.5f);
  Link(store, 1, 2, 3, 0.25f);
  Link(store, 2, 1, 4, 2.0f);
  Link(store, 3, 1, 4, -1.0f);
  EXPECT_EQ(Listed(store, 1, 4, PathForm::Text), "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n");
  EXPECT_EQ(Listed(store, 1, 4, PathForm::Tsv), "number\tnodes\tlinks\tsum\n1\t1 3 4\t2\t-0.75\n2\t1 2 4\t2\t3.5\n");
  EXPECT_EQ(Listed(store, 1, 4, PathForm::Json),
            "{\"number\":1,\"nodes\":[1,3,4],\"links\":2,\"sum\":-0.75}\n"
            "{\"number\":2,\"nodes\":[1,2,4],\"links\":2,\"sum\":3.5}\n");
  EXPECT_EQ(Listed(store, 4, 1, PathForm::Json), "");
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
    NetworkStore store;
    const int nodes = 10 + round * 6;
    std::uniform_int_distribution<int> node(1, nodes), gap(0, 2);
    std::uniform_int_distribution<int> tenths(-30, 30);
    for (int n = 1; n <= nodes; ++n)
      for (int k = 0, slot = 1; k < 4; ++k, slot += 1 + gap(rng)) {  // holes between the slots
        const int target = node(rng);
        if (target != n) Link(store, n, slot, target, round % 2 == 0 ? static_cast<float>(tenths(rng)) / 10 : 0.5f);
      }
    const std::uint64_t first = round == 5 ? 99'999'990 : 1;
    for (const PathForm form : {PathForm::Text, PathForm::Tsv, PathForm::Json}) {
      const std::string listed = Listed(store, 1, nodes, form, first);
      ASSERT_EQ(listed, PlainlyListed(store, 1, nodes, form, first)) << "round " << round;
      if (round >= 2) {
        EXPECT_GT(std::count(listed.begin(), listed.end(), '\n'), 1000) << "the network should have many paths";
      }
    }
  }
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
