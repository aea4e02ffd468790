#include "counting/path_ranking.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "network/path_enumerator.h"

namespace korvale {
namespace {

using NodeSet = PathNetwork::NodeSet;

// The beginning of a path: its Path Sum so far and, for each link, NODE_LIMIT + 1 - slot, packed
// eight to a word from the high byte down. Of two beginnings that end at the same node the one
// whose order is lexicographically smaller comes first in the path finder's order (it takes a
// higher slot where they part); neither can be the start of the other, as both are simple and end
// at that node.
struct Beginning {
  float sum = 0;
  int links = 0;
  std::array<std::uint64_t, (NODE_LIMIT + 7) / 8> order{};

  void Append(int slot) {
    order[static_cast<std::size_t>(links / 8)] |= std::uint64_t(NODE_LIMIT + 1 - slot) << (56 - 8 * (links % 8));
    ++links;
  }
  int Slot(int link) const {
    return NODE_LIMIT + 1 - static_cast<int>((order[static_cast<std::size_t>(link / 8)] >> (56 - 8 * (link % 8))) & 0xff);
  }
};

// How far sum a is ahead of sum b in the ranking, negative when behind; exact in double.
double Lead(PathRanking ranking, float a, float b) {
  const double lead = static_cast<double>(a) - static_cast<double>(b);
  return ranking == PathRanking::Strongest ? lead : -lead;
}

// The lead in Path Sum that no rest of a path can take away. Every sum along a path stays within
// reach, the total of the largest value magnitude leaving each node; each of at most NODE_LIMIT - 1
// further additions rounds by at most half the spacing of singles below twice reach, so two sums
// at least 64 such spacings apart can never meet. Where a sum could overflow, no lead is safe.
double SafeLead(const PathNetwork& network) {
  double reach = 0;
  for (NodeSet rest = network.Nodes(); rest != 0; rest &= rest - 1) {
    double largest = 0;
    for (const PathNetwork::Link& link : network.LinksOf(std::countr_zero(rest))) {
      if (!std::isfinite(link.value)) return std::numeric_limits<double>::infinity();
      largest = std::max(largest, static_cast<double>(std::fabs(link.value)));
    }
    reach += largest;
  }
  reach *= 1 + 0x1p-10;  // the rounding on the way
  if (reach >= FLT_MAX / 2) return std::numeric_limits<double>::infinity();
  const int exponent = reach > 0 ? std::max(std::ilogb(reach), FLT_MIN_EXP - 1) : FLT_MIN_EXP - 1;
  return std::ldexp(1.0, exponent - (FLT_MANT_DIG - 1) + 6);
}

// Drops every beginning that k others beat whatever follows, safe being the lead that nothing
// following can take away (0 at the To node, where nothing follows). Another beats a beginning
// when its sum is at least as good and it comes earlier, or when it leads by more than safe; that
// relation is transitive, so counting only the kept beats suffices. What stays is in ranking
// order: the better sum first, equal sums in the path finder's order. Comparing a beginning with
// a kept one spends a step of the budget.
void KeepContenders(std::vector<Beginning>& beginnings, std::size_t k, PathRanking ranking, double safe,
                    WorkBudget& budget) {
  const auto in_ranking_order = [ranking](const Beginning& a, const Beginning& b) {
    if (a.sum != b.sum) return ranking == PathRanking::Strongest ? a.sum > b.sum : a.sum < b.sum;
    return a.order < b.order;
  };
  if (beginnings.size() <= k) {
    std::sort(beginnings.begin(), beginnings.end(), in_ranking_order);
    return;
  }
  // Those that the k-th best sum leads by more than safe are beaten by the k best at once.
  std::vector<float> sums(beginnings.size());
  std::transform(beginnings.begin(), beginnings.end(), sums.begin(), [](const Beginning& b) { return b.sum; });
  const auto kth = sums.begin() + static_cast<std::ptrdiff_t>(k - 1);
  if (ranking == PathRanking::Strongest) {
    std::nth_element(sums.begin(), kth, sums.end(), std::greater<>());
  } else {
    std::nth_element(sums.begin(), kth, sums.end());
  }
  const float kth_sum = *kth;
  beginnings.erase(std::partition(beginnings.begin(), beginnings.end(),
                                  [&](const Beginning& b) { return Lead(ranking, kth_sum, b.sum) <= safe; }),
                   beginnings.end());
  std::sort(beginnings.begin(), beginnings.end(), in_ranking_order);
  // The kept are compacted to the front; those before far lead the current one by more than safe.
  std::size_t kept = 0;
  std::size_t far = 0;
  for (std::size_t b = 0; b < beginnings.size(); ++b) {
    const Beginning& current = beginnings[b];
    while (far < kept && Lead(ranking, beginnings[far].sum, current.sum) > safe) ++far;
    if (far >= k) break;  // and so for every one after
    std::size_t beaten_by = far;
    budget.Spend(kept - far);
    for (std::size_t j = far; j < kept && beaten_by < k; ++j)
      if (beginnings[j].order < current.order) ++beaten_by;
    if (beaten_by < k) beginnings[kept++] = current;
  }
  beginnings.resize(kept);
}

// Carries the beginnings of paths through the components in order; the visitor of the listing
// inside a component.
class Ranker {
 public:
  Ranker(const PathNetwork& network, std::size_t k, PathRanking ranking, WorkBudget& budget)
      : network_(network), k_(k), ranking_(ranking), budget_(budget), safe_(SafeLead(network)) {
    limit_.fill(FirstLimit());
  }

  // Leaves the best paths in Best(); false when the budget ran out.
  bool Run() {
    at_[network_.From()].push_back(Beginning{});
    for (int component = 0; component + 1 < network_.ComponentCount(); ++component) {
      for (NodeSet rest = network_.Members(component); rest != 0; rest &= rest - 1) {
        const int node = std::countr_zero(rest);
        if (at_[node].empty()) continue;
        KeepContenders(at_[node], k_, ranking_, safe_, budget_);
        carried_ = std::move(at_[node]);
        at_[node] = {};
        sums_.resize(static_cast<std::size_t>(NODE_LIMIT) * carried_.size());
        for (std::size_t i = 0; i < carried_.size(); ++i) sums_[i] = carried_[i].sum;
        depth_ = 0;
        if (!network_.ListInnerPaths(node, 0, budget_, *this)) return false;
      }
    }
    KeepContenders(at_[network_.To()], k_, ranking_, 0, budget_);
    return true;
  }

  // The best paths, in ranking order.
  const std::vector<Beginning>& Best() const { return at_[network_.To()]; }

  // Where an inner path ends, the beginnings go on along each link that leaves the component.
  void Arrive(int node) {
    const std::size_t n = carried_.size();
    for (const PathNetwork::Link& link : network_.LinksOf(node)) {
      if (network_.ComponentOf(link.target) == network_.ComponentOf(node)) continue;
      budget_.Spend(n);  // when it runs out, the listing stops at its next step
      std::vector<Beginning>& at_target = at_[link.target];
      const float* sums = &sums_[depth_ * n];
      if (at_target.empty()) at_target.reserve(16);
      for (std::size_t i = 0; i < n; ++i) {
        Beginning next = carried_[i];
        for (std::size_t d = 0; d < depth_; ++d) next.Append(inner_[d]);
        next.Append(link.slot);
        next.sum = AddToPathSum(sums[i], link.value);
        at_target.push_back(next);
      }
      if (at_target.size() >= limit_[link.target]) {
        KeepContenders(at_target, k_, ranking_, link.target == network_.To() ? 0 : safe_, budget_);
        limit_[link.target] = std::max(FirstLimit(), 2 * at_target.size());
      }
    }
  }

  void Enter(const PathNetwork::Link& link) {
    const std::size_t n = carried_.size();
    budget_.Spend(n);
    const float* sums = &sums_[depth_ * n];
    float* next = &sums_[(depth_ + 1) * n];
    for (std::size_t i = 0; i < n; ++i) next[i] = AddToPathSum(sums[i], link.value);
    inner_[depth_++] = link.slot;
  }

  void Leave() { --depth_; }

 private:
  // The number of beginnings at a node before the first weeding: enough that weeding is rare.
  std::size_t FirstLimit() const { return k_ < (std::size_t{1} << 20) ? 4 * k_ + 1024 : SIZE_MAX; }

  const PathNetwork& network_;
  std::size_t k_;
  PathRanking ranking_;
  WorkBudget& budget_;
  double safe_;
  // Per node: the beginnings that have reached it from outside its component.
  std::array<std::vector<Beginning>, NODE_LIMIT + 1> at_;
  std::array<std::size_t, NODE_LIMIT + 1> limit_{};
  // The beginnings carried through the component being listed, their sums at every depth of the
  // inner path (depth d at [d * count, (d + 1) * count)), and the slots of the inner path.
  std::vector<Beginning> carried_;
  std::vector<float> sums_;
  std::array<std::int8_t, NODE_LIMIT> inner_{};
  std::size_t depth_ = 0;
};

// The path a beginning at the To node stands for, with its Path Sum recomputed in path order.
RankedPath Traced(const NetworkStore& store, int from_node, const Beginning& path) {
  RankedPath traced;
  traced.nodes.push_back(static_cast<std::int16_t>(from_node));
  int node = from_node;
  for (int i = 0; i < path.links; ++i) {
    const int next = store.LinkTable[node][path.Slot(i)];
    traced.sum = AddToPathSum(traced.sum, store.ValueTable[node][next]);
    traced.nodes.push_back(static_cast<std::int16_t>(next));
    node = next;
  }
  return traced;
}

// The k best by listing every path: the number of each is its place in the listing.
RankedPaths ListedBest(const NetworkStore& store, int from_node, int to_node, std::size_t k, PathRanking ranking,
                       const PathSearchLimits& limits) {
  struct Listed {
    float sum;
    std::uint64_t number;
    std::vector<std::int16_t> nodes;
  };
  const auto ahead = [ranking](float sum_a, std::uint64_t number_a, float sum_b, std::uint64_t number_b) {
    const double lead = Lead(ranking, sum_a, sum_b);
    return lead > 0 || (lead == 0 && number_a < number_b);
  };
  const auto before = [&ahead](const Listed& a, const Listed& b) { return ahead(a.sum, a.number, b.sum, b.number); };
  // A heap of the best so far, the last of them on top.
  std::vector<Listed> best;
  PathEnumerator paths(store, from_node, to_node);
  std::uint64_t found = 0;
  const bool complete = ListEveryPath(paths, limits, [&](const PathEnumerator& path, std::uint64_t number) {
    found = number;
    if (best.size() == k) {
      if (!ahead(path.PathSum(), number, best.front().sum, best.front().number)) return;
      std::pop_heap(best.begin(), best.end(), before);
      best.pop_back();
    }
    best.push_back(Listed{path.PathSum(), number, {path.PathList().begin(), path.PathList().end()}});
    std::push_heap(best.begin(), best.end(), before);
  });
  std::sort_heap(best.begin(), best.end(), before);
  RankedPaths ranked{{}, mpz_class(static_cast<unsigned long>(found)), true, complete};
  for (Listed& path : best)
    ranked.paths.push_back(RankedPath{std::move(path.nodes), path.sum, mpz_class(static_cast<unsigned long>(path.number))});
  return ranked;
}

}  // namespace

RankedPaths RankPaths(const NetworkStore& store, int from_node, int to_node, std::size_t k, PathRanking ranking,
                      const PathSearchLimits& limits) {
  if (k == 0) return {};
  const PathNetwork network(store, from_node, to_node);
  if (network.Empty()) return {};
  if (!network.OneComponent()) {
    WorkBudget budget(limits.component_work);
    const PathCounts counts(network, budget);
    Ranker ranker(network, k, ranking, budget);
    if (counts.Complete() && ranker.Run()) {
      RankedPaths ranked;
      ranked.paths_found = counts.Total();
      std::vector<std::int8_t> slots;
      for (const Beginning& best : ranker.Best()) {
        slots.clear();
        for (int i = 0; i < best.links; ++i) slots.push_back(static_cast<std::int8_t>(best.Slot(i)));
        std::optional<mpz_class> number = counts.NumberOf(slots, budget);
        if (!number) break;
        RankedPath path = Traced(store, from_node, best);
        path.number = std::move(*number);
        ranked.paths.push_back(std::move(path));
      }
      if (ranked.paths.size() == ranker.Best().size()) return ranked;
    }
  }
  return ListedBest(store, from_node, to_node, k, ranking, limits);
}

}  // namespace korvale
