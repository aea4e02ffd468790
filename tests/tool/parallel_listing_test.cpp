// The rest of a listing on many threads, against the listing on one.
#include "tool/parallel_listing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "network/path_enumerator.h"
#include "support/network_builder.h"
#include "support/path_reference.h"
#include "tool/block_output.h"
#include "tool/path_forms.h"

namespace korvale::testing {
namespace {

// A file in memory that a BlockOutput writes to, read back whole.
class MemoryOutput {
 public:
  MemoryOutput() : fd_(::memfd_create("korvale-listing", MFD_CLOEXEC)) {}
  ~MemoryOutput() { ::close(fd_); }
  int fd() const { return fd_; }
  std::string Text() const {
    std::string text(static_cast<std::size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    if (!text.empty() && ::pread(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) text.clear();
    return text;
  }

 private:
  int fd_;
};

// The paths after the first `done`, up to `limit` in all, as one thread lists them; and whether
// the limit left one unlisted.
std::pair<std::string, bool> ListedAlone(const Network& network, int from, int to, PathForm form, std::uint64_t done,
                                         std::uint64_t limit) {
  MemoryOutput memory;
  bool cut_short = false;
  {
    BlockOutput out(memory.fd());
    PathWriter writer(form, out);
    PathEnumerator paths(network, from, to);
    std::uint64_t found = 0;
    while (found < done && paths.Next()) ++found;
    while (found < limit && paths.Next()) writer.Write(++found, paths.PathList(), paths.PathSum());
    cut_short = found == limit && paths.Next();
    writer.Flush();
    out.Flush();
  }
  return {memory.Text(), cut_short};
}

std::pair<std::string, bool> ListedInParallel(const Network& network, int from, int to, PathForm form, std::uint64_t done,
                                              const ParallelListing& how, std::uint64_t& found) {
  MemoryOutput memory;
  bool cut_short = false;
  {
    BlockOutput out(memory.fd());
    PathEnumerator begun(network, from, to);
    for (found = 0; found < done && begun.Next();) ++found;
    cut_short = ListRestInParallel(network, from, to, form, how, begun, out, found);
    out.Flush();
  }
  return {memory.Text(), cut_short};
}

// Byte for byte the listing of one thread, in every form, resumed after any number of paths,
// split into one task, a few or many, with and without a limit, on random networks with loops,
// holes, repeated targets and shut-down nodes.
TEST(ParallelListing, WritesTheBytesOfOneThread) {
  int compared = 0;
  const PathForm forms[] = {PathForm::Text, PathForm::Tsv, PathForm::Json};
  ForRandomPairs(20250306,
                 {LoopShape{12, 5, 0.25, 0.03}, LoopShape{12, 12, 0.0, 0.0}, LoopShape{24, 8, 0.1, 0.02},
                  LoopShape{50, 6, 0.05, 0.004}},
                 4, 3000, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
                   const std::uint64_t n = listed.size();
                   const PathForm form = forms[compared % 3];
                   for (const std::uint64_t done : {std::uint64_t{0}, std::uint64_t{1}, n / 2, n}) {
                     for (const std::size_t tasks : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
                       for (const std::uint64_t limit : {UINT64_MAX, done + n / 3, n}) {
                         if (limit < done) continue;
                         const ParallelListing how{.jobs = 1 + compared % 4, .limit = limit, .split_tasks = tasks};
                         std::uint64_t found = 0;
                         const auto [lines, cut_short] = ListedInParallel(network, from, to, form, done, how, found);
                         const auto [expected, expected_cut_short] = ListedAlone(network, from, to, form, done, limit);
                         ASSERT_EQ(lines, expected) << from << " to " << to << ", after " << done << ", " << tasks
                                                    << " tasks, " << how.jobs << " jobs, limit " << limit;
                         EXPECT_EQ(cut_short, expected_cut_short);
                         EXPECT_EQ(found, std::min(n, limit));
                       }
                     }
                   }
                   ++compared;
                 });
  EXPECT_GT(compared, 100);
}

// Many paths, numbered across digit boundaries: a clique of 9 nodes and the layers of the benchmarks,
// resumed where one thread leaves a listing, with many tasks given away.
TEST(ParallelListing, WritesLongListingsAsOneThreadDoes) {
  Network clique;
  for (int n = 2; n <= 10; ++n) {
    LinkNodes(clique, 1, n - 1, n, 0.5f * static_cast<float>(n));
    for (int m = 2, slot = 1; m <= 10; ++m)
      if (m != n) LinkNodes(clique, n, slot++, m, 0.25f);
    LinkNodes(clique, n, 10, 50, -1.0f);
  }
  for (const PathForm form : {PathForm::Text, PathForm::Tsv, PathForm::Json}) {
    for (const std::size_t tasks : {std::size_t{1}, std::size_t{16384}}) {
      const ParallelListing how{.jobs = 4, .limit = 900'000, .split_tasks = tasks};
      std::uint64_t found = 0;
      const auto [lines, cut_short] = ListedInParallel(clique, 1, 50, form, 65'536, how, found);
      const auto [expected, expected_cut_short] = ListedAlone(clique, 1, 50, form, 65'536, 900'000);
      ASSERT_TRUE(lines == expected) << "form " << static_cast<int>(form) << ", " << tasks << " tasks: " << lines.size()
                                     << " bytes instead of " << expected.size();
      EXPECT_TRUE(cut_short);
      EXPECT_EQ(found, 900'000u);
    }
  }
}

}  // namespace
}  // namespace korvale::testing
