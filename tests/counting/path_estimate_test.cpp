#include "counting/path_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "counting/path_count.h"
#include "support/network_builder.h"
#include "support/network_shapes.h"
#include "support/path_reference.h"

namespace korvale::testing {
namespace {

struct Known {
  std::string name;
  Network network;
  int from, to;
};

// Networks whose paths are counted exactly, with loops of every size: grids, nodes all linked to
// each other, links held in two slots, and random networks with shut-down and status-0 nodes,
// holes and targets that are no node.
std::vector<Known> KnownNetworks() {
  std::vector<Known> known;
  for (const int side : {4, 5}) {
    const ShapedNetwork grid = BothWaysGrid(side, side);
    known.push_back({"grid " + std::to_string(side), grid.network, 1, grid.to});
  }
  const ShapedNetwork clique = CompleteNetwork(8);
  known.push_back({"eight nodes linked to each other", clique.network, 1, clique.to});
  ShapedNetwork doubled = BothWaysGrid(4, 4);
  for (const int n : {2, 6, 7, 11}) doubled.network.LinkInSlot(n, 20, n + 1);
  known.push_back({"grid 4, some links twice", doubled.network, 1, doubled.to});
  std::mt19937 rng(41);
  while (known.size() < 7) {
    const Network network = RandomLoopNetwork(rng, LoopShape{20, 20, 0.2, 0.1});
    for (int to = 2; to <= 20; ++to)
      if (const PathCount count = CountPaths(network, 1, to); count.paths >= 1000 && count.paths <= 1000000) {
        known.push_back({"random network " + std::to_string(known.size()), network, 1, to});
        break;
      }
  }
  return known;
}

// The interval holds the true count in at least 95 % of seeded runs, and is given in most.
TEST(EstimatePaths, TheIntervalHoldsTheCountInAtLeast95PercentOfRuns) {
  constexpr int RUNS = 200;
  for (const Known& k : KnownNetworks()) {
    const double paths = CountPaths(k.network, k.from, k.to).paths.get_d();
    int given = 0, held = 0;
    for (int seed = 1; seed <= RUNS; ++seed) {
      const PathEstimate estimate =
          EstimatePaths(k.network, k.from, k.to, {.probes = 1000, .seed = static_cast<std::uint64_t>(seed)});
      if (!estimate.interval) continue;
      ++given;
      if (estimate.low <= paths && paths <= estimate.high) ++held;
    }
    EXPECT_GE(given * 3, RUNS * 2) << k.name;
    EXPECT_GE(held * 100, given * 95) << k.name << ": " << held << " of " << given;
  }
}

// The tail of samples of known shape: a generalized Pareto distribution of shape 1 (the weights of
// a comb, a probe that goes k steps deep weighing 2^k with chance 2^-k), 0.3, 0 (exponential) and
// -1 (uniform, bounded).
TEST(EstimatePaths, JudgesTheTailOfTheWeights) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const double shape : {1.0, 0.3, 0.0, -1.0}) {
    std::vector<double> weights(20000);
    for (double& weight : weights) {
      const double u = 1 - unit(rng);
      weight = shape == 0 ? -std::log(u) : (std::pow(u, -shape) - 1) / shape;
    }
    EXPECT_NEAR(TailShape(weights), shape, 0.15) << shape;
    EXPECT_EQ(TailShape(weights) >= ESTIMATE_TAIL_LIMIT, shape >= ESTIMATE_TAIL_LIMIT) << shape;
  }
  EXPECT_EQ(TailShape(std::vector<double>(1000, 3.0)), 0);  // all alike
}

// Where every probe weighs the same, the estimate is exact and so is its interval: no path, one,
// and a chain whose rows name the next node in every slot, each slot a path of its own.
TEST(EstimatePaths, IsExactWhereEveryProbeWeighsTheSame) {
  Network chain;
  for (int n = 1; n < 4; ++n)
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) LinkNodes(chain, n, slot, n + 1);
  Network one;
  LinkNodes(one, 1, 1, 2);
  LinkNodes(one, 2, 1, 3);
  LinkNodes(one, 2, 2, 1);
  struct Case {
    std::string name;
    Network network;
    int to;
    double paths;
  };
  const Case cases[] = {{"no path", one, 1, 0}, {"one path", one, 3, 1}, {"every slot", chain, 4, 125000}};
  for (const Case& c : cases) {
    const PathEstimate estimate = EstimatePaths(c.network, 1, c.to, {.probes = 100, .seed = 7});
    EXPECT_EQ(estimate.paths, c.paths) << c.name;
    EXPECT_TRUE(estimate.interval) << c.name;
    EXPECT_EQ(estimate.low, c.paths) << c.name;
    EXPECT_EQ(estimate.high, c.paths) << c.name;
    EXPECT_EQ(estimate.probes, 100u) << c.name;
  }
}

TEST(EstimatePaths, IsTheSameForTheSameSeed) {
  const ShapedNetwork grid = BothWaysGrid(6, 6);
  const PathEstimate first = EstimatePaths(grid.network, 1, grid.to, {.probes = 3000, .seed = 5});
  const PathEstimate again = EstimatePaths(grid.network, 1, grid.to, {.probes = 3000, .seed = 5});
  const PathEstimate other = EstimatePaths(grid.network, 1, grid.to, {.probes = 3000, .seed = 6});
  EXPECT_EQ(first.paths, again.paths);
  EXPECT_EQ(first.low, again.low);
  EXPECT_NE(first.paths, other.paths);
}

// Nodes all linked to each other, far past any exact count: e·48! paths from 1 to 50.
TEST(EstimatePaths, EstimatesTheNetworkWithEverySlotFilled) {
  const ShapedNetwork every = CompleteNetwork(NODE_LIMIT);
  mpz_class paths = 0;
  mpz_class term = 1;
  for (int k = 48; k >= 0; --k) {
    paths += term;  // 48! / k!
    term *= k;
  }
  const PathEstimate estimate = EstimatePaths(every.network, 1, NODE_LIMIT, {.probes = 20000, .seed = 1});
  ASSERT_TRUE(estimate.interval);
  EXPECT_LE(estimate.low, paths.get_d());
  EXPECT_GE(estimate.high, paths.get_d());
  EXPECT_LT(estimate.high - estimate.low, 0.1 * paths.get_d());
}

}  // namespace
}  // namespace korvale::testing
