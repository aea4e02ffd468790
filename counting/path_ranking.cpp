#include "counting/path_ranking.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "counting/listed_best.h"
#include "counting/parallel_search.h"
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
    const auto at = static_cast<unsigned>(links++);
    order[at / 8] |= std::uint64_t(NODE_LIMIT + 1 - slot) << (56 - 8 * (at % 8));
  }
  int Slot(int link) const {
    const auto at = static_cast<unsigned>(link);
    return NODE_LIMIT + 1 - static_cast<int>((order[at / 8] >> (56 - 8 * (at % 8))) & 0xff);
  }
};

// The lists of nodes done with, kept for the nodes still to come, so that a ranking allocates only
// while its lists grow.
template <typename T>
class SpareLists {
 public:
  void Reserve(std::size_t lists) { spare_.reserve(lists); }
  // Room for a node's list: that of a node done with, where there is one, else `fresh` places.
  void Provide(std::vector<T>& list, std::size_t fresh = 0) {
    if (spare_.empty()) {
      list.reserve(fresh);
      return;
    }
    list = std::move(spare_.back());
    spare_.pop_back();
  }
  void Release(std::vector<T>& list) {
    list.clear();
    if (list.capacity() != 0) spare_.push_back(std::move(list));
  }

 private:
  std::vector<std::vector<T>> spare_;
};

// The places a node's first list of beginnings takes.
constexpr std::size_t BEGINNINGS_AT_FIRST = 16;

// The lead in Path Sum that no rest of a path can take away, for a network whose sums along a
// path all stay within reach (see PathNetwork::Reach). Each of at most NODE_LIMIT - 1 further
// additions rounds by at most half the spacing of singles below twice reach, so two sums at least
// 64 such spacings apart can never meet. Where a sum could overflow, no lead is safe.
double SafeLead(double reach) {
  reach *= 1 + 0x1p-10;  // the rounding on the way
  if (!(reach < FLT_MAX / 2)) return std::numeric_limits<double>::infinity();
  const int exponent = reach > 0 ? std::max(std::ilogb(reach), FLT_MIN_EXP - 1) : FLT_MIN_EXP - 1;
  return std::ldexp(1.0, exponent - (FLT_MANT_DIG - 1) + 6);
}

// Drops every beginning that k others beat whatever follows, safe being the lead that nothing
// following can take away (0 at the To node, where nothing follows). Another beats a beginning
// when its sum is at least as good and it comes earlier, or when it leads by more than safe; that
// relation is transitive, so counting only the kept beats suffices. What stays is in ranking
// order: the better sum first, equal sums in the path finder's order. Comparing a beginning with
// a kept one spends a step of the budget. sums is room to work in.
void KeepContenders(std::vector<Beginning>& beginnings, std::size_t k, PathRanking ranking, double safe,
                    WorkBudget& budget, std::vector<float>& sums) {
  const auto in_ranking_order = [ranking](const Beginning& a, const Beginning& b) {
    if (a.sum != b.sum) return ranking == PathRanking::Strongest ? a.sum > b.sum : a.sum < b.sum;
    return a.order < b.order;
  };
  if (beginnings.size() <= k) {
    if (beginnings.size() > 1) std::sort(beginnings.begin(), beginnings.end(), in_ranking_order);
    return;
  }
  if (k == 1) {
    // Mostly the best leads every other by more than safe, and stays alone.
    const auto best = std::min_element(beginnings.begin(), beginnings.end(), in_ranking_order);
    const float best_sum = best->sum;
    if (std::all_of(beginnings.begin(), beginnings.end(), [&](const Beginning& b) {
          return &b == &*best || Lead(ranking, best_sum, b.sum) > safe;
        })) {
      if (best != beginnings.begin()) beginnings.front() = *best;
      beginnings.erase(beginnings.begin() + 1, beginnings.end());
      return;
    }
  } else if (beginnings.size() > 4 * k) {
    // Those that the k-th best sum leads by more than safe are beaten by the k best at once.
    sums.resize(beginnings.size());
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
  }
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
    if (beaten_by < k) {
      if (kept != b) beginnings[kept] = current;
      ++kept;
    }
  }
  beginnings.resize(kept);
}

// The number of beginnings at a node before the first weeding: enough that weeding is rare.
std::size_t FirstLimit(std::size_t k) { return k < (std::size_t{1} << 20) ? 4 * k + 1024 : SIZE_MAX; }

// Carries the beginnings of paths through the components in order; the visitor of the listing
// inside a component.
class Ranker {
 public:
  Ranker(const PathNetwork& network, std::size_t k, PathRanking ranking, WorkBudget& budget)
      : network_(network), k_(k), ranking_(ranking), budget_(budget), safe_(SafeLead(network.Reach())) {
    limit_.fill(FirstLimit(k));
    spare_.Reserve(NODE_LIMIT + 1);
  }

  // Leaves the best paths in Best(); false when the budget ran out.
  bool Run() {
    spare_.Provide(at_[network_.From()], BEGINNINGS_AT_FIRST);
    at_[network_.From()].push_back(Beginning{});
    for (int component = 0; component + 1 < network_.ComponentCount(); ++component) {
      for (NodeSet rest = network_.Members(component); rest != 0; rest &= rest - 1) {
        const int node = std::countr_zero(rest);
        if (at_[node].empty()) continue;
        KeepContenders(at_[node], k_, ranking_, safe_, budget_, weeding_);
        std::swap(carried_, at_[node]);
        spare_.Release(at_[node]);
        depth_ = 0;
        if (network_.Single(component)) {
          // No inner path but the node itself.
          Arrive(node);
          if (!budget_.Spend(1)) return false;
          continue;
        }
        sums_.resize(static_cast<std::size_t>(NODE_LIMIT) * carried_.size());
        for (std::size_t i = 0; i < carried_.size(); ++i) sums_[i] = carried_[i].sum;
        if (!network_.ListInnerPaths(node, 0, budget_, *this)) return false;
      }
    }
    KeepContenders(at_[network_.To()], k_, ranking_, 0, budget_, weeding_);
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
      if (at_target.capacity() == 0) spare_.Provide(at_target, BEGINNINGS_AT_FIRST);
      for (std::size_t i = 0; i < n; ++i) {
        Beginning& next = at_target.emplace_back(carried_[i]);
        for (std::size_t d = 0; d < depth_; ++d) next.Append(inner_[d]);
        next.Append(link.slot);
        next.sum = AddToPathSum(depth_ == 0 ? carried_[i].sum : sums_[depth_ * n + i], link.value);
      }
      if (at_target.size() >= limit_[link.target]) {
        KeepContenders(at_target, k_, ranking_, link.target == network_.To() ? 0 : safe_, budget_, weeding_);
        limit_[link.target] = std::max(FirstLimit(k_), 2 * at_target.size());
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

  const PathNetwork& network_;
  std::size_t k_;
  PathRanking ranking_;
  WorkBudget& budget_;
  double safe_;
  // Per node: the beginnings that have reached it from outside its component.
  std::array<std::vector<Beginning>, NODE_LIMIT + 1> at_;
  std::array<std::size_t, NODE_LIMIT + 1> limit_{};
  SpareLists<Beginning> spare_;
  std::vector<float> weeding_;
  // The beginnings carried through the component being listed, their sums at every depth of the
  // inner path (depth d at [d * count, (d + 1) * count), set where the component is more than one
  // node), and the slots of the inner path.
  std::vector<Beginning> carried_;
  std::vector<float> sums_;
  std::array<std::int8_t, NODE_LIMIT> inner_{};
  std::size_t depth_ = 0;
};

// Where the beginnings kept at a node are in a table, from begin to before end: one word, written
// and read whole, as a node's are mostly read soon after they are written.
class KeptRange {
 public:
  KeptRange() = default;
  KeptRange(std::size_t begin, std::size_t end) : word_(std::uint64_t{end} << 32 | std::uint32_t(begin)) {}
  std::uint32_t Begin() const { return static_cast<std::uint32_t>(word_); }
  std::uint32_t End() const { return static_cast<std::uint32_t>(word_ >> 32); }

 private:
  std::uint64_t word_ = 0;
};

// The one best path through a network without loops, by its beginnings carried node by node in
// topological order. Each node keeps the beginnings that end there and might still become the
// best: a node gathers them from the nodes that link to it, and only a tie in the ranking looks
// back along the links taken.
class OneRankerWithoutLoops {
 public:
  OneRankerWithoutLoops(const PathNetwork& network, PathRanking ranking, WorkBudget& budget)
      : network_(network), ranking_(ranking), budget_(budget) {}

  // Keeps at each node the beginnings reaching it that no other reaching it beats whatever
  // follows, each as it comes: whether one beats another is transitive, so those kept are the
  // same whatever the order they come in. At the To node (margin 0) one is left, in best; false
  // when the budget ran out.
  bool Run(std::vector<Beginning>& best) {
    const double safe = SafeLead(network_.Reach());
    one_.reserve(2 * static_cast<std::size_t>(std::popcount(network_.Nodes())));
    one_.push_back(Extension{0, 0, 0, 0});
    kept_at_[network_.From()] = KeptRange(0, 1);
    for (int component = 1; component < network_.ComponentCount(); ++component) {
      const int node = std::countr_zero(network_.Members(component));
      const bool at_to = node == network_.To();
      const double margin = at_to ? 0 : safe;
      const auto first = static_cast<std::uint32_t>(one_.size());
      std::uint64_t steps = 0;
      bool within_budget = true;
      // Mostly one is kept, held here until the node is done; then either of two beats the other
      // whatever follows.
      Extension alone{};
      bool one_alone = false;
      network_.ForLinksInto(node, [&](int source, const PathNetwork::Link& link) __attribute__((always_inline)) {
        const std::uint32_t begin = kept_at_[source].Begin(), end = kept_at_[source].End();
        steps += end - begin;
        for (std::uint32_t b = begin; b < end; ++b) {
          const Extension next{AddToPathSum(one_[b].sum, link.value), b, link.slot, one_[b].links + 1};
          if (one_alone) {
            const double lead = Lead(ranking_, alone.sum, next.sum);
            if (std::fabs(lead) > margin) [[likely]] {
              const bool replaced = lead < 0;
              alone.sum = replaced ? next.sum : alone.sum;
              alone.extends = replaced ? next.extends : alone.extends;
              alone.slot = replaced ? next.slot : alone.slot;
              alone.links = replaced ? next.links : alone.links;
              continue;
            }
            one_.push_back(alone);
            one_alone = false;
          } else if (one_.size() == first) {
            alone = next;
            one_alone = true;
            continue;
          }
          within_budget = within_budget && Weigh(first, next, margin);
        }
      });
      if (one_alone) one_.push_back(alone);
      if (!within_budget || !budget_.Spend(steps)) return false;
      if (at_to) {
        best.push_back(Written(one_.back()));
        break;
      }
      kept_at_[node] = KeptRange(first, one_.size());
    }
    return true;
  }

 private:
  // A beginning kept is told by its sum and the one it extends by one link (the From node's, the
  // first, by nothing): a beginning is written out whole only at the To node, and only where two
  // sums come near does the order of two beginnings look back along the links.
  struct Extension {
    float sum;
    std::uint32_t extends;  // in one_
    int slot;
    int links;
  };

  // Keeps next among those kept from first on unless one of them beats it, and drops those it
  // beats; false when the budget ran out.
  bool Weigh(std::uint32_t first, const Extension& next, double margin) {
    const auto kept = std::span<Extension>(one_).subspan(first);
    if (!budget_.Spend(kept.size())) return false;
    const auto beats_next = [&](const Extension& one) {
      const double lead = Lead(ranking_, one.sum, next.sum);
      return lead > margin || (lead >= 0 && Earlier(one, next));
    };
    if (std::any_of(kept.begin(), kept.end(), beats_next)) return true;
    const auto beaten_by_next = [&](const Extension& one) {
      const double lead = Lead(ranking_, next.sum, one.sum);
      return lead > margin || (lead >= 0 && Earlier(next, one));
    };
    one_.erase(std::remove_if(one_.begin() + first, one_.end(), beaten_by_next), one_.end());
    one_.push_back(next);
    return true;
  }

  // Whether beginning a comes before b in the path finder's order, of two that end at one node
  // (so are never the same, nor one the start of the other): they part after the last beginning
  // both extend, where the earlier takes the higher slot.
  bool Earlier(Extension a, Extension b) const {
    while (a.links > b.links) a = one_[a.extends];
    while (b.links > a.links) b = one_[b.extends];
    while (a.extends != b.extends) {
      a = one_[a.extends];
      b = one_[b.extends];
    }
    return a.slot > b.slot;
  }

  // The whole beginning that a kept one stands for.
  Beginning Written(const Extension& last) const {
    std::array<std::int8_t, NODE_LIMIT> slots;
    for (Extension at = last; at.links > 0; at = one_[at.extends]) slots[static_cast<std::size_t>(at.links - 1)] = at.slot;
    Beginning written;
    for (int i = 0; i < last.links; ++i) written.Append(slots[static_cast<std::size_t>(i)]);
    written.sum = last.sum;
    return written;
  }

  const PathNetwork& network_;
  PathRanking ranking_;
  WorkBudget& budget_;
  // Every beginning kept, node after node, and where each node's are.
  std::vector<Extension> one_;
  std::array<KeptRange, NODE_LIMIT + 1> kept_at_{};
};

// The k best paths through a network without loops, by their beginnings carried node by node in
// topological order. Each node keeps, in ranking order, the beginnings ending there that fewer
// than k others beat whatever follows (the rule of KeepContenders). A node's are merged from the
// lists kept at the nodes that link to it: a list extended by a link stays in ranking order (but
// where sums that differed are made equal by rounding, see Source), so a heap over the lists gives
// the candidates best first, and the merge ends as soon as k kept beat every one still to come.
// Where sums seldom come within rounding of each other, a node weighs little more than k of them:
// O(k log m) a node, for the m links into it.
//
// A beginning is told by its sum and its key, the number of paths that come before the paths it
// begins in the path finder's order. Of two beginnings that end at one node, the earlier has the
// smaller key, and at the To node the key is the path's number less one: no beginning keeps the
// links it took, and a path is found again from its number. The keys come from the counts of paths
// onward from each node, which must fit 64 bits.
class MergingRanker {
 public:
  using Counts = std::array<std::uint64_t, NODE_LIMIT + 1>;

  MergingRanker(const PathNetwork& network, const Counts& onward, std::size_t k, PathRanking ranking,
                const std::function<bool(std::uint64_t)>& weighing)
      : network_(network), onward_(onward), k_(k), ranking_(ranking), weighing_(weighing) {}

  // The best paths, best first, each with its number; false when the watch stopped the ranking.
  bool Run(std::vector<RankedPath>& best) {
    const double safe = SafeLead(network_.Reach());
    for (PathNetwork::NodeSet rest = network_.Nodes(); rest != 0; rest &= rest - 1) {
      const int node = std::countr_zero(rest);
      const std::span<const PathNetwork::Link> links = network_.LinksOf(node);
      std::uint64_t before = 0;
      for (std::size_t i = links.size(); i-- > 0;) {
        before_[node][i] = before;
        before += onward_[static_cast<std::size_t>(links[i].target)];
      }
      left_[node] = links.size();
    }
    lists_[network_.From()].push_back(Kept{0, 0, 1});
    for (int component = 1; component < network_.ComponentCount(); ++component) {
      const int node = std::countr_zero(network_.Members(component));
      std::vector<Kept>& kept = lists_[node];
      spare_.Provide(kept);
      std::size_t offered = 0;
      sources_.clear();
      network_.ForLinksInto(node, [&](int source, const PathNetwork::Link& link) {
        const std::vector<Kept>& list = lists_[source];
        Source& from = sources_.emplace_back();
        from.node = source;
        from.first = from.next = from.group_end = list.data();
        from.end = list.data() + list.size();
        from.value = link.value;
        from.before = before_[source][static_cast<std::size_t>(&link - network_.LinksOf(source).data())];
        offered += list.size();
      });
      kept.reserve(std::min(offered, k_));
      if (!Merge(kept, node == network_.To() ? 0 : safe)) return false;
      for (const Source& from : sources_)
        if (--left_[from.node] == 0) spare_.Release(lists_[from.node]);
      for (std::size_t i = kept.size(); i-- > 0;)
        kept[i].group_end = i + 1 < kept.size() && kept[i + 1].sum == kept[i].sum ? kept[i + 1].group_end
                                                                                 : static_cast<std::uint32_t>(i + 1);
    }
    best.reserve(lists_[network_.To()].size());
    for (const Kept& path : lists_[network_.To()]) {
      best.push_back(PathNumbered(path));
      work_ += best.back().nodes.size();
      if (!Told()) return false;
    }
    return true;
  }

 private:
  struct Kept {
    std::uint64_t key;
    float sum;
    std::uint32_t group_end;  // where the node's kept of another sum begin, after those of this one
  };

  // The kept of a node that links to the node being merged, extended by the link, one after
  // another into head. They come in ranking order, but for sums that differed and are made equal
  // by adding the link's value: all of those are taken first into met and sorted by key.
  struct Source {
    int node;
    const Kept* first;
    const Kept* next;
    const Kept* end;
    const Kept* group_end;  // of the sum being taken
    float value;
    std::uint64_t before;  // the key of the link: the paths along the links of higher slots
    std::vector<Kept> met;
    std::size_t met_at = 0;
    Kept head;
  };

  // Takes the next of a source into its head; false when none is left.
  bool Advance(Source& from) {
    if (from.met_at < from.met.size()) {
      from.head = from.met[from.met_at++];
      return true;
    }
    if (from.next == from.end) return false;
    const float sum = AddToPathSum(from.next->sum, from.value);
    if (from.next == from.group_end) {
      from.group_end = from.first + from.next->group_end;
      if (from.group_end != from.end && AddToPathSum(from.group_end->sum, from.value) == sum) {
        from.met.clear();
        from.met_at = 0;
        const Kept* at = from.next;
        do {
          for (const Kept* group_end = from.first + at->group_end; at != group_end; ++at)
            from.met.push_back(Kept{at->key + from.before, AddToPathSum(at->sum, from.value), 0});
        } while (at != from.end && AddToPathSum(at->sum, from.value) == sum);
        std::sort(from.met.begin(), from.met.end(), [](const Kept& a, const Kept& b) { return a.key < b.key; });
        work_ += from.met.size();
        from.next = from.group_end = at;
        from.head = from.met[from.met_at++];
        return true;
      }
    }
    from.head = Kept{from.next->key + from.before, sum, 0};
    ++from.next;
    return true;
  }

  // Passes over the rest of a source of the sum of its head: its group, or what met.
  static void SkipSum(Source& from) {
    from.met_at = from.met.size();
    from.next = from.group_end;
  }

  bool Before(const Kept& a, const Kept& b) const {
    const double lead = Lead(ranking_, a.sum, b.sum);
    return lead > 0 || (lead == 0 && a.key < b.key);
  }

  // The heap of the sources by their heads, the best on top.
  void SiftDown(std::size_t at) {
    const std::uint16_t moved = heap_[at];
    for (;;) {
      std::size_t child = 2 * at + 1;
      if (child >= heap_.size()) break;
      if (child + 1 < heap_.size() && Before(sources_[heap_[child + 1]].head, sources_[heap_[child]].head)) ++child;
      if (!Before(sources_[heap_[child]].head, sources_[moved].head)) break;
      heap_[at] = heap_[child];
      at = child;
    }
    heap_[at] = moved;
  }
  // The top source taken on to its next, or out of the heap.
  void Next(bool taken) {
    if (!taken) {
      heap_.front() = heap_.back();
      heap_.pop_back();
      if (heap_.empty()) return;
    }
    SiftDown(0);
  }

  // Keeps in kept, in ranking order, the candidates that fewer than k of those kept beat whatever
  // follows; margin is the lead that nothing following can take away. The candidates come best
  // first, so all that beat one come before it: those kept that lead it by more than margin (from
  // the first to far), those of the same sum (the earlier all, from equal_from on) and those that
  // lead it by less and come earlier (compared one by one). Once k lead it by more than margin,
  // they do every one after it; once k beat it and it has the sum of the kept before it, they
  // beat every other of that sum. false when the watch stopped the merge.
  bool Merge(std::vector<Kept>& kept, double margin) {
    heap_.clear();
    for (std::size_t i = 0; i < sources_.size(); ++i)
      if (Advance(sources_[i])) heap_.push_back(static_cast<std::uint16_t>(i));
    for (std::size_t i = heap_.size() / 2; i-- > 0;) SiftDown(i);
    std::size_t far = 0;
    std::size_t equal_from = 0;
    while (!heap_.empty()) {
      Source& top = sources_[heap_.front()];
      const Kept candidate = top.head;
      while (far < kept.size() && Lead(ranking_, kept[far].sum, candidate.sum) > margin) ++far;
      if (far >= k_) break;
      const bool equal = !kept.empty() && kept.back().sum == candidate.sum;
      const std::size_t equals = equal ? equal_from : kept.size();
      std::size_t beaten_by = far + (kept.size() - equals);
      for (std::size_t j = far; j < equals && beaten_by < k_; ++j) beaten_by += kept[j].key < candidate.key;
      work_ += 1 + (equals - far);
      ++weighed_;
      if (beaten_by < k_) {
        if (!equal) equal_from = kept.size();
        kept.push_back(candidate);
        Next(Advance(top));
      } else {
        while (!heap_.empty() && sources_[heap_.front()].head.sum == candidate.sum) {
          Source& same = sources_[heap_.front()];
          SkipSum(same);
          Next(Advance(same));
        }
      }
      if (!Told()) return false;
    }
    return true;
  }

  // Tells the watch the candidates weighed, every LISTING_WATCH_PATHS steps; false when it stops
  // the ranking.
  bool Told() {
    if (work_ < next_watch_) return true;
    next_watch_ = work_ + LISTING_WATCH_PATHS;
    return !weighing_ || weighing_(weighed_);
  }

  // The path that a beginning at the To node stands for, found again from its number: at each
  // node, the link whose paths hold it.
  RankedPath PathNumbered(const Kept& path) const {
    RankedPath found;
    found.sum = path.sum;
    found.number = mpz_class(static_cast<unsigned long>(path.key + 1));
    std::uint64_t rest = path.key;
    int node = network_.From();
    found.nodes.push_back(static_cast<std::int16_t>(node));
    while (node != network_.To()) {
      const auto& before = before_[node];
      const std::size_t count = network_.LinksOf(node).size();
      // The keys of the links fall from the lowest slot to the highest, which is 0.
      const std::size_t i = static_cast<std::size_t>(
          std::partition_point(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(count),
                               [rest](std::uint64_t key) { return key > rest; }) -
          before.begin());
      rest -= before[i];
      node = network_.LinksOf(node)[i].target;
      found.nodes.push_back(static_cast<std::int16_t>(node));
    }
    return found;
  }


  const PathNetwork& network_;
  const Counts& onward_;
  std::size_t k_;
  PathRanking ranking_;
  const std::function<bool(std::uint64_t)>& weighing_;
  // Per node: the keys of its links, in their order; the links not yet merged over; its kept.
  std::array<std::array<std::uint64_t, NODE_LIMIT>, NODE_LIMIT + 1> before_;
  std::array<std::size_t, NODE_LIMIT + 1> left_{};
  std::array<std::vector<Kept>, NODE_LIMIT + 1> lists_;
  SpareLists<Kept> spare_;
  // The sources of the node being merged, and the heap of them.
  std::vector<Source> sources_;
  std::vector<std::uint16_t> heap_;
  // Candidates weighed, and steps taken, with the step at which the watch is told next.
  std::uint64_t weighed_ = 0;
  std::uint64_t work_ = 0;
  std::uint64_t next_watch_ = LISTING_WATCH_PATHS;
};

enum class Outcome { Ranked, OutOfBudget, TooClose };

// One path through a network without loops, where at every node one beginning reaching it leads
// every other by more than rounding can take away (as values at random mostly do): that one alone
// is kept at each node, told by its sum and the node it comes from, and no order of beginnings is
// ever asked for. Node after node in topological order, each node's best goes on along its links.
// The values are read from the whole network, so the path network need not hold them. TooClose
// where two come nearer at some node. The path found is left in best (without its number) and the slots it
// takes, one for each link, in slots.
Outcome RankClearlyAhead(const Network& whole, const PathNetwork& network, PathRanking ranking,
                         WorkBudget& budget, RankedPath& best, std::array<std::int8_t, NODE_LIMIT>& slots) {
  // Sums in the ranking's direction: negated for the weakest, which is exact.
  const float sign = ranking == PathRanking::Strongest ? 1 : -1;
  constexpr float NONE = -std::numeric_limits<float>::infinity();
  // Per node: the best and the next best sum reaching it, in the ranking's direction; the best
  // sum itself, the node it comes from and the slot of the link from there.
  std::array<float, NODE_LIMIT + 1> first, second;
  first.fill(NONE);
  second.fill(NONE);
  std::array<float, NODE_LIMIT + 1> sum;
  std::array<std::int32_t, NODE_LIMIT + 1> from, slot;
  // Per node, the largest value magnitude among its links (for PathNetwork::Reach).
  std::array<float, NODE_LIMIT + 1> largest{};
  bool finite = true;
  // The least lead of a best over the next best at the nodes before the To node that two reach.
  double closest = std::numeric_limits<double>::infinity();
  std::uint64_t steps = 0;
  sum[static_cast<std::size_t>(network.From())] = 0;
  for (int component = 0; component + 1 < network.ComponentCount(); ++component) {
    const auto node = static_cast<std::size_t>(std::countr_zero(network.Members(component)));
    if (second[node] != NONE) {
      if (first[node] == second[node]) return Outcome::TooClose;  // a tie: no need to look further
      closest = std::min(closest, static_cast<double>(first[node]) - static_cast<double>(second[node]));
    }
    const float at = sum[node];
    float most = 0;
    const std::span<const PathNetwork::Link> links = network.LinksOf(static_cast<int>(node));
    for (const PathNetwork::Link& link : links) {
      const auto target = static_cast<std::size_t>(link.target);
      const float value = whole.Value(node, target);
      const float magnitude = std::fabs(value);
      finite &= magnitude <= FLT_MAX;
      most = std::max(most, magnitude);
      const float next = AddToPathSum(at, value);
      const float ranked = sign * next;
      if (ranked > first[target]) {
        second[target] = first[target];
        first[target] = ranked;
        sum[target] = next;
        from[target] = static_cast<std::int32_t>(node);
        slot[target] = link.slot;
      } else {
        second[target] = std::max(second[target], ranked);
      }
    }
    largest[node] = most;
    steps += links.size();
  }
  const auto to = static_cast<std::size_t>(network.To());
  // At the To node nothing follows: a lead is enough.
  if (second[to] != NONE && !(first[to] > second[to])) return Outcome::TooClose;
  // Added up as PathNetwork::Reach does, node by node.
  double reach = 0;
  for (PathNetwork::NodeSet rest = network.Nodes(); rest != 0; rest &= rest - 1)
    reach += largest[static_cast<std::size_t>(std::countr_zero(rest))];
  if (!(closest > SafeLead(finite ? reach : std::numeric_limits<double>::infinity()))) return Outcome::TooClose;
  if (!budget.Spend(steps)) return Outcome::OutOfBudget;
  // Each sum was added in path order along the path that leads to it.
  best.sum = sum[to];
  std::size_t links = 0;
  for (auto node = to; node != static_cast<std::size_t>(network.From()); node = static_cast<std::size_t>(from[node]))
    ++links;
  best.nodes.resize(links + 1);
  for (auto node = to; links > 0; node = static_cast<std::size_t>(from[node])) {
    best.nodes[links] = static_cast<std::int16_t>(node);
    slots[--links] = static_cast<std::int8_t>(slot[node]);
  }
  best.nodes[0] = static_cast<std::int16_t>(network.From());
  return Outcome::Ranked;
}

// The path a beginning at the To node stands for, with its Path Sum recomputed in path order.
RankedPath Traced(const Network& whole, int from_node, const Beginning& path) {
  RankedPath traced;
  traced.nodes.reserve(static_cast<std::size_t>(path.links) + 1);
  traced.nodes.push_back(static_cast<std::int16_t>(from_node));
  int node = from_node;
  for (int i = 0; i < path.links; ++i) {
    const int next = whole.TargetIn(node, path.Slot(i));
    traced.sum = AddToPathSum(traced.sum, whole.Value(node, next));
    traced.nodes.push_back(static_cast<std::int16_t>(next));
    node = next;
  }
  return traced;
}

// The k best by listing every path, on limits.jobs threads.
RankedPaths ListedBest(const Network& whole, int from_node, int to_node, std::size_t k, PathRanking ranking,
                       const PathSearchLimits& limits) {
  return limits.jobs > 1 ? RankByListingInParallel(whole, from_node, to_node, k, ranking, limits)
                         : RankByListing(whole, from_node, to_node, k, ranking, limits);
}

}  // namespace

RankedPaths RankPaths(const Network& whole, int from_node, int to_node, std::size_t k, PathRanking ranking,
                      const PathSearchLimits& limits) {
  if (k == 0) return {};
  PathNetwork network(whole, from_node, to_node);
  if (network.Empty()) return {};
  if (!network.OneComponent()) {
    WorkBudget budget(limits.component_work);
    const PathCounts counts(network, budget);
    std::vector<Beginning> best;
    bool ranked_all = false;
    if (counts.Complete()) {
      if (network.WithoutLoops() && k == 1) {
        RankedPath path;
        std::array<std::int8_t, NODE_LIMIT> slots;
        const Outcome outcome = RankClearlyAhead(whole, network, ranking, budget, path, slots);
        if (outcome == Outcome::Ranked) {
          std::optional<mpz_class> number =
              counts.NumberOf(std::span<const std::int8_t>(slots.data(), path.nodes.size() - 1), budget);
          if (number) {
            path.number = std::move(*number);
            RankedPaths ranked;
            ranked.paths_found = counts.Total();
            ranked.paths.push_back(std::move(path));
            return ranked;
          }
        }
        if (outcome == Outcome::TooClose) {
          // Weighing beginnings one against another takes the values and the links into nodes.
          network.ReadValues(whole);
          ranked_all = OneRankerWithoutLoops(network, ranking, budget).Run(best);
        }
      }
      // Many paths, or one for which weighing beginnings one against another took the budget.
      if (network.WithoutLoops() && !ranked_all && counts.NarrowCounts() != nullptr) {
        network.ReadValues(whole);
        RankedPaths ranked;
        ranked.paths_found = counts.Total();
        ranked.complete = MergingRanker(network, *counts.NarrowCounts(), k, ranking, limits.weighing).Run(ranked.paths);
        if (!ranked.complete) ranked.paths.clear();
        return ranked;
      }
      if (k > 1 || !network.WithoutLoops()) {
        network.ReadValues(whole);
        Ranker ranker(network, k, ranking, budget);
        ranked_all = ranker.Run();
        best = ranker.Best();
      }
    }
    if (ranked_all) {
      RankedPaths ranked;
      ranked.paths_found = counts.Total();
      ranked.paths.reserve(best.size());
      for (const Beginning& path : best) {
        std::array<std::int8_t, NODE_LIMIT> slots;
        for (int i = 0; i < path.links; ++i) slots[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(path.Slot(i));
        std::optional<mpz_class> number =
            counts.NumberOf(std::span<const std::int8_t>(slots.data(), static_cast<std::size_t>(path.links)), budget);
        if (!number) break;
        RankedPath traced = Traced(whole, from_node, path);
        traced.number = std::move(*number);
        ranked.paths.push_back(std::move(traced));
      }
      if (ranked.paths.size() == best.size()) return ranked;
    }
  }
  return ListedBest(whole, from_node, to_node, k, ranking, limits);
}

RankedPaths RankByListing(const Network& whole, int from_node, int to_node, std::size_t k, PathRanking ranking,
                          const PathSearchLimits& limits) {
  BestListed best(k, ranking);
  PathEnumerator paths(whole, from_node, to_node);
  std::uint64_t found = 0;
  const bool complete = ListEveryPath(paths, limits, [&](const PathEnumerator& path, std::uint64_t number) {
    found = number;
    best.Offer(path, 0, number);
  });
  RankedPaths ranked{{}, mpz_class(static_cast<unsigned long>(found)), true, complete};
  for (ListedPath& path : best.Ranked())
    ranked.paths.push_back(RankedPath{std::move(path.nodes), path.sum, mpz_class(static_cast<unsigned long>(path.place))});
  return ranked;
}

}  // namespace korvale
