// Counting and ranking paths by components, beside listing every path with the enumerator, on
// the networks of bench_networks.h, from node 1 to node 50. The dense networks are nearly one
// strongly connected component and hold far more paths than can be listed here: counting and
// ranking there list the paths too (the frontier method gives up on them at once), and every run
// on them stops after STOP_PATHS paths, the listing's as well. The network of every higher node
// holds 2^48 paths; its listing stops there too, to show the rate. RankMany ranks up to 100,000
// paths of networks without loops.
//
// Then counting by the frontier method, where one large component holds every path: grids with
// links both ways from corner to corner (184; 8,512; 1,262,816; 575,780,564 paths for 4 to 7 a
// side; 64,019,918 on 3 by 16; 2^24 on the ladder of 2 by 25) and a ring with chords both ways
// (8,943,009); and the estimate of the network with every node linked to every other and of the
// dense networks.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_networks.h"
#include "counting/path_count.h"
#include "counting/path_estimate.h"
#include "counting/path_ranking.h"
#include "network/network.h"
#include "network/path_enumerator.h"

namespace korvale::bench {
namespace {

constexpr std::uint64_t STOP_PATHS = 153 * LISTING_WATCH_PATHS;  // about 2.5 million

PathSearchLimits Stopping() {
  return {.component_work = COMPONENT_WORK, .watch = [](std::uint64_t paths) { return paths < STOP_PATHS; }};
}

void BM_Count(benchmark::State& state, const Network& network) {
  PathCount count;
  for (auto _ : state) {
    count = CountPaths(network, 1, 50, Stopping());
    benchmark::DoNotOptimize(count);
  }
  state.counters["paths"] = count.paths.get_d();
  state.counters["listed"] = count.listed;
}

void BM_Strongest(benchmark::State& state, const Network& network) {
  RankedPaths best;
  for (auto _ : state) {
    best = RankPaths(network, 1, 50, static_cast<std::size_t>(state.range(0)), PathRanking::Strongest, Stopping());
    benchmark::DoNotOptimize(best);
  }
  state.counters["listed"] = best.listed;
  state.counters["sum"] = best.paths.empty() ? 0 : best.paths.front().sum;
}

void BM_List(benchmark::State& state, const Network& network) {
  std::uint64_t paths = 0;
  for (auto _ : state) {
    PathEnumerator enumerator(network, 1, 50);
    paths = 0;
    float checksum = 0;
    while (paths < STOP_PATHS && enumerator.Next()) {
      ++paths;
      checksum += enumerator.PathSum();
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.counters["paths"] = static_cast<double>(paths);
}

// The k best of a network without loops, for k from 1 to 100,000: every run ranks by the
// network's components, none lists the paths (listed 0), and the k are there (ranked).
void BM_RankMany(benchmark::State& state, const Network& network, PathRanking ranking) {
  const auto k = static_cast<std::size_t>(state.range(0));
  RankedPaths best;
  for (auto _ : state) {
    best = RankPaths(network, 1, 50, k, ranking, Stopping());
    benchmark::DoNotOptimize(best);
  }
  state.counters["listed"] = best.listed;
  state.counters["ranked"] = static_cast<double>(best.paths.size());
}

#define RANKING_BENCHMARKS(name, network)                                                         \
  BENCHMARK_CAPTURE(BM_RankMany, name##_strongest, network, PathRanking::Strongest)              \
      ->RangeMultiplier(10)->Range(1, 100000)->Unit(benchmark::kMillisecond);                    \
  BENCHMARK_CAPTURE(BM_RankMany, name##_weakest, network, PathRanking::Weakest)                  \
      ->RangeMultiplier(10)->Range(1, 100000)->Unit(benchmark::kMillisecond)

#define NETWORK_BENCHMARKS(name, network)                                                            \
  BENCHMARK_CAPTURE(BM_Count, name, network)->Unit(benchmark::kMicrosecond);                        \
  BENCHMARK_CAPTURE(BM_Strongest, name, network)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);   \
  BENCHMARK_CAPTURE(BM_List, name, network)->Unit(benchmark::kMicrosecond)

void BM_CountSwept(benchmark::State& state, const testing::ShapedNetwork& shape) {
  PathCount count;
  for (auto _ : state) {
    count = CountPaths(shape.network, 1, shape.to, Stopping());
    benchmark::DoNotOptimize(count);
  }
  state.counters["paths"] = count.paths.get_d();
  state.counters["listed"] = count.listed;
  state.counters["states"] = static_cast<double>(count.frontier.states);
}

void BM_Estimate(benchmark::State& state, const testing::ShapedNetwork& shape) {
  PathEstimate estimate;
  for (auto _ : state) {
    estimate = EstimatePaths(shape.network, 1, shape.to, {.probes = static_cast<std::uint64_t>(state.range(0)), .seed = 1});
    benchmark::DoNotOptimize(estimate);
  }
  state.counters["paths"] = estimate.paths;
  state.counters["interval"] = estimate.interval;
}

BENCHMARK_CAPTURE(BM_CountSwept, grid_4, testing::BothWaysGrid(4, 4))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, grid_5, testing::BothWaysGrid(5, 5))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, grid_6, testing::BothWaysGrid(6, 6))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, grid_7, testing::BothWaysGrid(7, 7))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, grid_3_by_16, testing::BothWaysGrid(3, 16))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, ladder_2_by_25, testing::BothWaysGrid(2, 25))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, ring_with_chords, testing::RingWithChords())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CountSwept, ring_with_long_chords, testing::RingWithChords(9))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Estimate, every_node_linked, testing::CompleteNetwork(NODE_LIMIT))
    ->Arg(ESTIMATE_PROBES)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Estimate, dense_1, testing::ShapedNetwork{DenseNetwork(1), NODE_LIMIT})
    ->Arg(ESTIMATE_PROBES)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Estimate, grid_7, testing::BothWaysGrid(7, 7))->Arg(ESTIMATE_PROBES)->Unit(benchmark::kMillisecond);

NETWORK_BENCHMARKS(dense_1, DenseNetwork(1));
NETWORK_BENCHMARKS(dense_2, DenseNetwork(2));
NETWORK_BENCHMARKS(layered, LayeredNetwork());
NETWORK_BENCHMARKS(grid, GridNetwork());
NETWORK_BENCHMARKS(dead_end, DeadEndNetwork());
NETWORK_BENCHMARKS(every_higher_node, EveryHigherNodeNetwork());

// Each node linking to every higher one, all values .5 (the README's example), then at random;
// random networks without loops, dense and sparse.
RANKING_BENCHMARKS(every_higher_node_half, EveryHigherNodeNetwork(0.5f));
RANKING_BENCHMARKS(every_higher_node, EveryHigherNodeNetwork());
RANKING_BENCHMARKS(forward_half_1, ForwardNetwork(1, 0.5));
RANKING_BENCHMARKS(forward_fifth_2, ForwardNetwork(2, 0.2));

}  // namespace
}  // namespace korvale::bench

BENCHMARK_MAIN();
