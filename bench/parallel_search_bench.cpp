// Counting and ranking by listing every path, on one thread and on many: the search that a count
// or a ranking falls back to where one large component holds the network, on the dense networks of
// three links a node (some hundreds of millions of paths, listed to their end) and the layered
// network (1.7 million paths; korvale-net counts it by components, as it has no loops, so this is
// the listing it would fall back to). Arguments: the jobs. The first run of each network is the
// one thread's; the counters give paths a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_networks.h"
#include "counting/listed_best.h"
#include "counting/parallel_search.h"
#include "counting/path_count.h"
#include "counting/path_ranking.h"
#include "network/network.h"

namespace korvale::bench {
namespace {

// Counted on the calling thread alone with one job, as CountPaths lists; split with more.
PathCount Count(const Network& network, int jobs) {
  const PathSearchLimits limits{.component_work = 0, .watch = {}, .jobs = jobs};
  if (jobs == 1) {
    PathEnumerator paths(network, 1, 50);
    std::uint64_t found = 0;
    ListEveryPath(paths, limits, [&found](const PathEnumerator&, std::uint64_t number) { found = number; });
    return {mpz_class(static_cast<unsigned long>(found)), true, true};
  }
  return CountByListingInParallel(network, 1, 50, limits);
}

void BM_Count(benchmark::State& state, const Network& network) {
  const int jobs = static_cast<int>(state.range(0));
  PathCount count;
  for (auto _ : state) {
    count = Count(network, jobs);
    benchmark::DoNotOptimize(count);
  }
  state.counters["paths"] = count.paths.get_d();
  state.counters["paths_per_second"] =
      benchmark::Counter(count.paths.get_d() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The 10 strongest by listing every path: with one job on the calling thread alone, as RankPaths
// lists where it must (it ranks the layered network without listing); split with more.
void BM_Strongest(benchmark::State& state, const Network& network) {
  const int jobs = static_cast<int>(state.range(0));
  RankedPaths best;
  for (auto _ : state) {
    const PathSearchLimits limits{.component_work = 0, .watch = {}, .jobs = jobs};
    best = jobs == 1 ? RankByListing(network, 1, 50, 10, PathRanking::Strongest, limits)
                     : RankByListingInParallel(network, 1, 50, 10, PathRanking::Strongest, limits);
    benchmark::DoNotOptimize(best);
  }
  state.counters["paths"] = best.paths_found.get_d();
  state.counters["listed"] = best.listed;
}

#define JOBS ->Arg(1)->Arg(4)->Arg(8)->Arg(15)->UseRealTime()->Unit(benchmark::kMillisecond)

BENCHMARK_CAPTURE(BM_Count, dense_of_three_3, DenseNetworkOfThree(3)) JOBS->Iterations(2);
BENCHMARK_CAPTURE(BM_Count, dense_of_three_4, DenseNetworkOfThree(4)) JOBS->Iterations(2);
BENCHMARK_CAPTURE(BM_Count, layered, LayeredNetwork()) JOBS;
BENCHMARK_CAPTURE(BM_Strongest, dense_of_three_3, DenseNetworkOfThree(3)) JOBS->Iterations(2);
BENCHMARK_CAPTURE(BM_Strongest, layered, LayeredNetwork()) JOBS;

}  // namespace
}  // namespace korvale::bench

BENCHMARK_MAIN();
