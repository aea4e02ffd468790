// The path enumerator on three kinds of network built in code: paths per second, the time to
// exhaust a network (or, for the dense ones, to find their first 2.5 million paths), and the
// allocations made while enumerating, which must be none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>

#include "network/network_store.h"
#include "network/path_enumerator.h"

namespace {

std::atomic<std::int64_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace korvale {
namespace {

void Link(NetworkStore& store, int from, int to, float value) {
  for (int n : {from, to})
    if (store.NodeTable[n] == 0) {
      store.NodeTable[n] = static_cast<std::int16_t>(n);
      store.LinkTable[n][0] = END_MARK;
    }
  int slot = 1;
  while (store.LinkTable[from][slot] != 0) ++slot;
  store.LinkTable[from][0] = 1;
  store.LinkTable[from][slot] = static_cast<std::int16_t>(to);
  store.ValueTable[from][to] = value;
}

// 50 nodes, each linking to 4 distinct others chosen at random. Such a network holds far more
// paths from 1 to 50 than can be exhausted in a benchmark (tens of millions and more for almost
// every seed), so the dense runs stop after DENSE_PATHS paths.
NetworkStore DenseNetwork(unsigned seed) {
  NetworkStore store;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> node(1, NODE_LIMIT);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    int targets[4];
    for (int k = 0; k < 4; ++k) {
      int t;
      do t = node(rng);
      while (t == n || std::find(targets, targets + k, t) != targets + k);
      targets[k] = t;
      Link(store, n, t, value(rng));
    }
  }
  return store;
}

// Node 1, then 8 layers of 6 nodes each linking to the whole next layer, then node 50.
NetworkStore LayeredNetwork() {
  NetworkStore store;
  auto layer_node = [](int layer, int k) { return 2 + 6 * layer + k; };
  for (int k = 0; k < 6; ++k) Link(store, 1, layer_node(0, k), 0.5f);
  for (int layer = 0; layer + 1 < 8; ++layer)
    for (int k = 0; k < 6; ++k)
      for (int j = 0; j < 6; ++j) Link(store, layer_node(layer, k), layer_node(layer + 1, j), 0.25f);
  for (int k = 0; k < 6; ++k) Link(store, layer_node(7, k), 50, 1.0f);
  return store;
}

// 1 links to 50 and to 2-49, which all link to each other: one path, then about 48! dead ends
// for a search that does not prune.
NetworkStore DeadEndNetwork() {
  NetworkStore store;
  Link(store, 1, 50, 1.0f);
  for (int n = 2; n <= 49; ++n) {
    Link(store, 1, n, 1.0f);
    for (int m = 2; m <= 49; ++m)
      if (m != n) Link(store, n, m, 1.0f);
  }
  return store;
}

constexpr std::int64_t DENSE_PATHS = 2'500'000;

// Enumerates the paths from 1 to 50, at most limit of them, once per iteration.
void Enumerate(benchmark::State& state, const NetworkStore& store, std::int64_t limit) {
  std::int64_t paths = 0;
  std::int64_t enumerating_allocations = 0;
  float checksum = 0;
  for (auto _ : state) {
    const std::int64_t allocations_before = allocations.load();
    PathEnumerator enumerator(store, 1, 50);
    for (std::int64_t found = 0; found < limit && enumerator.Next(); ++found) {
      ++paths;
      checksum += enumerator.PathSum() + static_cast<float>(enumerator.Links());
    }
    enumerating_allocations += allocations.load() - allocations_before;
    benchmark::DoNotOptimize(checksum);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["paths"] = static_cast<double>(paths) / iterations;
  state.counters["paths_per_second"] = benchmark::Counter(static_cast<double>(paths), benchmark::Counter::kIsRate);
  state.counters["allocations"] = static_cast<double>(enumerating_allocations) / iterations;
}

// The argument is the seed.
void BM_DenseNetwork(benchmark::State& state) {
  const NetworkStore store = DenseNetwork(static_cast<unsigned>(state.range(0)));
  Enumerate(state, store, DENSE_PATHS);
}

void BM_LayeredNetwork(benchmark::State& state) {
  static const NetworkStore store = LayeredNetwork();
  Enumerate(state, store, INT64_MAX);
}

void BM_DeadEndNetwork(benchmark::State& state) {
  static const NetworkStore store = DeadEndNetwork();
  Enumerate(state, store, INT64_MAX);
}

BENCHMARK(BM_DenseNetwork)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayeredNetwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeadEndNetwork)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvale

BENCHMARK_MAIN();
