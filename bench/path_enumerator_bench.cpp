// The path enumerator beside plain searches that give the same paths in the same order: two that
// test, before every step, whether the To node can still be reached (the always-test reference,
// which computes the nodes that reach it; and one with a search from the candidate that stops at
// the To node), and one that never tests (the plain depth-first search, which has nothing to
// prune where no dead end lies).
//
// Paths/<network>/<search>: the time to exhaust a network (the dense ones: to find their first
// 2.5 million paths), paths per second, and the allocations made while enumerating (none).
// Gap/<network>: the worst time between two Next() calls of the enumerator and of the testing
// searches, each gap taken at its least over the iterations; ratio is the enumerator's over the
// always-test reference's, early_exit_ratio over the early-exit search's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "network/network.h"
#include "network/path_enumerator.h"
#include "support/network_shapes.h"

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

using testing::ShapedNetwork;

// How a reference search decides whether to enter a candidate.
enum class Test {
  NONE,        // it never tests
  ALWAYS,      // before every step: the nodes that reach the To node avoiding the path
  EARLY_EXIT,  // before every step: a search from the candidate that stops at the To node
};

// An iterative depth-first search with the enumerator's order, path sums and treatment of odd
// rows, for comparison.
template <Test Kind>
class ReferenceSearch {
 public:
  ReferenceSearch(const Network& network, int from, int to) : to_(to) {
    if (!IsNodeNumber(from) || !IsNodeNumber(to) || from == to) {
      finished_ = true;
      return;
    }
    for (int n = 1; n <= NODE_LIMIT; ++n) {
      if (!network.LinksInForce(n)) continue;
      for (const int t : network.Slots(n)) {
        if (!IsNodeNumber(t)) continue;
        targets_[n][count_[n]] = static_cast<std::int8_t>(t);
        values_[n][count_[n]] = network.Value(n, t);
        ++count_[n];
        target_set_[n] |= Bit(t);
      }
      if (count_[n] > 0) expandable_ |= Bit(n);
    }
    for (int n = 1; n <= NODE_LIMIT; ++n)
      for (std::uint64_t targets = target_set_[n]; targets != 0; targets &= targets - 1)
        if ((expandable_ & Bit(n)) != 0) predecessors_[std::countr_zero(targets)] |= Bit(n);
    path_[0] = static_cast<std::int16_t>(from);
    next_[0] = count_[from];
    on_path_ = Bit(from);
  }

  // Not inlined, like the enumerator's, which lives in a library.
  [[gnu::noinline]] bool Next() {
    if (finished_) return false;
    if (at_path_) {
      at_path_ = false;
      --depth_;
    }
    for (;;) {
      const int node = path_[depth_];
      if (next_[depth_] == 0) {
        if (depth_ == 0) {
          finished_ = true;
          return false;
        }
        on_path_ &= ~Bit(node);
        --depth_;
        continue;
      }
      const int i = --next_[depth_];
      const int candidate = targets_[node][i];
      if ((on_path_ & Bit(candidate)) != 0) continue;
      const float sum = Saturated(sum_[depth_] + values_[node][i]);
      if (candidate != to_) {
        if ((expandable_ & Bit(candidate)) == 0) continue;
        if (Kind == Test::ALWAYS && (ReachingTo() & Bit(candidate)) == 0) continue;
        if (Kind == Test::EARLY_EXIT && !Reaches(candidate)) continue;
      }
      ++depth_;
      path_[depth_] = static_cast<std::int16_t>(candidate);
      sum_[depth_] = sum;
      if (candidate == to_) {
        at_path_ = true;
        return true;
      }
      next_[depth_] = count_[candidate];
      on_path_ |= Bit(candidate);
    }
  }

  int Links() const { return depth_; }
  float PathSum() const { return sum_[static_cast<std::size_t>(depth_)]; }

 private:
  static constexpr std::uint64_t Bit(int n) { return std::uint64_t{1} << n; }

  static float Saturated(float sum) {
    if (std::isfinite(sum)) return sum;
    return sum > 0 ? FLT_MAX : sum < 0 ? -FLT_MAX : 0.0f;
  }

  std::uint64_t ReachingTo() const {
    const std::uint64_t through = expandable_ & ~on_path_;
    std::uint64_t reached = Bit(to_);
    std::uint64_t frontier = reached;
    while (frontier != 0) {
      std::uint64_t grown = 0;
      for (; frontier != 0; frontier &= frontier - 1) grown |= predecessors_[std::countr_zero(frontier)];
      frontier = grown & through & ~reached;
      reached |= frontier;
    }
    return reached;
  }

  bool Reaches(int start) const {
    std::uint64_t reached = Bit(start) | on_path_;
    std::uint64_t frontier = Bit(start);
    while (frontier != 0) {
      std::uint64_t grown = 0;
      for (; frontier != 0; frontier &= frontier - 1) grown |= target_set_[std::countr_zero(frontier)];
      if ((grown & Bit(to_)) != 0) return true;
      frontier = grown & ~reached & expandable_;
      reached |= frontier;
    }
    return false;
  }

  std::int8_t targets_[NODE_LIMIT + 1][NODE_LIMIT]{};
  float values_[NODE_LIMIT + 1][NODE_LIMIT]{};
  int count_[NODE_LIMIT + 1]{};
  std::uint64_t target_set_[NODE_LIMIT + 1]{};
  std::uint64_t predecessors_[NODE_LIMIT + 1]{};
  std::uint64_t expandable_ = 0;
  std::int16_t path_[NODE_LIMIT + 1]{};
  int next_[NODE_LIMIT + 1]{};
  float sum_[NODE_LIMIT + 1]{};
  std::uint64_t on_path_ = 0;
  int to_;
  int depth_ = 0;
  bool at_path_ = false;
  bool finished_ = false;
};

using AlwaysTestSearch = ReferenceSearch<Test::ALWAYS>;
using EarlyExitSearch = ReferenceSearch<Test::EARLY_EXIT>;
using PlainSearch = ReferenceSearch<Test::NONE>;

constexpr std::int64_t DENSE_PATHS = 2'500'000;
constexpr std::int64_t DENSE_GAPS = 20'000;

// Enumerates the network's paths, at most limit of them, once per iteration.
template <typename Search>
void Throughput(benchmark::State& state, const ShapedNetwork& net, std::int64_t limit) {
  std::int64_t paths = 0;
  std::int64_t enumerating_allocations = 0;
  float checksum = 0;
  for (auto _ : state) {
    const std::int64_t allocations_before = allocations.load();
    Search search(net.network, 1, net.to);
    for (std::int64_t found = 0; found < limit && search.Next(); ++found) {
      ++paths;
      checksum += search.PathSum() + static_cast<float>(search.Links());
    }
    enumerating_allocations += allocations.load() - allocations_before;
    benchmark::DoNotOptimize(checksum);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["paths"] = static_cast<double>(paths) / iterations;
  state.counters["paths_per_second"] = benchmark::Counter(static_cast<double>(paths), benchmark::Counter::kIsRate);
  state.counters["allocations"] = static_cast<double>(enumerating_allocations) / iterations;
}

// The time of every Next() call up to and including the one that finds no further path, each at
// its least over the runs so far.
class GapRecord {
 public:
  template <typename Search>
  void Run(const ShapedNetwork& net, std::int64_t limit) {
    using Clock = std::chrono::steady_clock;
    Search search(net.network, 1, net.to);
    std::size_t gap = 0;
    for (bool more = true; more && static_cast<std::int64_t>(gap) <= limit; ++gap) {
      const Clock::time_point start = Clock::now();
      more = search.Next();
      const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
      if (gap == least_.size()) least_.push_back(ns);
      least_[gap] = std::min(least_[gap], ns);
      if (more) checksum_ += search.PathSum() + static_cast<float>(search.Links());
    }
    checksum_ += static_cast<float>(gap);
  }

  double Worst() const { return least_.empty() ? 0 : *std::max_element(least_.begin(), least_.end()); }
  float checksum() const { return checksum_; }

 private:
  std::vector<double> least_;
  float checksum_ = 0;
};

void WorstGap(benchmark::State& state, const ShapedNetwork& net, std::int64_t limit) {
  GapRecord enumerator;
  GapRecord always_test;
  GapRecord early_exit;
  for (auto _ : state) {
    enumerator.Run<PathEnumerator>(net, limit);
    always_test.Run<AlwaysTestSearch>(net, limit);
    early_exit.Run<EarlyExitSearch>(net, limit);
  }
  if (enumerator.checksum() != always_test.checksum() || enumerator.checksum() != early_exit.checksum())
    state.SkipWithError("the searches disagree");
  state.counters["gap_ns"] = enumerator.Worst();
  state.counters["always_test_gap_ns"] = always_test.Worst();
  state.counters["early_exit_gap_ns"] = early_exit.Worst();
  state.counters["ratio"] = enumerator.Worst() / always_test.Worst();
  state.counters["early_exit_ratio"] = enumerator.Worst() / early_exit.Worst();
}

struct NamedNetwork {
  std::string name;
  ShapedNetwork net;
  std::int64_t limit = INT64_MAX;
  bool plain = true;  // whether a search without pruning ends in benchmark time
};

std::vector<NamedNetwork> Networks() {
  std::vector<NamedNetwork> networks;
  for (unsigned seed = 1; seed <= 8; ++seed)
    networks.push_back({"Dense/" + std::to_string(seed), testing::DenseNetwork(seed), DENSE_PATHS});
  networks.push_back({"Layered", testing::LayeredNetwork()});
  networks.push_back({"Grid", testing::GridNetwork()});
  networks.push_back({"DeadEnd", testing::DeadEndNetwork(), INT64_MAX, false});
  struct Ladder {
    int spine, trap, entries;
  };
  for (const Ladder l : {Ladder{23, 23, 2}, Ladder{16, 16, 16}, Ladder{30, 10, 8}, Ladder{10, 30, 8},
                         Ladder{4, 40, 4}, Ladder{1, 46, 1}, Ladder{40, 4, 4}, Ladder{46, 1, 1}})
    networks.push_back({"Ladder/D:" + std::to_string(l.spine) + "/k:" + std::to_string(l.trap) +
                            "/m:" + std::to_string(l.entries),
                        testing::LadderNetwork(l.spine, l.trap, l.entries), INT64_MAX, false});
  struct Chain {
    int length, entries;
  };
  for (const Chain c : {Chain{46, 2}, Chain{24, 24}, Chain{4, 44}})
    networks.push_back({"Chain/D:" + std::to_string(c.length) + "/m:" + std::to_string(c.entries),
                        testing::ChainNetwork(c.length, c.entries)});
  return networks;
}

void RegisterAll() {
  static const std::vector<NamedNetwork> networks = Networks();
  for (const NamedNetwork& n : networks) {
    const NamedNetwork* network = &n;
    const std::int64_t gap_limit = std::min(n.limit, DENSE_GAPS);
    benchmark::RegisterBenchmark(("Paths/" + n.name + "/enumerator").c_str(), [network](benchmark::State& s) {
      Throughput<PathEnumerator>(s, network->net, network->limit);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Paths/" + n.name + "/always_test").c_str(), [network](benchmark::State& s) {
      Throughput<AlwaysTestSearch>(s, network->net, network->limit);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Paths/" + n.name + "/early_exit").c_str(), [network](benchmark::State& s) {
      Throughput<EarlyExitSearch>(s, network->net, network->limit);
    })->Unit(benchmark::kMicrosecond);
    if (n.plain)
      benchmark::RegisterBenchmark(("Paths/" + n.name + "/plain").c_str(), [network](benchmark::State& s) {
        Throughput<PlainSearch>(s, network->net, network->limit);
      })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Gap/" + n.name).c_str(), [network, gap_limit](benchmark::State& s) {
      WorstGap(s, network->net, gap_limit);
    })->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace korvale

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  korvale::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
