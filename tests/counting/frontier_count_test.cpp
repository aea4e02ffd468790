#include "counting/frontier_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "counting/path_components.h"
#include "counting/path_count.h"
#include "support/network_builder.h"
#include "support/network_shapes.h"
#include "support/path_reference.h"

namespace korvale::testing {
namespace {

std::optional<mpz_class> FrontierCount(const Network& network, int from, int to, FrontierReport& report,
                                       std::uint64_t state_limit = FRONTIER_STATES) {
  return CountByFrontier(PathNetwork(network, from, to), state_limit, report);
}

// Every multi-node component swept, the small ones too, and through CountPaths with no budget for
// the component method, where the frontier takes over from it: both as the listing counts.
TEST(CountByFrontier, AgreesWithListingOnRandomNetworks) {
  int compared = 0, one_component = 0;
  ForRandomPairs(20250301,
                 {LoopShape{7, 7, 0.4, 0.05}, LoopShape{12, 12, 0.25, 0.03}, LoopShape{12, 4, 0.35, 0.1},
                  LoopShape{24, 8, 0.1, 0.05}, LoopShape{24, 24, 0.06, 0.0}, LoopShape{40, 10, 0.05, 0.01}},
                 12, 20000, [&](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
                   FrontierReport report;
                   const std::optional<mpz_class> count = FrontierCount(network, from, to, report);
                   ASSERT_TRUE(count) << from << " to " << to;
                   EXPECT_EQ(*count, listed.size()) << from << " to " << to;
                   EXPECT_EQ(report.outcome, FrontierReport::Outcome::Counted);
                   const PathCount through = CountPaths(network, from, to, {.component_work = 0, .watch = {}});
                   EXPECT_EQ(through.paths, listed.size()) << from << " to " << to;
                   EXPECT_FALSE(through.listed);
                   ++compared;
                   if (PathNetwork(network, from, to).OneComponent()) ++one_component;
                 });
  EXPECT_GT(compared, 3000);
  EXPECT_GT(one_component, 200);
}

// Each link given its reverse in as many slots, in the random networks: the sweeps take links
// either way wherever the nodes they sweep keep links both ways (a node shut down or of status 0
// is not swept through; one of another live status is).
TEST(CountByFrontier, AgreesWithListingWithLinksBothWays) {
  int compared = 0, either_way = 0;
  std::mt19937 rng(20250302);
  for (const LoopShape shape : {LoopShape{10, 10, 0.3, 0.1}, LoopShape{16, 6, 0.2, 0.1}, LoopShape{24, 24, 0.05, 0.0}}) {
    for (int net = 0; net < 12; ++net) {
      NetworkTables tables = RandomLoopNetwork(rng, shape).Tables();
      const NetworkTables one_way = tables;
      for (int n = 1; n <= shape.nodes; ++n)
        for (int slot = 1; slot <= NODE_LIMIT; ++slot) {
          const int t = one_way.LinkTable[n][slot];
          if (!IsNodeNumber(t) || t == n) continue;
          auto& row = tables.LinkTable[t];
          const auto free = std::find(row.begin() + 1, row.end(), 0);
          if (free != row.end()) *free = static_cast<std::int16_t>(n);
        }
      const Network network = Network::FromTables(tables);
      for (int from = 1; from <= shape.nodes; ++from)
        for (int to = 1; to <= shape.nodes; ++to) {
          if (shape.nodes > 12 && (from * 7 + to) % 11 != 0) continue;
          const auto listed = EveryPath(network, from, to, 20000);
          if (!listed || listed->empty()) continue;
          FrontierReport report;
          EXPECT_EQ(FrontierCount(network, from, to, report), listed->size()) << from << " to " << to;
          ++compared;
          if (report.either_way > 0) ++either_way;
          if (::testing::Test::HasFailure()) return;
        }
    }
  }
  EXPECT_GT(compared, 300);
  EXPECT_GT(either_way, compared / 4);
}

TEST(CountByFrontier, AgreesWithListingOnTheFixtures) {
  ForFixturePairs([](const Network& network, int from, int to, const std::vector<ListedPath>& listed) {
    FrontierReport report;
    EXPECT_EQ(FrontierCount(network, from, to, report), listed.size()) << from << " to " << to;
  });
}

// Self-avoiding paths from corner to corner of a square grid with links both ways: 2, 12, 184,
// 8512, 1262816, 575780564 for 2 to 7 nodes a side; and on grids of other shapes.
TEST(CountByFrontier, CountsTheGridsCornerToCorner) {
  struct Case {
    int rows, columns;
    unsigned long paths;
    bool swept;  // else without loops, counted by components
  };
  const Case cases[] = {{2, 2, 2, false},          {3, 3, 12, true},          {4, 4, 184, true},
                        {5, 5, 8512, true},        {6, 6, 1262816, true},     {7, 7, 575780564, true},
                        {3, 16, 64019918, true},   {2, 25, 1UL << 24, true},  {1, 50, 1, true}};
  for (const Case& c : cases) {
    const ShapedNetwork grid = BothWaysGrid(c.rows, c.columns);
    const PathCount count = CountPaths(grid.network, 1, grid.to);
    EXPECT_EQ(count.paths, c.paths) << c.rows << " by " << c.columns;
    EXPECT_FALSE(count.listed) << c.rows << " by " << c.columns;
    EXPECT_EQ(count.frontier.outcome, c.swept ? FrontierReport::Outcome::Counted : FrontierReport::Outcome::NotTried)
        << c.rows << " by " << c.columns;
  }
  FrontierReport report;
  ASSERT_TRUE(FrontierCount(BothWaysGrid(7, 7).network, 1, 49, report));
  EXPECT_EQ(report.sweeps, 1);
  EXPECT_EQ(report.either_way, 1);
  EXPECT_LE(report.width, 8);
  const ShapedNetwork ring = RingWithChords();
  EXPECT_EQ(CountPaths(ring.network, 1, ring.to).paths, 8943009);
}

// Each path weighed by the slots it may take at each node; where the counts pass a machine word
// the sweep counts again in wide numbers.
TEST(CountByFrontier, CountsEverySlotPastAnyMachineWord) {
  // A 5 by 5 grid whose every link is held in twelve slots: each path counts 12^links times.
  const ShapedNetwork plain = BothWaysGrid(5, 5);
  Network repeated = plain.network;
  for (int n = 1; n <= 25; ++n)
    for (const auto [slot, target] : plain.network.Targets(n))
      for (int copy = 1; copy < 12; ++copy) repeated.LinkInSlot(n, slot + 4 * copy, target);
  mpz_class weighed = 0;
  const std::vector<ListedPath> paths = *EveryPath(plain.network, 1, 25, SIZE_MAX);
  for (const ListedPath& path : paths) {
    mpz_class ways;
    mpz_ui_pow_ui(ways.get_mpz_t(), 12, path.nodes.size() - 1);
    weighed += ways;
  }
  ASSERT_GT(weighed, mpz_class("18446744073709551615"));
  FrontierReport report;
  EXPECT_EQ(FrontierCount(repeated, 1, 25, report), weighed);

  // A group of four nodes all linked to each other, then a chain of 14 nodes whose rows name the
  // next node in every slot: the sweep of the group weighs its links out by 50^14 paths onward.
  Network chained;
  for (int n = 2; n <= 5; ++n) {
    LinkNodes(chained, 1, n - 1, n);
    int slot = 1;
    for (int m = 2; m <= 5; ++m)
      if (m != n) LinkNodes(chained, n, slot++, m);
    LinkNodes(chained, n, slot, 6);
  }
  for (int n = 6; n < 20; ++n)
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) LinkNodes(chained, n, slot, n + 1);
  const PathCount by_components = CountPaths(chained, 1, 20);
  ASSERT_FALSE(by_components.listed);
  EXPECT_EQ(FrontierCount(chained, 1, 20, report), by_components.paths);
  EXPECT_EQ(report.sweeps, 4);  // one from each node of the group
}

// Shut-down and status-0 nodes are not swept through, the To node ends a path whatever its status,
// a target outside 1 to 50 is passed over and one held twice counts twice.
TEST(CountByFrontier, SeesTheNetworkAsThePathFinderDoes) {
  const ShapedNetwork grid = BothWaysGrid(4, 4);
  struct Case {
    std::string name;
    void (*change)(Network&);
  };
  const Case cases[] = {
      {"a node shut down", [](Network& n) { n.ShutDown(6); }},
      {"the To node shut down", [](Network& n) { n.ShutDown(16); }},
      {"a status 0", [](Network& n) { SetLinkStatus(n, 7, 0); }},
      {"another live status", [](Network& n) { SetLinkStatus(n, 7, 9); }},
      {"a target held twice", [](Network& n) { n.LinkInSlot(6, 40, 7); }},
      {"a hole and a target no node", [](Network& n) {
         NetworkTables tables = n.Tables();
         tables.LinkTable[6][1] = 0;
         tables.LinkTable[6][30] = 77;
         tables.LinkTable[11][20] = -3;
         n.LoadKeepingShutDownList(Network::FromTables(tables));
       }},
  };
  for (const Case& c : cases) {
    Network network = grid.network;
    c.change(network);
    FrontierReport report;
    EXPECT_EQ(FrontierCount(network, 1, 16, report), EveryPath(network, 1, 16, SIZE_MAX)->size()) << c.name;
  }
}

TEST(CountByFrontier, GivesUpWhereTheStatesWouldBeTooMany) {
  struct Case {
    std::string name;
    ShapedNetwork shape;
    std::uint64_t state_limit;
    FrontierReport::Outcome outcome;
  };
  const Case cases[] = {
      {"every node linked to every other", CompleteNetwork(NODE_LIMIT), FRONTIER_STATES, FrontierReport::Outcome::TooWide},
      {"fourteen nodes linked to each other", CompleteNetwork(14), FRONTIER_STATES, FrontierReport::Outcome::TooManyStates},
      {"a dense network", DenseNetwork(1), FRONTIER_STATES, FrontierReport::Outcome::TooManyStates},
      {"a grid, few states allowed", BothWaysGrid(7, 7), 100, FrontierReport::Outcome::TooManyStates},
  };
  for (const Case& c : cases) {
    FrontierReport report;
    EXPECT_FALSE(FrontierCount(c.shape.network, 1, c.shape.to, report, c.state_limit)) << c.name;
    EXPECT_EQ(report.outcome, c.outcome) << c.name;
    // A hopeless sweep stops at its trial, or before it begins.
    EXPECT_LE(report.states, 4097u) << c.name;
  }
  // Counted by listing as before, which says why.
  const ShapedNetwork clique = CompleteNetwork(9);
  const PathCount listed = CountPaths(clique.network, 1, 9, {.component_work = COMPONENT_WORK, .watch = {}, .frontier_states = 50});
  EXPECT_TRUE(listed.listed);
  EXPECT_EQ(listed.paths, 13700);
  EXPECT_EQ(listed.frontier.outcome, FrontierReport::Outcome::TooManyStates);
  EXPECT_EQ(listed.frontier.state_limit, 50u);
}

}  // namespace
}  // namespace korvale::testing
