#include "counting/path_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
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

// 1 links to 2, 3 and 4 (slots 1 to 3), which all link to 5, and 5 to 6: the path finder shows
// 1 4 5 6 first, then 1 3 5 6, then 1 2 5 6. With a loop, 5 also links to 7, which links back to 5
// and on to 6: 1 4 5 7 6 follows 1 4 5 6, and so on.
Network ThreeWays(float to_2, float to_3, float to_4, float on_from_5, bool with_loop) {
  Network network;
  LinkNodes(network, 1, 1, 2, to_2);
  LinkNodes(network, 1, 2, 3, to_3);
  LinkNodes(network, 1, 3, 4, to_4);
  for (const int way : {2, 3, 4}) LinkNodes(network, way, 1, 5, 0.0f);
  LinkNodes(network, 5, 1, 6, on_from_5);
  if (with_loop) {
    LinkNodes(network, 5, 2, 7, on_from_5);
    LinkNodes(network, 7, 1, 5, 0.0f);
    LinkNodes(network, 7, 2, 6, 0.0f);
  }
  return network;
}

// The first place where two rankings differ, sums told apart by their bits (so 0 from -0); empty
// where they are the same.
std::string FirstDifference(const std::vector<ListedPath>& found, const std::vector<ListedPath>& expected) {
  for (std::size_t i = 0; i < std::max(found.size(), expected.size()); ++i) {
    if (i < found.size() && i < expected.size() && found[i] == expected[i] &&
        std::bit_cast<std::uint32_t>(found[i].sum) == std::bit_cast<std::uint32_t>(expected[i].sum))
      continue;
    return "at " + std::to_string(i) + " of " + std::to_string(expected.size()) + ":\n" +
           (i < found.size() ? Shown({found[i]}) : "nothing\n") + "instead of\n" +
           (i < expected.size() ? Shown({expected[i]}) : "nothing\n");
  }
  return "";
}

// 1 links to 2 (slot 1) and 3 (slot 2), both link to 4, and 4 to 7 by a chain of three links
// through 5 and 6: the path finder shows 1 3 4 5 6 7 first.
Network TwoWaysAndAChain(float to_2, float to_3, float to_5, float to_6, float to_7) {
  Network network = TwoWays(to_2, to_3, to_5);
  LinkNodes(network, 5, 1, 6, to_6);
  LinkNodes(network, 6, 1, 7, to_7);
  return network;
}

// Where the sums at a node lie closer than rounding on the rest of the way can take away, a
// greater sum may yet be pulled level with a smaller one, and then the path shown first by the
// path finder comes first: no beginning may be dropped for a lead that rounding can still undo.
TEST(RankPaths, BeginningsPulledLevelByRoundingStandInThePathFindersOrder) {
  struct Case {
    std::string name;
    Network network;
    int to;
    PathRanking ranking;
  };
  std::vector<Case> cases;
  for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest}) {
    const float sign = ranking == PathRanking::Strongest ? 1.0f : -1.0f;
    const std::string ranked = ranking == PathRanking::Strongest ? ", strongest" : ", weakest";
    // The later a way comes in the path finder's order, the further it leads at node 5: by 2 to 63
    // spacings of the singles near 1, or as far as adding 1E+08 still pulls all three level.
    std::vector<float> leads;
    for (int spacings = 2; spacings <= 63; ++spacings) leads.push_back(static_cast<float>(spacings) * 0x1p-23f);
    leads.push_back(1.4f);
    for (const float lead : leads)
      for (const bool with_loop : {false, true})
        cases.push_back({std::string(with_loop ? "three ways and a loop" : "three ways") + ", ahead by " +
                             std::to_string(lead / 0x1p-23f) + " spacings" + ranked,
                         ThreeWays(sign * (1 + 2 * lead), sign * (1 + lead), sign, sign * 1e8f, with_loop), 6, ranking});
    // Ahead at node 4 by 14, or 1.75 spacings of the singles that the sums end among: each of the
    // three additions after rounds the sums towards each other, by 2, 4 and 8.
    cases.push_back({"a chain" + ranked,
                     TwoWaysAndAChain(sign * 8389608.0f, sign * 8389594.0f, sign * 12582913.0f, sign * 25165826.0f,
                                      sign * 50331660.0f),
                     7, ranking});
  }
  for (const Case& c : cases) {
    const std::vector<ListedPath> listed = *EveryPath(c.network, 1, c.to, SIZE_MAX);
    // All pulled level: the fixture is as meant.
    ASSERT_TRUE(std::all_of(listed.begin(), listed.end(), [&](const ListedPath& path) { return path.sum == listed[0].sum; }))
        << c.name;
    for (const std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      const RankedPaths ranked = RankPaths(c.network, 1, c.to, k, c.ranking);
      EXPECT_EQ(FirstDifference(AsListed(ranked), ListedBest(listed, k, c.ranking)), "") << c.name << ", best " << k;
      EXPECT_FALSE(ranked.listed) << c.name;
    }
  }
}

// Each node from 1 to last links to every higher-numbered one in ascending slots, the link from n
// to m of value(n, m): 2^(last - 2) paths from 1 to last, in the path finder's order 1 last first.
Network EveryHigherNode(int last, const std::function<float(int, int)>& value) {
  Network network;
  for (int n = 1; n < last; ++n)
    for (int m = n + 1; m <= last; ++m) LinkNodes(network, n, m - n, m, value(n, m));
  return network;
}

// Many of the best: ranked by the network's components, not listed, each path with the sum and
// number of the listing, however many are asked for.
TEST(RankPaths, RanksManyPathsOfANetworkWithoutLoopsAsListed) {
  constexpr int LAST = 18;  // 65,536 paths from 1 to 18
  std::mt19937 rng(18);
  std::uniform_real_distribution<float> spread(-1, 1);
  std::uniform_int_distribution<int> spacings(0, 40);
  std::bernoulli_distribution large(0.1);
  struct Case {
    std::string values;
    Network network;
    std::size_t most = EVERY_PATH;  // the most paths asked for
  };
  const Case cases[] = {
      // The paths of one length all have one sum: a tie in the ranking almost everywhere.
      {"all .5", EveryHigherNode(LAST, [](int, int) { return 0.5f; })},
      {"at random", EveryHigherNode(LAST, [&](int, int) { return spread(rng); })},
      // Values a few spacings above 1, and now and then 3E+07, which rounds the differences away.
      {"met by rounding", EveryHigherNode(LAST, [&](int, int) {
         return large(rng) ? 3e7f : 1 + static_cast<float>(spacings(rng)) * 0x1p-23f;
       })},
      // The link from 1 to 18 so far above the rest that rounding might pull any two other sums
      // level: no beginning is ever sure to lead another, and every two are weighed.
      {"one far above the rest",
       EveryHigherNode(LAST, [&](int n, int m) { return n == 1 && m == LAST ? 1e30f : spread(rng); }), 1000},
  };
  for (const Case& c : cases) {
    const std::vector<ListedPath> listed = *EveryPath(c.network, 1, LAST, SIZE_MAX);
    for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest}) {
      const std::vector<ListedPath> all = ListedBest(listed, EVERY_PATH, ranking);
      for (const std::size_t k : {std::size_t{1}, std::size_t{2}, std::size_t{100}, std::size_t{1000}, std::size_t{20000}, EVERY_PATH}) {
        if (k > c.most) continue;
        const RankedPaths ranked = RankPaths(c.network, 1, LAST, k, ranking);
        const std::string name = c.values + (ranking == PathRanking::Strongest ? ", strongest " : ", weakest ") +
                                 (k == EVERY_PATH ? std::string("every path") : std::to_string(k));
        EXPECT_FALSE(ranked.listed) << name;
        EXPECT_TRUE(ranked.complete) << name;
        EXPECT_EQ(ranked.paths_found, listed.size()) << name;
        const std::vector<ListedPath> expected(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(k, all.size())));
        EXPECT_EQ(FirstDifference(AsListed(ranked), expected), "") << name;
      }
    }
  }
}

// Where no lead is ever sure, weighing beginnings for the one best path takes more than the budget
// of listing inside components; the ranking goes on by components all the same. Every node links
// to every higher one, the link from 1 to 50 worth 1E+30 (or -1E+30): that path is the best of 2^48,
// the first the path finder shows.
TEST(RankPaths, RanksTheOneBestWithoutListingWhereNoLeadIsSure) {
  for (const PathRanking ranking : {PathRanking::Strongest, PathRanking::Weakest}) {
    const float far = ranking == PathRanking::Strongest ? 1e30f : -1e30f;
    std::mt19937 rng(50);
    std::uniform_real_distribution<float> spread(-1, 1);
    const Network network =
        EveryHigherNode(NODE_LIMIT, [&](int n, int m) { return n == 1 && m == NODE_LIMIT ? far : spread(rng); });
    const RankedPaths ranked =
        RankPaths(network, 1, NODE_LIMIT, 1, ranking, {.component_work = COMPONENT_WORK, .watch = [](std::uint64_t) {
                    return false;  // a listing would never end
                  }});
    EXPECT_FALSE(ranked.listed);
    EXPECT_EQ(Shown(AsListed(ranked)), Shown({{{1, NODE_LIMIT}, far, 1}}));
  }
}

// A ranking of many paths tells the weighing watch how far it has come, and stops where it says.
TEST(RankPaths, TheWeighingWatchSeesALongRankingAndCanStopIt) {
  constexpr int LAST = 20;  // 262,144 paths from 1 to 20
  const Network network = EveryHigherNode(LAST, [](int, int) { return 0.5f; });
  std::vector<std::uint64_t> told;
  PathSearchLimits watched;
  watched.weighing = [&told](std::uint64_t beginnings) {
    told.push_back(beginnings);
    return true;
  };
  const RankedPaths all = RankPaths(network, 1, LAST, 10000, PathRanking::Weakest, watched);
  EXPECT_EQ(all.paths.size(), 10000u);
  EXPECT_TRUE(all.complete);
  ASSERT_GT(told.size(), 2u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_GT(told.front(), 0u);

  PathSearchLimits stopping;
  stopping.weighing = [](std::uint64_t) { return false; };
  const RankedPaths stopped = RankPaths(network, 1, LAST, 10000, PathRanking::Weakest, stopping);
  EXPECT_FALSE(stopped.complete);
  EXPECT_FALSE(stopped.listed);
  EXPECT_TRUE(stopped.paths.empty());
  EXPECT_EQ(stopped.paths_found, 1u << (LAST - 2));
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
