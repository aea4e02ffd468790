// The network file written from and read into the tables of a network, in memory: a full network
// (every node linking to every other, values of every form the number text takes) and a sparse one
// (three links a node, most cells 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "storage/network_file.h"

namespace korvale {
namespace {

float SomeValue(std::mt19937& rng) {
  switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
    case 0: return std::uniform_real_distribution<float>(-1, 1)(rng);                // .3333333, -.25
    case 1: return std::round(std::uniform_real_distribution<float>(-500, 500)(rng));  // whole numbers
    case 2: return std::uniform_real_distribution<float>(-1e4f, 1e4f)(rng);           // 1234.567
    case 3: return std::uniform_real_distribution<float>(1e7f, 1e9f)(rng);            // 1.234568E+07
    case 4: return std::uniform_real_distribution<float>(-1e-5f, 1e-5f)(rng);         // 1.234E-06
    default: return std::round(std::uniform_real_distribution<float>(0, 8)(rng)) / 4;  // .25, 1.5
  }
}

Network BenchNetwork(int links_per_node) {
  Network network;
  std::mt19937 rng(7);
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    network.PutInUse(n);
    network.Describe(n, "Node " + std::to_string(n) + ", a description that fills the whole line of text");
    for (int k = 1, slot = 1; k <= links_per_node; ++k) {
      const int t = 1 + (n + k * 7) % NODE_LIMIT;
      if (t == n) continue;
      network.LinkInSlot(n, slot++, t);
      network.SetValue(n, t, SomeValue(rng));
    }
  }
  // Values as the file keeps them, 7 significant digits, so that the file reads back to them.
  return ParseNetworkFile(NetworkFileBytes(network));
}

const Network& FullNetwork() {
  static const Network network = BenchNetwork(NODE_LIMIT);
  return network;
}

const Network& SparseNetwork() {
  static const Network network = BenchNetwork(3);
  return network;
}

void Write(benchmark::State& state, const Network& network) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string file = NetworkFileBytes(network);
    bytes += file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void Read(benchmark::State& state, const Network& network) {
  const std::string file = NetworkFileBytes(network);
  for (auto _ : state) {
    const Network read = ParseNetworkFile(file);
    benchmark::DoNotOptimize(read.Value(NODE_LIMIT, NODE_LIMIT));
  }
  if (ParseNetworkFile(file) != network) state.SkipWithError("the file does not read back");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void BM_WriteFullNetwork(benchmark::State& state) { Write(state, FullNetwork()); }
void BM_ReadFullNetwork(benchmark::State& state) { Read(state, FullNetwork()); }
void BM_WriteSparseNetwork(benchmark::State& state) { Write(state, SparseNetwork()); }
void BM_ReadSparseNetwork(benchmark::State& state) { Read(state, SparseNetwork()); }

BENCHMARK(BM_WriteFullNetwork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadFullNetwork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteSparseNetwork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSparseNetwork)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvale
