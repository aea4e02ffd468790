// Every path of directed links from one node to another, produced one at a time.
//
// The order is that of a depth-first search that, at every node, tries the targets from the
// highest-numbered non-empty slot down to slot 1, never enters a node already on the path, ends a
// path at the first arrival at the To node (which is never expanded), and continues only from
// nodes whose link status is neither 0 nor END_MARK. A live node without a target in 1 to
// NODE_LIMIT is a dead end; a slot entry outside 1 to NODE_LIMIT is skipped like an empty slot.
// A target held in two slots of a row is tried once for each slot.
//
// Candidates from which the To node cannot be reached without a node already on the path are
// skipped. That changes neither the paths nor their order; it keeps the time to the next path,
// or to the end, polynomial in the size of the network.
//
// The state is fixed-size, sized for the worst case when the enumerator is built; no step and no
// path allocates. The store must not change while an enumerator over it is in use.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "network/network_store.h"

namespace korvale {

class PathEnumerator {
 public:
  // from_node and to_node are node numbers; outside 1 to NODE_LIMIT, or equal, there is no path.
  PathEnumerator(const NetworkStore& store, int from_node, int to_node);

  // Moves on to the next path; false once no further path exists (and on every call after).
  bool Next();

  // The path found by the last successful Next: its nodes, From node first, To node last.
  std::span<const std::int16_t> PathList() const {
    return std::span<const std::int16_t>(path_list_.data(), static_cast<std::size_t>(depth_) + 1);
  }
  int Links() const { return depth_; }
  // The sum of the path's own link values, added in path order in single precision. A sum that
  // overflows stays at the largest single of its sign; it is never infinite or NaN.
  float PathSum() const { return path_sum_[static_cast<std::size_t>(depth_)]; }

 private:
  using NodeSet = std::uint64_t;  // bit n stands for node n

  static constexpr NodeSet Bit(int n) { return NodeSet{1} << n; }
  // In an allowed_ set (there is no node 0): the set holds nothing more than it must.
  static constexpr NodeSet EXACT = 1;
  // The nodes of allowed from which the To node is reached through nodes of allowed only.
  NodeSet ReachingTo(NodeSet allowed) const;
  // The positions of node's targets that lie in allowed.
  std::uint64_t Alternatives(int node, NodeSet allowed) const;
  // Makes allowed_[level] exact for the path as it stands up to that level.
  void Refine(int level);

  // Per node: its targets in ascending slot order, only those that can ever be entered, with the
  // value of the link to each. The alternatives still untried at a level are a set of positions
  // in this list, taken highest first: the candidate stack of that node, highest slot on top.
  std::array<std::array<std::int8_t, NODE_LIMIT>, NODE_LIMIT + 1> targets_{};
  std::array<std::array<float, NODE_LIMIT>, NODE_LIMIT + 1> values_{};
  std::array<std::int8_t, NODE_LIMIT + 1> target_count_{};
  std::array<NodeSet, NODE_LIMIT + 1> target_set_{};
  // Per node: the expandable nodes that hold it as a target.
  std::array<NodeSet, NODE_LIMIT + 1> predecessors_{};
  // Nodes whose status is neither 0 nor END_MARK and that have a target in 1 to NODE_LIMIT.
  NodeSet expandable_ = 0;

  // Per level d, for the node path_list_[d]:
  std::array<std::int16_t, NODE_LIMIT> path_list_{};
  // Positions in the target list of path_list_[d] still to be tried; only targets in allowed_[d].
  std::array<std::uint64_t, NODE_LIMIT> untried_{};
  // The nodes that may still be entered below path_list_[d]: never a node of path_list_[0..d], and
  // always every node from which the To node can be reached avoiding them. With EXACT the set
  // holds nothing more; without, it is inherited from the level above and may hold nodes that
  // lead nowhere.
  std::array<NodeSet, NODE_LIMIT> allowed_{};
  // Paths found before path_list_[d] was entered: a level left with the count unchanged was a
  // dead end.
  std::array<std::uint64_t, NODE_LIMIT> found_before_{};
  // The Path Sum of path_list_[0..d].
  std::array<float, NODE_LIMIT> path_sum_{};

  int to_ = 0;
  int depth_ = 0;
  std::uint64_t found_ = 0;
  bool at_path_ = false;
  bool finished_ = false;
};

}  // namespace korvale
