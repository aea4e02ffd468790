#include "network/path_enumerator.h"

#include <bit>
#include <cfloat>
#include <cmath>

namespace korvale {
namespace {

// Finite singles can overflow when added; the sum then stays at the largest single of its sign.
float SaturatedSum(float sum, float value) {
  const float total = sum + value;
  if (std::isfinite(total)) return total;
  if (total > 0) return FLT_MAX;
  if (total < 0) return -FLT_MAX;
  return 0.0f;
}

bool IsExpandableStatus(std::int16_t status) { return status != 0 && status != END_MARK; }

}  // namespace

PathEnumerator::PathEnumerator(const NetworkStore& store, int from_node, int to_node) : to_(to_node) {
  if (!IsNodeNumber(from_node) || !IsNodeNumber(to_node) || from_node == to_node) {
    finished_ = true;
    return;
  }
  std::array<NodeSet, NODE_LIMIT + 1> all_targets{};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (!IsExpandableStatus(store.LinkTable[n][0])) continue;
    for (int s = 1; s <= NODE_LIMIT; ++s) {
      const int t = store.LinkTable[n][s];
      if (IsNodeNumber(t)) all_targets[n] |= Bit(t);
    }
    if (all_targets[n] != 0) expandable_ |= Bit(n);
  }
  for (int n = 1; n <= NODE_LIMIT; ++n)
    for (NodeSet targets = all_targets[n]; targets != 0; targets &= targets - 1)
      predecessors_[std::countr_zero(targets)] |= Bit(n);

  // Nothing outside this set can ever be entered, so no target list needs to hold it.
  const NodeSet every_node = ((Bit(NODE_LIMIT) << 1) - 1) & ~Bit(0);
  const NodeSet ever_allowed = ReachingTo(every_node & ~Bit(from_node));
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if ((expandable_ & Bit(n)) == 0) continue;
    int count = 0;
    for (int s = 1; s <= NODE_LIMIT; ++s) {
      const int t = store.LinkTable[n][s];
      if (!IsNodeNumber(t) || (ever_allowed & Bit(t)) == 0) continue;
      targets_[n][count] = static_cast<std::int8_t>(t);
      values_[n][count] = store.ValueTable[n][t];
      target_set_[n] |= Bit(t);
      ++count;
    }
    target_count_[n] = static_cast<std::int8_t>(count);
  }

  path_list_[0] = static_cast<std::int16_t>(from_node);
  path_sum_[0] = 0.0f;
  allowed_[0] = ever_allowed | EXACT;
  untried_[0] = Alternatives(from_node, ever_allowed);
}

std::uint64_t PathEnumerator::Alternatives(int node, NodeSet allowed) const {
  std::uint64_t positions = 0;
  for (int i = 0; i < target_count_[node]; ++i)
    positions |= ((allowed >> targets_[node][i]) & 1) << i;
  return positions;
}

PathEnumerator::NodeSet PathEnumerator::ReachingTo(NodeSet allowed) const {
  const NodeSet through = allowed & expandable_;
  NodeSet reached = Bit(to_);
  NodeSet frontier = reached;
  while (frontier != 0) {
    NodeSet grown = 0;
    for (; frontier != 0; frontier &= frontier - 1) grown |= predecessors_[std::countr_zero(frontier)];
    frontier = grown & through & ~reached;
    reached |= frontier;
  }
  return reached;
}

void PathEnumerator::Refine(int level) {
  if ((allowed_[level] & EXACT) != 0) return;
  const NodeSet allowed = ReachingTo(allowed_[level]);
  untried_[level] &= Alternatives(path_list_[level], allowed);
  allowed_[level] = allowed | EXACT;
}

// A level is refined only once the search has met a dead end below it while alternatives of the
// level are still untried, so where every candidate leads on to the To node no reachability test
// runs at all, and none runs for a level about to be left anyway (its dead end then counts for
// the level above). A refined level admits only candidates with a way on, so between two paths
// each level of the path meets at most one dead end before it is refined.
bool PathEnumerator::Next() {
  if (finished_) return false;
  if (at_path_) {
    at_path_ = false;
    --depth_;
  }
  // The level being searched is kept in locals; the arrays hold the levels above it.
  int level = depth_;
  int node = path_list_[level];
  std::uint64_t untried = untried_[level];
  for (;;) {
    if (untried == 0) {
      if (level == 0) {
        depth_ = 0;
        untried_[0] = 0;
        finished_ = true;
        return false;
      }
      const bool dead_end = found_ == found_before_[level];
      --level;
      node = path_list_[level];
      untried = untried_[level];
      if (dead_end && untried != 0) {
        Refine(level);
        untried = untried_[level];
      }
      continue;
    }
    const int alternative = 63 - std::countl_zero(untried);
    untried ^= std::uint64_t{1} << alternative;
    const int candidate = targets_[node][alternative];
    const float sum = SaturatedSum(path_sum_[level], values_[node][alternative]);
    const int next = level + 1;
    if (candidate == to_) {
      untried_[level] = untried;
      path_list_[next] = static_cast<std::int16_t>(candidate);
      path_sum_[next] = sum;
      depth_ = next;
      ++found_;
      at_path_ = true;
      return true;
    }
    const NodeSet allowed = allowed_[level] & ~(Bit(candidate) | EXACT);
    if ((target_set_[candidate] & allowed) == 0) {
      if (untried != 0 && (allowed_[level] & EXACT) == 0) {
        untried_[level] = untried;
        Refine(level);
        untried = untried_[level];
      }
      continue;
    }
    untried_[level] = untried;
    path_list_[next] = static_cast<std::int16_t>(candidate);
    path_sum_[next] = sum;
    allowed_[next] = allowed;
    found_before_[next] = found_;
    level = next;
    node = candidate;
    untried = Alternatives(candidate, allowed);
  }
}

}  // namespace korvale
