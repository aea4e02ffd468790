#include "counting/path_count.h"

#include <utility>

#include "counting/parallel_search.h"

namespace korvale {
namespace {

using NodeSet = PathNetwork::NodeSet;

// How often inner paths end at each node.
struct EndTally {
  std::array<std::uint64_t, NODE_LIMIT + 1> ends{};

  void Arrive(int node) { ++ends[static_cast<std::size_t>(node)]; }
  void Enter(const PathNetwork::Link&) {}
  void Leave() {}
};

}  // namespace

PathCounts::PathCounts(const PathNetwork& network, WorkBudget& budget) : network_(network) {
  if (network.Empty()) return;
  if (network.OnwardCounts() != nullptr) {
    narrow_ = network.OnwardCounts();
    return;
  }
  if (network.WithoutLoops() && CountNarrow()) return;
  std::array<PathTally, NODE_LIMIT + 1>& onward = onward_.emplace();
  onward[network.To()] = PathTally(1);
  for (int component = network.ComponentCount() - 2; component >= 0; --component) {
    const NodeSet members = network.Members(component);
    if (network.Single(component)) {
      // Every link leaves it.
      const int node = std::countr_zero(members);
      for (const PathNetwork::Link& link : network.LinksOf(node)) onward[node].Add(onward[link.target]);
      continue;
    }
    // Only the onward counts of nodes entered from outside are ever asked for.
    for (NodeSet rest = members & network.Entries(); rest != 0; rest &= rest - 1) {
      const int node = std::countr_zero(rest);
      if (!InnerOnward(node, 0, budget, onward[node])) {
        complete_ = false;
        return;
      }
    }
  }
}

bool PathCounts::CountNarrow() {
  counted_[network_.To()] = 1;
  // Every component is one node, and every link leaves it.
  for (int component = network_.ComponentCount() - 2; component >= 0; --component) {
    const int node = std::countr_zero(network_.Members(component));
    std::uint64_t paths = 0;
    for (const PathNetwork::Link& link : network_.LinksOf(node))
      if (__builtin_add_overflow(paths, counted_[link.target], &paths)) return false;
    counted_[node] = paths;
  }
  return true;
}

bool PathCounts::InnerOnward(int start, NodeSet avoid, WorkBudget& budget, PathTally& paths) const {
  EndTally tally;
  if (!network_.ListInnerPaths(start, avoid, budget, tally)) return false;
  paths = PathTally();
  const int component = network_.ComponentOf(start);
  for (NodeSet exits = network_.Exits(component); exits != 0; exits &= exits - 1) {
    const int node = std::countr_zero(exits);
    // The number of inner paths never passes the budget, nor so a limb.
    const auto ends = static_cast<mp_limb_t>(tally.ends[node]);
    if (ends == 0) continue;
    for (const PathNetwork::Link& link : network_.LinksOf(node))
      if (network_.ComponentOf(link.target) != component) paths.AddTimes((*onward_)[link.target], ends);
  }
  return true;
}

// The paths before this one in the path finder's order are those that agree with it up to some
// node of it and then take a higher slot there; each such choice leads on to the paths onward from
// its target that avoid the path so far.
std::optional<mpz_class> PathCounts::NumberOf(std::span<const std::int8_t> slots, WorkBudget& budget) const {
  if (!onward_) {
    // No loops: no link leads back to the path, and no number passes the count.
    std::uint64_t number = 1;
    int node = network_.From();
    for (const std::int8_t slot : slots) {
      int next = 0;
      for (const PathNetwork::Link& link : network_.LinksOf(node)) {
        if (link.slot == slot) next = link.target;
        if (link.slot > slot) number += (*narrow_)[link.target];
      }
      node = next;
    }
    return mpz_class(number);
  }
  PathTally number(1);  // one more than the paths before
  PathTally paths;
  int node = network_.From();
  NodeSet on_path = PathNetwork::Bit(node);
  for (const std::int8_t slot : slots) {
    int next = 0;
    for (const PathNetwork::Link& link : network_.LinksOf(node)) {
      if (link.slot == slot) next = link.target;
      if (link.slot <= slot || (on_path & PathNetwork::Bit(link.target)) != 0) continue;
      if (network_.ComponentOf(link.target) != network_.ComponentOf(node)) {
        number.Add((*onward_)[link.target]);
      } else {
        if (!InnerOnward(link.target, on_path, budget, paths)) return std::nullopt;
        number.Add(paths);
      }
    }
    node = next;
    on_path |= PathNetwork::Bit(node);
  }
  return number.Value();
}

PathCount CountPaths(const Network& whole, int from_node, int to_node, const PathSearchLimits& limits) {
  const PathNetwork network(whole, from_node, to_node);
  if (network.Empty()) return {};
  if (!network.OneComponent()) {
    WorkBudget budget(limits.component_work);
    const PathCounts counts(network, budget);
    if (counts.Complete()) return {counts.Total()};
  }
  FrontierReport frontier;
  if (limits.frontier_states != 0) {
    if (std::optional<mpz_class> paths = CountByFrontier(network, limits.frontier_states, frontier))
      return {std::move(*paths), false, true, frontier};
  }
  if (!limits.listing) return {0, false, false, frontier};
  if (limits.jobs > 1) {
    PathCount count = CountByListingInParallel(whole, from_node, to_node, limits);
    count.frontier = frontier;
    return count;
  }
  PathEnumerator paths(whole, from_node, to_node);
  std::uint64_t found = 0;
  const bool complete =
      ListEveryPath(paths, limits, [&found](const PathEnumerator&, std::uint64_t number) { found = number; });
  return {mpz_class(static_cast<unsigned long>(found)), true, complete, frontier};
}

}  // namespace korvale
