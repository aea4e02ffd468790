#include "counting/path_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/network_builder.h"
#include "support/path_reference.h"

namespace korvale::testing {
namespace {

constexpr std::size_t LISTING_LIMIT = 4000;  // pairs with more paths are not compared

// Each node links to every higher-numbered node, in ascending slots: 2^(last - 2) paths from 1 to last.
Network EveryHigherNode(int last) {
  Network network;
  for (int n = 1; n < last; ++n)
    for (int m = n + 1; m <= last; ++m) LinkNodes(network, n, m - n, m, 1.0f);
  return network;
}

// Nodes 1 to last in a chain, each row holding the next node in every slot: 50^(last - 1) paths.
Network FullChain(int last) {
  Network network;
  for (int n = 1; n < last; ++n)
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) LinkNodes(network, n, slot, n + 1, 1.0f);
  return network;
}

// Node 1 links to every node of the first of a row of groups of four nodes; the nodes of a group
// all link to each other and to every node of the next group; those of the last link to to.
Network CliqueRow(int groups, int to) {
  Network network;
  auto member = [](int group, int k) { return 2 + 4 * group + k; };
  for (int k = 0; k < 4; ++k) LinkNodes(network, 1, k + 1, member(0, k), 0.5f);
  for (int g = 0; g < groups; ++g)
    for (int k = 0; k < 4; ++k) {
      int slot = 1;
      for (int j = 0; j < 4; ++j)
        if (j != k) LinkNodes(network, member(g, k), slot++, member(g, j), 0.25f);
      if (g + 1 < groups) {
        for (int j = 0; j < 4; ++j) LinkNodes(network, member(g, k), slot++, member(g + 1, j), 1.0f);
      } else {
        LinkNodes(network, member(g, k), slot, to, 2.0f);
      }
    }
  return network;
}

// Nodes 2 to size + 1 all link to each other; 1 links to each, each links to to.
Network Clique(int size, int to) {
  Network network;
  for (int n = 2; n <= size + 1; ++n) {
    LinkNodes(network, 1, n - 1, n);
    int slot = 1;
    for (int m = 2; m <= size + 1; ++m)
      if (m != n) LinkNodes(network, n, slot++, m);
    LinkNodes(network, n, slot, to);
  }
  return network;
}

mpz_class Power(unsigned long base, unsigned long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), base, exponent);
  return power;
}

TEST(CountPaths, AgreesWithListingOnRandomNetworks) {
  int compared = 0, by_components = 0;
  ForRandomPairs(20250117,
                 {LoopShape{7, 3, 0.4, 0.05}, LoopShape{12, 5, 0.25, 0.03}, LoopShape{24, 8, 0.1, 0.01},
                  LoopShape{50, 6, 0.05, 0.002}, LoopShape{50, 12, 0.03, 0.0}, LoopShape{12, 1, 0.35, 0.0},
                  LoopShape{30, 1, 0.15, 0.0}},
                 20, LISTING_LIMIT, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
                   const PathCount count = CountPaths(network, from, to);
                   EXPECT_EQ(count.paths, listed.size()) << from << " to " << to;
                   EXPECT_TRUE(count.complete);
                   // A budget too small for most components: the count comes out the same, by listing.
                   if ((from + to) % 4 == 0) {
                     EXPECT_EQ(CountPaths(network, from, to, {.component_work = 40, .watch = {}}).paths, listed.size());
                   }
                   ++compared;
                   if (!count.listed) ++by_components;
                 });
  // Most pairs are counted by components, so the comparison is of that method.
  EXPECT_GT(compared, 4000);
  EXPECT_GT(by_components, compared * 2 / 3);
}

TEST(CountPaths, AgreesWithListingOnTheFixtures) {
  ForFixturePairs([](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
    EXPECT_EQ(CountPaths(network, from, to).paths, listed.size()) << from << " to " << to;
  });
}

TEST(CountPaths, CountsBeyondAnyMachineWordExactly) {
  struct Case {
    std::string name;
    Network network;
    int from, to;
    mpz_class paths;
  };
  const Case cases[] = {
      {"every higher node, 50", EveryHigherNode(50), 1, 50, Power(2, 48)},
      {"every higher node, 50, from 7", EveryHigherNode(50), 7, 50, Power(2, 42)},
      {"every higher node, 50, to 49", EveryHigherNode(50), 1, 49, Power(2, 47)},
      // From node 1, each of twelve groups: 4 ways in, 16 paths inside; 2^72 in all.
      {"twelve groups of four", CliqueRow(12, 50), 1, 50, Power(64, 12)},
      {"backwards", EveryHigherNode(50), 50, 1, 0},
      // Without loops, past 64 bits and up to the most any network holds.
      {"a chain of 14 repeating targets", FullChain(14), 1, 14, Power(50, 13)},
      {"a chain of 50 repeating targets", FullChain(50), 1, 50, Power(50, 49)},
  };
  for (const Case& c : cases) {
    const PathCount count = CountPaths(c.network, c.from, c.to);
    EXPECT_EQ(count.paths, c.paths) << c.name;
    EXPECT_FALSE(count.listed) << c.name;
  }
}

// The component method first, the frontier method where it does not suffice, listing where
// neither does.
TEST(CountPaths, SweepsOrListsWhereComponentsDoNotHelp) {
  enum Method { Components, Frontier, Listing };
  struct Case {
    std::string name;
    Network network;
    int to;
    std::uint64_t component_work;
    std::uint64_t frontier_states;
    Method method;
    unsigned long paths;
  };
  const Case cases[] = {
      {"three groups of four", CliqueRow(3, 50), 50, COMPONENT_WORK, FRONTIER_STATES, Components, 64 * 64 * 64},
      {"three groups of four, small budget", CliqueRow(3, 50), 50, 100, FRONTIER_STATES, Frontier, 64 * 64 * 64},
      {"three groups of four, small budgets", CliqueRow(3, 50), 50, 100, 0, Listing, 64 * 64 * 64},
      // One component between From and To: its inner paths are as many as the paths.
      {"one clique of six", Clique(6, 50), 50, COMPONENT_WORK, FRONTIER_STATES, Frontier, 6 + 30 + 120 + 360 + 720 + 720},
      {"one clique of six, no frontier", Clique(6, 50), 50, COMPONENT_WORK, 0, Listing, 6 + 30 + 120 + 360 + 720 + 720},
      {"one clique of six, few states", Clique(6, 50), 50, COMPONENT_WORK, 20, Listing, 6 + 30 + 120 + 360 + 720 + 720},
      {"no loops at all, no budget", EveryHigherNode(20), 20, 0, 0, Components, 1UL << 18},
  };
  for (const Case& c : cases) {
    const PathCount count = CountPaths(
        c.network, 1, c.to, {.component_work = c.component_work, .watch = {}, .frontier_states = c.frontier_states});
    EXPECT_EQ(count.paths, c.paths) << c.name;
    EXPECT_EQ(count.listed, c.method == Listing) << c.name;
    EXPECT_EQ(count.frontier.outcome == FrontierReport::Outcome::Counted, c.method == Frontier) << c.name;
  }
}

// With listing ruled out, a count that neither method finishes is not complete, and not listed.
TEST(CountPaths, LeavesTheCountOpenWhereListingIsRuledOut) {
  const PathCount open = CountPaths(Clique(8, 50), 1, 50,
                                    {.component_work = COMPONENT_WORK, .watch = {}, .frontier_states = 20, .listing = false});
  EXPECT_FALSE(open.complete);
  EXPECT_FALSE(open.listed);
  EXPECT_EQ(open.frontier.outcome, FrontierReport::Outcome::TooManyStates);
  const PathCount swept = CountPaths(Clique(8, 50), 1, 50, {.watch = {}, .listing = false});
  EXPECT_TRUE(swept.complete);
  EXPECT_EQ(swept.paths, 109600);
}

TEST(CountPaths, TheWatchSeesTheListingAndCanStopIt) {
  const Network network = Clique(8, 50);  // 109,600 paths
  std::vector<std::uint64_t> told;
  const PathCount all = CountPaths(network, 1, 50,
                                   {.watch =
                                        [&told](std::uint64_t paths) {
                                          told.push_back(paths);
                                          return true;
                                        },
                                    .frontier_states = 0});
  EXPECT_EQ(all.paths, 109600);
  EXPECT_TRUE(all.listed && all.complete);
  EXPECT_EQ(told, (std::vector<std::uint64_t>{16384, 32768, 49152, 65536, 81920, 98304}));

  const PathCount stopped =
      CountPaths(network, 1, 50, {.watch = [](std::uint64_t) { return false; }, .frontier_states = 0});
  EXPECT_EQ(stopped.paths, LISTING_WATCH_PATHS);
  EXPECT_FALSE(stopped.complete);
}

}  // namespace
}  // namespace korvale::testing
