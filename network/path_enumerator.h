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
// skipped. That changes neither the paths nor their order; it bounds the time to the next path.
// Reachability is tested only where the search has reason to doubt it:
// - The nodes a level may enter below it are inherited from the level above, less its own node,
//   until the level is re-tested: then they are exactly the nodes that reach the To node avoiding
//   the path, and only the alternatives among them are tried. The From node's level is exact from
//   the start. A node entered below an exact level leads on.
// - A level is re-tested when the search backs into it after a level that led to no path (left
//   directly before, or before levels with no alternative left), and when one of its candidates
//   has no target left to enter.
// - Once LAZY_LEVELS levels have been entered without a test below the deepest level known to
//   lead on, the node entered next is tested; if it leads nowhere, so is the first of those
//   levels, and when that leads nowhere too they are all left at once.
//
// Between two paths, before the first and after the last, with n nodes and L = LAZY_LEVELS, the
// search enters at most (2L + 3)(n - 1) nodes and runs at most (2L + 9)(n - 1) reachability tests;
// each test looks once at the links into every node it reaches, O(n + m) for m links (n 64-bit
// operations here), and at most n other steps of O(1) follow each node entered. The delay is
// O(n (n + m)); a search that tests before every step may test every link, O(m (n + m)). Why:
// - A node that leads on when it is entered is left only after a path below it is found, so the
//   nodes of that kind entered between two paths all lie on the next path: at most n - 1.
// - Every other node entered lies in a dead excursion, the subtree of a node that leads nowhere
//   hanging from one that leads on. Its first branch ends at most L + 1 levels down, at a dead end
//   or at the test; from then on each level of it that the search backs into has just been left
//   by a level that led to no path, so it is re-tested, keeps nothing and is left in turn: no
//   further node of it is entered. At most L + 1 nodes, L + 1 re-tests and the two tests.
// - The level the excursion hangs from is then re-tested and so made exact, or left when it has no
//   alternative left, and an exact level admits no dead excursion: at most one hangs from each
//   level of the last path and one from each level of the next, 2(n - 1) excursions and
//   (2L + 2)(n - 1) nodes.
// - A level is re-tested at most once: (2L + 4)(n - 1) re-tests. A test finding the node entered
//   leading on confirms at least L + 1 levels of the next path: at most (n - 1) / (L + 1) such
//   tests. One finding it leading nowhere ends an excursion's first branch, with the test of the
//   first untested level: at most 4(n - 1) tests.
//
// The state is fixed-size, sized for the worst case when the enumerator is built; no step and no
// path allocates. The network must not change while an enumerator over it is in use.
#pragma once

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>

#include "network/network.h"

namespace korvale {

// The Path Sum after one more link: added in single precision; finite singles can overflow when
// added, and the sum then stays at the largest single of its sign.
inline float AddToPathSum(float sum, float value) {
  const float total = sum + value;
  if (std::isfinite(total)) [[likely]]
    return total;
  if (total > 0) return FLT_MAX;
  if (total < 0) return -FLT_MAX;
  return 0.0f;
}

class PathEnumerator {
 public:
  // from_node and to_node are node numbers; outside 1 to NODE_LIMIT, or equal, there is no path.
  PathEnumerator(const Network& network, int from_node, int to_node);

  // Starts over with the paths that begin with prefix (the From node first, then nodes each
  // linked from the one before), in the order the whole search gives them, and ends where the
  // search would back out of the prefix. The search below the prefix goes as it would from there:
  // the levels of the prefix are rebuilt as the whole search would have them, the last one made
  // exact. A prefix that ends at the To node gives that path alone, once for the slot it takes; a
  // prefix that no path of the whole search begins with gives none. A target held in two slots
  // makes two beginnings of the same nodes, each with the paths of one.
  void StartFrom(std::span<const std::int16_t> prefix);

  // Between two paths (after Next found one): gives away the last part of the search, the
  // alternatives still untried at the lowest level that has any. The search then ends before
  // them, and the paths that begin with the path's first level + 1 nodes and then each target
  // (for StartFrom), in the order of targets, follow on from the paths it still gives. Returns
  // how many targets it gave away, 0 when it has nothing to give.
  int GiveAway(int& level, std::array<std::int16_t, NODE_LIMIT>& targets);

  // The targets through which a beginning of a path (the From node first, not yet at the To node)
  // leads on, in the search's order, a target held in two slots twice: each target of its last
  // node that is not on it and from which the To node is reached avoiding it. Returns how many.
  int Onward(std::span<const std::int16_t> beginning, std::array<std::int16_t, NODE_LIMIT>& targets) const;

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

  // Levels entered without a test below the deepest level known to lead on to the To node. Four
  // keeps the worst delay on the networks built against lazy tests within that of a search that
  // tests before every step, while the networks without dead ends see a test only on descents
  // longer than that.
  static constexpr int LAZY_LEVELS = 4;

  static constexpr NodeSet Bit(int n) { return NodeSet{1} << n; }
  // In an allowed_ set (there is no node 0): the set holds nothing more than it must.
  static constexpr NodeSet EXACT = 1;
  // The nodes of allowed from which the To node is reached through nodes of allowed only; or,
  // as soon as it holds a node of enough, only some of them.
  NodeSet ReachingTo(NodeSet allowed, NodeSet enough = 0) const;
  // The first position in node's target list that holds target, as a set of one; 0 for none.
  std::uint64_t Position(int node, int target) const;
  // Whether the To node is reached from path_list_[level] through nodes of allowed_[level].
  bool LeadsOn(int level) const;
  // Of the positions in node's target list, those whose targets lie in allowed.
  std::uint64_t Alternatives(int node, std::uint64_t positions, NodeSet allowed) const;
  // Makes allowed_[level] exact for the path as it stands up to that level, unless no untried
  // alternative is left; returns the untried alternatives that lead on.
  std::uint64_t Retest(int level, std::uint64_t untried);
  // Next, for sums that may overflow (and so saturate) or that never can.
  template <bool Saturating>
  bool Search();

  // Per node: its targets from the highest slot down, only those that can ever be entered, with
  // the value of the link to each. The alternatives still untried at a level are a set of
  // positions in this list, taken lowest first: the candidate stack of that node, highest slot on
  // top. A list takes 256 bytes, so that a node's is found by a shift.
  struct TargetList {
    std::array<float, NODE_LIMIT> values;
    std::array<std::int8_t, NODE_LIMIT> targets;
    std::array<std::int8_t, 256 - NODE_LIMIT * 5> unused;
  };
  static_assert(sizeof(TargetList) == 256);
  std::array<TargetList, NODE_LIMIT + 1> lists_{};
  std::array<std::uint64_t, NODE_LIMIT + 1> all_positions_{};
  std::array<NodeSet, NODE_LIMIT + 1> target_set_{};
  // Per node: the expandable nodes that hold it as a target.
  std::array<NodeSet, NODE_LIMIT + 1> predecessors_{};
  // Per node: every node but itself, without EXACT; what a level passes on to the level below
  // when it enters the node.
  std::array<NodeSet, NODE_LIMIT + 1> below_{};
  // Nodes whose status is neither 0 nor END_MARK and that have a target in 1 to NODE_LIMIT.
  NodeSet expandable_ = 0;

  // Per level d, for the node path_list_[d]:
  std::array<std::int16_t, NODE_LIMIT> path_list_{};
  // Positions in the target list of path_list_[d] still to be tried; a target outside
  // allowed_[d] among them is passed over when its turn comes.
  std::array<std::uint64_t, NODE_LIMIT> untried_{};
  // The nodes that may still be entered below path_list_[d]: never a node of path_list_[0..d], and
  // always every node from which the To node can be reached avoiding them. With EXACT the set
  // holds nothing more; without, it is inherited from the level above and may hold nodes that
  // lead nowhere.
  std::array<NodeSet, NODE_LIMIT> allowed_{};
  // The Path Sum of path_list_[0..d].
  std::array<float, NODE_LIMIT> path_sum_{};

  // The deepest level whose node is known to lead on to the To node (so do all above it).
  int trusted_ = 0;
  int to_ = 0;
  int depth_ = 0;
  // No Path Sum can overflow: no sum along any path reaches the largest single.
  bool sums_bounded_ = false;
  bool at_path_ = false;
  bool finished_ = false;
};

}  // namespace korvale
