#include "counting/parallel_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "counting/path_count.h"
#include "counting/path_ranking.h"
#include "support/network_builder.h"
#include "support/path_reference.h"

namespace korvale::testing {
namespace {

constexpr std::size_t LISTING_LIMIT = 3000;  // pairs with more paths are not compared

const std::initializer_list<LoopShape> SHAPES = {LoopShape{7, 3, 0.4, 0.05}, LoopShape{12, 5, 0.25, 0.03},
                                                 LoopShape{12, 12, 0.0, 0.0}, LoopShape{24, 8, 0.1, 0.02},
                                                 LoopShape{50, 6, 0.05, 0.004}};

// Limits that list every path (no budget for the components) on jobs threads, split at once or
// after some paths (whenever they are listed, LISTING_WATCH_PATHS and more) into about `tasks`
// beginnings.
PathSearchLimits Split(int jobs, std::uint64_t after, std::size_t tasks) {
  return {.component_work = 0,
          .watch = {},
          .jobs = jobs,
          .split_after = after,
          .split_time = std::chrono::milliseconds(0),
          .split_tasks = tasks};
}

std::vector<ListedPath> PathsOfTasks(const Network& network, int from, int to, const PathSplit& split) {
  PathEnumerator paths(network, from, to);
  std::vector<ListedPath> found;
  for (std::size_t task = 0; task < split.size(); ++task) {
    EXPECT_EQ(split[task].front(), from);
    paths.StartFrom(split[task]);
    while (paths.Next()) found.push_back({{paths.PathList().begin(), paths.PathList().end()}, paths.PathSum(), found.size() + 1});
  }
  return found;
}

// The tasks of a split, one after the other, list exactly the whole search, however many they
// are; and the rest of a search that an enumerator has begun, split, lists what it would have.
TEST(PathSplit, TheTasksInOrderListTheWholeSearchOrItsRest) {
  int compared = 0;
  ForRandomPairs(20250302, SHAPES, 12, LISTING_LIMIT, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
    for (const std::size_t wanted : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{100}, SPLIT_TASKS}) {
      ASSERT_EQ(PathsOfTasks(network, from, to, PathSplit(network, from, to, wanted)), listed)
          << from << " to " << to << ", " << wanted << " tasks";
      for (const std::uint64_t done : {std::uint64_t{1}, listed.size() / 2, listed.size() - 1, listed.size()}) {
        if (done == 0) continue;
        PathEnumerator begun(network, from, to);
        for (std::uint64_t path = 0; path < done; ++path) ASSERT_TRUE(begun.Next());
        const PathSplit rest = SplitAfter(network, from, to, begun, done, wanted);
        EXPECT_FALSE(begun.Next()) << "the rest is given away";
        std::vector<ListedPath> expected(listed.begin() + static_cast<std::ptrdiff_t>(done), listed.end());
        for (ListedPath& path : expected) path.number -= done;
        ASSERT_EQ(PathsOfTasks(network, from, to, rest), expected) << from << " to " << to << ", after " << done << ", "
                                                                  << wanted << " tasks";
      }
    }
    ++compared;
  });
  EXPECT_GT(compared, 300);
}

TEST(PathSplit, SplitsWhereThePathsLeadOn) {
  // 1 links to 2 to 9, which all link to each other and to 50: 8 beginnings of one link, 56 of two.
  Network network;
  for (int n = 2; n <= 9; ++n) {
    LinkNodes(network, 1, n - 1, n, 1.0f);
    for (int m = 2, slot = 1; m <= 9; ++m)
      if (m != n) LinkNodes(network, n, slot++, m, 1.0f);
    LinkNodes(network, n, 9, 50, 0.0f);
  }
  EXPECT_EQ(PathSplit(network, 1, 50, 8).size(), 8u);
  const PathSplit two(network, 1, 50, 9);
  ASSERT_EQ(two.size(), 8u * 8u);  // each of 9 to 2 ... then 50, and the 7 others
  EXPECT_EQ(std::vector<std::int16_t>(two[0].begin(), two[0].end()), (std::vector<std::int16_t>{1, 9, 50}));
  EXPECT_EQ(std::vector<std::int16_t>(two[1].begin(), two[1].end()), (std::vector<std::int16_t>{1, 9, 8}));
  EXPECT_EQ(PathSplit(network, 1, 1, 8).size(), 0u);
  EXPECT_EQ(PathSplit(network, 50, 1, 8).size(), 0u);  // 50 links nowhere
  EXPECT_EQ(PathSplit(network, 1, 51, 8).size(), 0u);
}

std::string Shown(const RankedPaths& ranked) {
  std::ostringstream text;
  for (const RankedPath& path : ranked.paths) {
    text << '#' << path.number << ':';
    for (const std::int16_t node : path.nodes) text << ' ' << node;
    text << " = " << path.sum << '\n';
  }
  text << "of " << ranked.paths_found << (ranked.complete ? "" : ", stopped") << '\n';
  return text.str();
}

// The best k of every path listed: sorted by sum, equal sums kept in the enumerator's order.
RankedPaths ListedBest(std::vector<ListedPath> paths, std::size_t k, PathRanking ranking) {
  RankedPaths best;
  best.paths_found = paths.size();
  std::stable_sort(paths.begin(), paths.end(), [ranking](const ListedPath& a, const ListedPath& b) {
    return ranking == PathRanking::Strongest ? a.sum > b.sum : a.sum < b.sum;
  });
  for (std::size_t i = 0; i < k && i < paths.size(); ++i)
    best.paths.push_back(RankedPath{paths[i].nodes, paths[i].sum, mpz_class(static_cast<unsigned long>(paths[i].number))});
  return best;
}

// Counted and ranked on many threads, split at once or after a few paths into few or many tasks,
// the results are those of the listing to the bit: counts, paths, sums, ties and path numbers.
TEST(ParallelSearch, CountsAndRanksAsTheListingDoes) {
  int compared = 0;
  ForRandomPairs(20250303, SHAPES, 10, LISTING_LIMIT, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
    const PathSearchLimits splits[] = {Split(4, 0, 1), Split(2, 3, 16), Split(4, 0, SPLIT_TASKS), Split(3, 0, 5), Split(2, 100000, 5)};
    // Each pair one way, or two for the larger.
    for (std::size_t way = 0; way < (listed.size() > 200 ? 2u : 1u); ++way) {
      const PathSearchLimits& many = splits[(static_cast<std::size_t>(compared) + way * 2) % std::size(splits)];
      const PathCount count = CountByListingInParallel(network, from, to, many);
      ASSERT_EQ(count.paths, listed.size()) << from << " to " << to;
      EXPECT_TRUE(count.complete);
      for (const std::size_t k : {std::size_t{1}, std::size_t{3}, std::size_t{40}, SIZE_MAX})
        for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest}) {
          ASSERT_EQ(Shown(RankByListingInParallel(network, from, to, k, ranking, many)), Shown(ListedBest(listed, k, ranking)))
              << from << " to " << to << ", best " << k << ", " << many.jobs << " jobs, " << many.split_tasks << " tasks";
        }
    }
    ++compared;
  });
  EXPECT_GT(compared, 300);
}

// 1 links to 2 to 13, which all link to each other and to 50: billions of paths, never listed to
// their end here.
Network Clique13() {
  Network network;
  for (int n = 2; n <= 13; ++n) {
    LinkNodes(network, 1, n - 1, n, 1.0f);
    for (int m = 2, slot = 1; m <= 13; ++m)
      if (m != n) LinkNodes(network, n, slot++, m, 1.0f);
    LinkNodes(network, n, 13, 50, 0.0f);
  }
  return network;
}

// Where the tasks are few, running ones give away their last parts to the threads that wait: the
// count stays exact, here on cliques of 8 to 10 nodes and on dense random networks.
TEST(ParallelSearch, PartsGivenAwayAreCountedOnce) {
  for (const int size : {8, 9, 10}) {
    Network network;
    for (int n = 2; n <= size + 1; ++n) {
      LinkNodes(network, 1, n - 1, n, 1.0f);
      for (int m = 2, slot = 1; m <= size + 1; ++m)
        if (m != n) LinkNodes(network, n, slot++, m, 1.0f);
      LinkNodes(network, n, size + 1, 50, 0.0f);
    }
    std::uint64_t listed = 0;
    for (PathEnumerator paths(network, 1, 50); paths.Next();) ++listed;
    for (const std::size_t tasks : {std::size_t{1}, std::size_t{3}, std::size_t{100}})
      for (const std::uint64_t after : {std::uint64_t{0}, LISTING_WATCH_PATHS})
        EXPECT_EQ(CountByListingInParallel(network, 1, 50, Split(5, after, tasks)).paths, listed)
            << size << " nodes, " << tasks << " tasks, split after " << after;
  }
  std::mt19937 rng(20250305);
  for (int net = 0; net < 6; ++net) {
    const Network network = RandomLoopNetwork(rng, LoopShape{14, 14, 0.0, 0.0});
    for (int to = 2; to <= 14; to += 4) {
      std::uint64_t listed = 0;
      for (PathEnumerator paths(network, 1, to); paths.Next();) ++listed;
      EXPECT_EQ(CountByListingInParallel(network, 1, to, Split(4, 0, 2)).paths, listed) << "network " << net << ", to " << to;
    }
  }
}

// While the search runs on one thread the watch is told as with one job, and stops it there alike;
// once it runs on many, the watch is told counts that only grow, and stops every thread.
TEST(ParallelSearch, TheWatchSeesTheSearchAndStopsIt) {
  const Network network = Clique13();
  const auto stop_at_first = [](std::uint64_t) { return false; };
  const PathCount alone = CountPaths(network, 1, 50, {.component_work = 0, .watch = stop_at_first, .jobs = 1});
  const PathCount first = CountPaths(network, 1, 50, {.component_work = 0, .watch = stop_at_first, .jobs = 4});
  EXPECT_EQ(first.paths, alone.paths);
  EXPECT_EQ(first.paths, LISTING_WATCH_PATHS);
  EXPECT_FALSE(first.complete);

  std::vector<std::uint64_t> told;
  const PathCount stopped = CountPaths(network, 1, 50,
                                       {.component_work = 0,
                                        .watch =
                                            [&told](std::uint64_t found) {
                                              told.push_back(found);
                                              return told.size() < 3;
                                            },
                                        .jobs = 4,
                                        .split_after = 0});
  EXPECT_FALSE(stopped.complete);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_GE(stopped.paths, told.back());

  const RankedPaths ranked = RankPaths(network, 1, 50, 2, PathRanking::Strongest,
                                       {.component_work = 0, .watch = stop_at_first, .jobs = 4, .split_after = 0});
  EXPECT_FALSE(ranked.complete);
  EXPECT_EQ(ranked.paths.size(), 2u);
}

TEST(Workers, RunEveryWorkerAndHandOnTheFirstFailure) {
  std::atomic<int> ran{0};
  Workers workers(5, [&ran](int worker) {
    ran += 1 << (4 * worker);
    if (worker == 3) throw std::runtime_error("worker 3");
  });
  EXPECT_THROW(workers.Join(), std::runtime_error);
  EXPECT_EQ(ran.load(), 0x11111);
  EXPECT_GE(AvailableCores(), 1);
}

}  // namespace
}  // namespace korvale::testing
