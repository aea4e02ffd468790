// Counting and ranking paths by components, beside listing every path with the enumerator, on
// the networks of bench_networks.h, from node 1 to node 50. The dense networks are nearly one
// strongly connected component and hold far more paths than can be listed here: counting and
// ranking there list the paths too, and every run on them stops after STOP_PATHS paths, the
// listing's as well. The network of every higher node holds 2^48 paths; its listing stops there
// too, to show the rate.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_networks.h"
#include "counting/path_count.h"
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

#define NETWORK_BENCHMARKS(name, network)                                                            \
  BENCHMARK_CAPTURE(BM_Count, name, network)->Unit(benchmark::kMicrosecond);                        \
  BENCHMARK_CAPTURE(BM_Strongest, name, network)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);   \
  BENCHMARK_CAPTURE(BM_List, name, network)->Unit(benchmark::kMicrosecond)

NETWORK_BENCHMARKS(dense_1, DenseNetwork(1));
NETWORK_BENCHMARKS(dense_2, DenseNetwork(2));
NETWORK_BENCHMARKS(layered, LayeredNetwork());
NETWORK_BENCHMARKS(grid, GridNetwork());
NETWORK_BENCHMARKS(dead_end, DeadEndNetwork());
NETWORK_BENCHMARKS(every_higher_node, EveryHigherNodeNetwork());

}  // namespace
}  // namespace korvale::bench

BENCHMARK_MAIN();
