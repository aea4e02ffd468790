#include "counting/path_estimate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <queue>
#include <vector>

#include "counting/path_components.h"

namespace korvale {
namespace {

using NodeSet = PathNetwork::NodeSet;

// xoshiro256** (Blackman and Vigna), seeded through splitmix64: the same numbers everywhere.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15u;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      word = z ^ (z >> 31);
    }
  }
  std::uint64_t Next() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }
  // A number from 0 up to 1, not 1.
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // A whole number from 0 to n - 1, each alike (Lemire's method; n from 1 to 2^32).
  std::uint32_t Below(std::uint32_t n) {
    std::uint64_t product = (Next() >> 32) * n;
    if (static_cast<std::uint32_t>(product) < n) {
      const std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
      while (static_cast<std::uint32_t>(product) < threshold) product = (Next() >> 32) * n;
    }
    return static_cast<std::uint32_t>(product >> 32);
  }

 private:
  std::array<std::uint64_t, 4> state_{};
};

// The probes' search: the links of each node, and the nodes that link to each.
class Prober {
 public:
  explicit Prober(const PathNetwork& network) : network_(network) {
    for (NodeSet rest = network.Nodes(); rest != 0; rest &= rest - 1) {
      const int n = std::countr_zero(rest);
      for (const PathNetwork::Link& link : network.LinksOf(n)) {
        const NodeSet bit = PathNetwork::Bit(link.target);
        repeats_ |= (targets_[n] & bit) != 0 ? PathNetwork::Bit(n) : 0;
        targets_[n] |= bit;
        predecessors_[link.target] |= PathNetwork::Bit(n);
      }
    }
  }

  // One probe's weight, each target chosen with a chance in proportion to its slots times
  // powers[k], k the nodes it leads on to.
  double Probe(Generator& generator, const std::array<double, NODE_LIMIT + 1>& powers) const {
    const int to = network_.To();
    int node = network_.From();
    NodeSet allowed = network_.Nodes() & ~PathNetwork::Bit(node);
    double weight = 1;
    std::array<double, NODE_LIMIT> shares;
    std::array<std::int8_t, NODE_LIMIT> candidates;
    for (;;) {
      const NodeSet reach = ReachingTo(allowed);
      const NodeSet open = targets_[node] & reach;
      int count = 0;
      double total = 0;
      for (NodeSet rest = open; rest != 0; rest &= rest - 1) {
        const int c = std::countr_zero(rest);
        const double share = Slots(node, c) * powers[static_cast<std::size_t>(std::popcount(Onward(c, reach)))];
        candidates[static_cast<std::size_t>(count)] = static_cast<std::int8_t>(c);
        shares[static_cast<std::size_t>(count++)] = share;
        total += share;
      }
      double pick = generator.Unit() * total;
      int chosen = 0;
      while (chosen + 1 < count && pick >= shares[static_cast<std::size_t>(chosen)]) pick -= shares[static_cast<std::size_t>(chosen++)];
      const int next = candidates[static_cast<std::size_t>(chosen)];
      weight *= total / shares[static_cast<std::size_t>(chosen)] * Slots(node, next);
      if (next == to) return weight;
      node = next;
      allowed &= ~PathNetwork::Bit(node);
    }
  }

 private:
  // The nodes of allowed from which the To node is reached through nodes of allowed only, and the
  // To node.
  NodeSet ReachingTo(NodeSet allowed) const {
    NodeSet reached = PathNetwork::Bit(network_.To());
    NodeSet frontier = reached;
    while (frontier != 0 && (allowed & ~reached) != 0) {
      NodeSet grown = 0;
      for (; frontier != 0; frontier &= frontier - 1) grown |= predecessors_[std::countr_zero(frontier)];
      frontier = grown & allowed & ~reached;
      reached |= frontier;
    }
    return reached;
  }

  int Slots(int node, int target) const {
    if ((repeats_ & PathNetwork::Bit(node)) == 0) return 1;
    int slots = 0;
    for (const PathNetwork::Link& link : network_.LinksOf(node)) slots += link.target == target;
    return slots;
  }
  // The nodes of reach that c leads to through nodes of reach other than itself.
  NodeSet Onward(int c, NodeSet reach) const {
    const NodeSet within = reach & ~PathNetwork::Bit(c);
    NodeSet reached = targets_[c] & within;
    NodeSet frontier = reached;
    while (frontier != 0 && reached != within) {
      NodeSet grown = 0;
      for (; frontier != 0 && (grown | reached) != within; frontier &= frontier - 1) grown |= targets_[std::countr_zero(frontier)];
      frontier = grown & within & ~reached;
      reached |= frontier;
    }
    return reached;
  }

  const PathNetwork& network_;
  std::array<NodeSet, NODE_LIMIT + 1> targets_{};
  std::array<NodeSet, NODE_LIMIT + 1> predecessors_{};
  NodeSet repeats_ = 0;  // nodes whose rows hold a target twice
};

// The shape of a generalized Pareto distribution fitted to exceedances (ascending, all positive),
// by Zhang and Stephens' empirical Bayes method with the weak prior towards 1/2 that Pareto
// smoothed importance sampling adds: above 0 a heavy tail, below it a bounded one.
double FittedShape(const std::vector<double>& exceedances) {
  const auto n = static_cast<double>(exceedances.size());
  const int m = 30 + static_cast<int>(std::sqrt(n));
  const double quartile = exceedances[static_cast<std::size_t>(std::max(0.0, std::floor(n / 4 + 0.5) - 1))];
  std::vector<double> theta(static_cast<std::size_t>(m));
  std::vector<double> likelihood(static_cast<std::size_t>(m));
  const auto mean_log = [&exceedances, n](double t) {
    double sum = 0;
    for (const double x : exceedances) sum += std::log1p(-t * x);
    return sum / n;
  };
  for (int j = 0; j < m; ++j) {
    const double t = 1 / exceedances.back() + (1 - std::sqrt(m / (j + 0.5))) / (3 * quartile);
    const double k = mean_log(t);
    theta[static_cast<std::size_t>(j)] = t;
    const double l = n * (std::log(-t / k) - k - 1);
    // A candidate at the very edge of the largest exceedance has none.
    likelihood[static_cast<std::size_t>(j)] = std::isfinite(l) ? l : -HUGE_VAL;
  }
  double posterior = 0;
  double total = 0;
  for (int j = 0; j < m; ++j) {
    double sum = 0;
    for (int i = 0; i < m; ++i) sum += std::exp(likelihood[static_cast<std::size_t>(i)] - likelihood[static_cast<std::size_t>(j)]);
    const double weight = 1 / sum;
    posterior += theta[static_cast<std::size_t>(j)] * weight;
    total += weight;
  }
  if (!(total > 0)) return 0;
  const double k = mean_log(posterior / total);
  return (n * k + 10 * 0.5) / (n + 10);
}

// How many standard errors of the mean the interval reaches to either side, for n weights of the
// given kurtosis: the normal quantile of 97.5 %, widened as Student's t widens it where the standard
// error is measured from nu weights, with nu as small as the kurtosis makes the standard error
// uncertain (Welch and Satterthwaite's approximation; a normal sample's has nu = n). The skewness
// of a mean of weights this skewed costs the normal 95 % interval a per cent or so of its
// coverage, and more where the tail index nears 1/2: the wider quantile keeps it at 95 % or more.
double Reach(double n, double kurtosis) {
  const double nu = std::max(4.0, 2 * n / std::max(kurtosis - 1, 2 / n));
  const double z = 2.241402727604947;
  const double z3 = z * z * z;
  return z + (z3 + z) / (4 * nu) + (5 * z3 * z * z + 16 * z3 + 3 * z) / (96 * nu * nu);
}

// How many of n weights make their tail.
std::size_t TailSize(std::size_t n) {
  const auto count = static_cast<double>(n);
  return static_cast<std::size_t>(std::max(1.0, std::min(count / 5, 3 * std::sqrt(count))));
}

// The shape of the tail of the weights above the least of `largest` (ascending); 0 where too few
// stand above it to have a tail (nearly all alike).
double ShapeAbove(const std::vector<double>& largest) {
  std::vector<double> exceedances;
  for (const double weight : largest)
    if (weight > largest.front()) exceedances.push_back(weight - largest.front());
  return exceedances.size() < 5 ? 0 : FittedShape(exceedances);
}

// The weights of probes as they come: their mean and the sums of the second, third and fourth
// powers of their differences from it (Terriberry's update; the fourth needs the third), in long
// double, since a weight may pass 10^80 and its fourth power 10^320; and the largest, for the tail,
// in a heap with the least of them on top.
class Weights {
 public:
  explicit Weights(std::size_t tail) : tail_(tail) {}

  void Add(double weight) {
    const auto k = static_cast<long double>(++count_);
    const long double delta = weight - mean_;
    const long double share = delta / k;
    const long double term = delta * share * (k - 1);
    mean_ += share;
    m4_ += term * share * share * (k * k - 3 * k + 3) + 6 * share * share * m2_ - 4 * share * m3_;
    m3_ += term * share * (k - 2) - 3 * share * m2_;
    m2_ += term;
    if (largest_.size() <= tail_) {
      largest_.push(weight);
    } else if (weight > largest_.top()) {
      largest_.pop();
      largest_.push(weight);
    }
  }

  long double Mean() const { return mean_; }
  // The variance of a weight, as measured.
  long double Variance() const { return m2_ / static_cast<long double>(count_); }
  double Kurtosis() const {
    const long double variance = Variance();
    return variance > 0 ? static_cast<double>(m4_ / static_cast<long double>(count_) / (variance * variance)) : 3;
  }
  // The shape of the tail of the weights so far; empties the largest.
  double TailShape() {
    std::vector<double> largest;
    for (; !largest_.empty(); largest_.pop()) largest.push_back(largest_.top());
    return ShapeAbove(largest);
  }

 private:
  std::size_t tail_;
  std::uint64_t count_ = 0;
  long double mean_ = 0;
  long double m2_ = 0;
  long double m3_ = 0;
  long double m4_ = 0;
  std::priority_queue<double, std::vector<double>, std::greater<>> largest_;
};

// The chances the probes give a target that leads on to more nodes: in proportion to base^k for k
// nodes. A base above 1 leans towards the larger parts of the network, where most paths are; the
// best base for a network is chosen by trial probes.
constexpr std::array<double, 4> BASES = {1.0, 1.15, 1.3, 1.5};

std::array<double, NODE_LIMIT + 1> Powers(double base) {
  std::array<double, NODE_LIMIT + 1> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * base;
  return powers;
}

}  // namespace

double TailShape(std::vector<double> weights) {
  if (weights.size() < 2) return 0;
  const std::size_t tail = std::min(TailSize(weights.size()), weights.size() - 1);
  std::nth_element(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(tail), weights.end(), std::greater<>());
  std::vector<double> largest(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(tail + 1));
  std::sort(largest.begin(), largest.end());
  return ShapeAbove(largest);
}

PathEstimate EstimatePaths(const Network& whole, int from_node, int to_node, const EstimateLimits& limits) {
  PathEstimate estimate;
  estimate.probes = std::max<std::uint64_t>(limits.probes, 2);
  const PathNetwork network(whole, from_node, to_node);
  if (network.Empty()) {
    estimate.interval = true;  // every probe ends at once, with nothing
    return estimate;
  }
  const Prober prober(network);
  Generator generator(limits.seed);
  // The base whose trial probes vary the least, relative to their mean. The trials are not part of
  // the estimate, which so stays unbiased.
  const std::uint64_t trials = std::max<std::uint64_t>(estimate.probes / 20, 50);
  double base = 1;
  long double least = 0;
  for (const double candidate : BASES) {
    const std::array<double, NODE_LIMIT + 1> powers = Powers(candidate);
    Weights trial(1);
    for (std::uint64_t i = 0; i < trials; ++i) trial.Add(prober.Probe(generator, powers));
    const long double spread = trial.Variance() / (trial.Mean() * trial.Mean());
    if (candidate == BASES[0] || spread < least) {
      least = spread;
      base = candidate;
    }
  }
  const std::array<double, NODE_LIMIT + 1> powers = Powers(base);
  const auto n = static_cast<double>(estimate.probes);
  Weights weights(TailSize(estimate.probes));
  for (std::uint64_t i = 0; i < estimate.probes; ++i) weights.Add(prober.Probe(generator, powers));
  estimate.paths = static_cast<double>(weights.Mean());
  estimate.standard_error = static_cast<double>(std::sqrt(weights.Variance() * n / (n - 1) / n));
  estimate.tail_index = weights.TailShape();
  estimate.interval = estimate.tail_index < ESTIMATE_TAIL_LIMIT;
  const double reach = Reach(n, weights.Kurtosis()) * estimate.standard_error;
  estimate.low = std::max(0.0, estimate.paths - reach);
  estimate.high = estimate.paths + reach;
  estimate.base = base;
  return estimate;
}

}  // namespace korvale
