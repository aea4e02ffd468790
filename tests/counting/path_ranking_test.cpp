#include "counting/path_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/network_builder.h"
#include "support/path_reference.h"

namespace korvale::testing {
namespace {

constexpr std::size_t LISTING_LIMIT = 2000;  // pairs with more paths are not compared
constexpr std::size_t EVERY_PATH = SIZE_MAX;

// The best k of every path listed: sorted by sum, equal sums kept in the enumerator's order.
std::vector<ListedPath> ListedBest(std::vector<ListedPath> paths, std::size_t k, PathRanking ranking) {
  std::stable_sort(paths.begin(), paths.end(), [ranking](const ListedPath& a, const ListedPath& b) {
    return ranking == PathRanking::Strongest ? a.sum > b.sum : a.sum < b.sum;
  });
  if (paths.size() > k) paths.resize(k);
  return paths;
}

std::string Shown(const std::vector<ListedPath>& paths) {
  std::ostringstream text;
  for (const ListedPath& path : paths) {
    text << '#' << path.number << ':';
    for (const std::int16_t node : path.nodes) text << ' ' << node;
    text << " = " << path.sum << '\n';
  }
  return text.str();
}

std::vector<ListedPath> AsListed(const RankedPaths& ranked) {
  std::vector<ListedPath> paths;
  for (const RankedPath& path : ranked.paths) paths.push_back({path.nodes, path.sum, path.number.get_ui()});
  return paths;
}

// Compares the ranking with the listing; true when it came by components.
bool ExpectRankedAsListed(const Network& network, int from, int to, const std::vector<ListedPath>& listed,
                          std::size_t k, PathRanking ranking, const PathSearchLimits& limits = {}) {
  const RankedPaths ranked = RankPaths(network, from, to, k, ranking, limits);
  const std::vector<ListedPath> found = AsListed(ranked), expected = ListedBest(listed, k, ranking);
  if (found != expected)
    ADD_FAILURE() << from << " to " << to << ", best " << k
                  << (ranking == PathRanking::Strongest ? " strongest" : " weakest") << ":\n"
                  << Shown(found) << "instead of\n"
                  << Shown(expected);
  EXPECT_TRUE(ranked.complete);
  return !ranked.listed;
}

TEST(RankPaths, AgreesWithListingOnRandomNetworks) {
  int compared = 0, by_components = 0;
  ForRandomPairs(
      20250118,
      {LoopShape{7, 3, 0.4, 0.05}, LoopShape{12, 5, 0.25, 0.03}, LoopShape{24, 8, 0.1, 0.01},
       LoopShape{50, 6, 0.05, 0.002}, LoopShape{12, 1, 0.35, 0.0}, LoopShape{30, 1, 0.15, 0.0}},
      12, LISTING_LIMIT, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
        bool components = true;
        for (const std::size_t k : {std::size_t{1}, std::size_t{4}, listed.size() <= 200 ? EVERY_PATH : 40})
          for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest})
            components &= ExpectRankedAsListed(network, from, to, listed, k, ranking);
        ++compared;
        if (components) ++by_components;
        // Listing every path gives the same.
        if ((from + to) % 3 == 0)
          ExpectRankedAsListed(network, from, to, listed, 4, PathRanking::Strongest, {.component_work = 0, .watch = {}});
      });
  EXPECT_GT(compared, 1500);
  EXPECT_GT(by_components, compared * 2 / 3);
}

TEST(RankPaths, AgreesWithListingOnTheFixtures) {
  ForFixturePairs([](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
    for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest})
      ExpectRankedAsListed(network, from, to, listed, 3, ranking);
  });
}

// 1 links to 2 (slot 1) and 3 (slot 2), both link to 4 and 4 to 5; the path finder shows
// 1 3 4 5 first.
Network TwoWays(float to_2, float to_3, float on_from_4) {
  Network network;
  LinkNodes(network, 1, 1, 2, to_2);
  LinkNodes(network, 1, 2, 3, to_3);
  LinkNodes(network, 2, 1, 4, 0.0f);
  LinkNodes(network, 3, 1, 4, 0.0f);
  LinkNodes(network, 4, 1, 5, on_from_4);
  return network;
}

TEST(RankPaths, EqualSumsStandInThePathFindersOrder) {
  const std::vector<std::int16_t> via_2{1, 2, 4, 5}, via_3{1, 3, 4, 5};
  struct Case {
    std::string name;
    Network network;
    PathRanking ranking;
    std::vector<ListedPath> best;
  };
  const Case cases[] = {
      {"equal values", TwoWays(1, 1, 1), PathRanking::Strongest, {{via_3, 2, 1}, {via_2, 2, 2}}},
      {"equal values, weakest", TwoWays(1, 1, 1), PathRanking::Weakest, {{via_3, 2, 1}, {via_2, 2, 2}}},
      {"different values", TwoWays(1, 2, 1), PathRanking::Strongest, {{via_3, 3, 1}, {via_2, 2, 2}}},
      {"different values, weakest", TwoWays(1, 2, 1), PathRanking::Weakest, {{via_2, 2, 2}, {via_3, 3, 1}}},
      // Through 2 the sum is ahead at node 4, but adding 1E+08 rounds both to the same single: the
      // path through 3 is first, being shown first.
      {"met by rounding", TwoWays(1.0000001f, 1, 1e8f), PathRanking::Strongest, {{via_3, 1e8f, 1}, {via_2, 1e8f, 2}}},
      {"met by rounding, weakest", TwoWays(1, 1.0000001f, -1e8f), PathRanking::Weakest,
       {{via_3, -1e8f, 1}, {via_2, -1e8f, 2}}},
      // Both sums stay at the largest single.
      {"overflowing", TwoWays(FLT_MAX, 3e38f, FLT_MAX), PathRanking::Strongest, {{via_3, FLT_MAX, 1}, {via_2, FLT_MAX, 2}}},
      // A value that is no number takes any lead away: both sums become 0.
      {"no number", TwoWays(1, 0.5f, std::numeric_limits<float>::quiet_NaN()), PathRanking::Strongest,
       {{via_3, 0, 1}, {via_2, 0, 2}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t k : {std::size_t{1}, std::size_t{2}}) {
      const RankedPaths ranked = RankPaths(c.network, 1, 5, k, c.ranking);
      EXPECT_EQ(Shown(AsListed(ranked)), Shown({c.best.begin(), c.best.begin() + static_cast<std::ptrdiff_t>(k)}))
          << c.name << ", best " << k;
      EXPECT_FALSE(ranked.listed) << c.name;
    }
  }
}

// Each node links to every higher-numbered node in ascending slots, each link of value 1: the
// longer the path the stronger, and the path finder shows 1 50 first and 1 2 3 ... 50 last.
TEST(RankPaths, RanksThePathsOfTheNetworkOfEveryHigherNode) {
  Network network;
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) LinkNodes(network, n, m - n, m, 1.0f);
  auto without = [](std::initializer_list<int> left_out) {
    std::vector<std::int16_t> nodes;
    for (int n = 1; n <= NODE_LIMIT; ++n)
      if (std::find(left_out.begin(), left_out.end(), n) == left_out.end()) nodes.push_back(static_cast<std::int16_t>(n));
    return nodes;
  };
  mpz_class every = 1, half = 1, quarter = 1;
  every <<= 48;
  half <<= 47;
  quarter <<= 46;

  const RankedPaths strongest = RankPaths(network, 1, 50, 3, PathRanking::Strongest);
  ASSERT_EQ(strongest.paths.size(), 3u);
  EXPECT_FALSE(strongest.listed);
  // The one path through every node; then of those that leave one node out, the path finder shows
  // the one without 2 first, then the one without 3.
  const std::vector<std::vector<std::int16_t>> nodes{without({}), without({2}), without({3})};
  const std::vector<float> sums{49, 48, 48};
  const std::vector<mpz_class> numbers{every, half, half + quarter};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strongest.paths[i].nodes, nodes[i]) << i;
    EXPECT_EQ(strongest.paths[i].sum, sums[i]) << i;
    EXPECT_EQ(strongest.paths[i].number, numbers[i]) << i;
  }

  const RankedPaths weakest = RankPaths(network, 1, 50, 2, PathRanking::Weakest);
  ASSERT_EQ(weakest.paths.size(), 2u);
  EXPECT_EQ(weakest.paths[0].nodes, (std::vector<std::int16_t>{1, 50}));
  EXPECT_EQ(weakest.paths[0].number, 1);
  // Of the paths of two links, the path finder shows 1 49 50 first, right after 1 50.
  EXPECT_EQ(weakest.paths[1].nodes, (std::vector<std::int16_t>{1, 49, 50}));
  EXPECT_EQ(weakest.paths[1].number, 2);
}

TEST(RankPaths, AWatchStoppingTheListingLeavesTheBestSoFar) {
  // 1 links to 2 to 9, which all link to each other and to 50: one component, 109,600 paths.
  Network network;
  for (int n = 2; n <= 9; ++n) {
    LinkNodes(network, 1, n - 1, n, static_cast<float>(n));
    for (int m = 2, slot = 1; m <= 9; ++m)
      if (m != n) LinkNodes(network, n, slot++, m, 1.0f);
    LinkNodes(network, n, 9, 50, 0.0f);
  }
  const auto listed = EveryPath(network, 1, 50, SIZE_MAX);
  const std::vector<ListedPath> first(listed->begin(), listed->begin() + LISTING_WATCH_PATHS);
  const RankedPaths ranked =
      RankPaths(network, 1, 50, 3, PathRanking::Strongest, {.component_work = COMPONENT_WORK, .watch = [](std::uint64_t) {
                  return false;
                }});
  EXPECT_TRUE(ranked.listed);
  EXPECT_FALSE(ranked.complete);
  EXPECT_EQ(Shown(AsListed(ranked)), Shown(ListedBest(first, 3, PathRanking::Strongest)));
}

TEST(RankPaths, GivesWhatThereIs) {
  Network network = TwoWays(1, 2, 3);
  EXPECT_EQ(RankPaths(network, 1, 5, 10, PathRanking::Strongest).paths.size(), 2u);
  EXPECT_TRUE(RankPaths(network, 1, 5, 0, PathRanking::Strongest).paths.empty());
  EXPECT_TRUE(RankPaths(network, 5, 1, 1, PathRanking::Strongest).paths.empty());
  EXPECT_TRUE(RankPaths(network, 1, 1, 1, PathRanking::Strongest).paths.empty());
}

}  // namespace
}  // namespace korvale::testing
