#include "network/path_enumerator.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

namespace korvale {

PathEnumerator::PathEnumerator(const Network& network, int from_node, int to_node) : to_(to_node) {
  if (!IsNodeNumber(from_node) || !IsNodeNumber(to_node) || from_node == to_node) {
    finished_ = true;
    return;
  }
  std::array<NodeSet, NODE_LIMIT + 1> all_targets{};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (!network.LinksInForce(n)) continue;
    for (const int t : network.Slots(n))
      if (IsNodeNumber(t)) all_targets[n] |= Bit(t);
    if (all_targets[n] != 0) expandable_ |= Bit(n);
  }
  for (int n = 1; n <= NODE_LIMIT; ++n)
    for (NodeSet targets = all_targets[n]; targets != 0; targets &= targets - 1)
      predecessors_[std::countr_zero(targets)] |= Bit(n);

  // Nothing outside this set can ever be entered, so no target list needs to hold it.
  const NodeSet every_node = ((Bit(NODE_LIMIT) << 1) - 1) & ~Bit(0);
  const NodeSet ever_allowed = ReachingTo(every_node & ~Bit(from_node));
  // No sum along a path passes in magnitude the largest value magnitudes leaving its nodes added
  // up, rounding included; where those stay below half the largest single, no sum can overflow.
  double reach = 0;
  bool finite = true;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if ((expandable_ & Bit(n)) == 0) continue;
    int count = 0;
    double largest = 0;
    const auto slots = network.Slots(n);
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
      const int t = *slot;
      if (!IsNodeNumber(t) || (ever_allowed & Bit(t)) == 0) continue;
      lists_[n].targets[count] = static_cast<std::int8_t>(t);
      lists_[n].values[count] = network.Value(n, t);
      target_set_[n] |= Bit(t);
      finite &= std::isfinite(lists_[n].values[count]);
      largest = std::max(largest, std::fabs(static_cast<double>(lists_[n].values[count])));
      ++count;
    }
    reach += largest;
    all_positions_[n] = count == 0 ? 0 : ~std::uint64_t{0} >> (64 - count);
  }
  sums_bounded_ = finite && reach < FLT_MAX / 2;

  for (int n = 1; n <= NODE_LIMIT; ++n) below_[n] = ~(Bit(n) | EXACT);

  path_list_[0] = static_cast<std::int16_t>(from_node);
  path_sum_[0] = 0.0f;
  allowed_[0] = ever_allowed | EXACT;
  untried_[0] = Alternatives(from_node, all_positions_[from_node], ever_allowed);
}

void PathEnumerator::StartFrom(std::span<const std::int16_t> prefix) {
  finished_ = true;
  at_path_ = false;
  depth_ = 0;
  trusted_ = 0;
  untried_[0] = 0;
  const std::size_t count = prefix.size();
  // path_list_[0] is the From node of a search that can have paths, 0 for one that has none.
  if (count == 0 || count > NODE_LIMIT || path_list_[0] == 0 || prefix[0] != path_list_[0]) return;
  if (count == 1) {
    untried_[0] = Alternatives(path_list_[0], all_positions_[path_list_[0]], allowed_[0]);
    finished_ = false;
    return;
  }
  // Every level but the one the last node is entered from is left as the search leaves a level
  // with nothing untried; the level 0 keeps its set, exact for the From node alone.
  const std::size_t last = count - 2;
  NodeSet on_path = Bit(path_list_[0]);
  std::uint64_t position = 0;
  for (std::size_t level = 0; level <= last; ++level) {
    const int node = prefix[level];
    const int target = prefix[level + 1];
    if (!IsNodeNumber(target) || (on_path & Bit(target)) != 0 || node == to_) return;
    position = Position(node, target);
    if (position == 0) return;
    untried_[level] = 0;
    path_list_[level + 1] = static_cast<std::int16_t>(target);
    path_sum_[level + 1] = AddToPathSum(path_sum_[level], lists_[node].values[std::countr_zero(position)]);
    on_path |= Bit(target);
  }
  if (last > 0) {
    const NodeSet exact = ReachingTo(allowed_[0] & ~(on_path & ~Bit(prefix[count - 1]))) | EXACT;
    for (std::size_t level = 1; level <= last; ++level) allowed_[level] = exact;
  }
  untried_[last] = position;
  depth_ = static_cast<int>(last);
  trusted_ = depth_;
  finished_ = false;
}

int PathEnumerator::GiveAway(int& level, std::array<std::int16_t, NODE_LIMIT>& targets) {
  if (!at_path_) return 0;
  for (int l = 0; l < depth_; ++l) {
    const int node = path_list_[l];
    // Alternatives already on the path or ruled out before lead to no path.
    const std::uint64_t untried = Alternatives(node, untried_[l], allowed_[l]);
    if (untried == 0) continue;
    int count = 0;
    for (std::uint64_t rest = untried; rest != 0; rest &= rest - 1) targets[count++] = lists_[node].targets[std::countr_zero(rest)];
    untried_[l] = 0;
    level = l;
    return count;
  }
  return 0;
}

std::uint64_t PathEnumerator::Position(int node, int target) const {
  for (std::uint64_t rest = all_positions_[node]; rest != 0; rest &= rest - 1)
    if (lists_[node].targets[std::countr_zero(rest)] == target) return rest & (~rest + 1);
  return 0;
}

std::uint64_t PathEnumerator::Alternatives(int node, std::uint64_t positions, NodeSet allowed) const {
  std::uint64_t kept = 0;
  for (std::uint64_t rest = positions; rest != 0; rest &= rest - 1) {
    const int i = std::countr_zero(rest);
    kept |= ((allowed >> lists_[node].targets[i]) & 1) << i;
  }
  return kept;
}

PathEnumerator::NodeSet PathEnumerator::ReachingTo(NodeSet allowed, NodeSet enough) const {
  const NodeSet through = allowed & expandable_;
  NodeSet reached = Bit(to_);
  NodeSet frontier = reached;
  while (frontier != 0 && (reached & enough) == 0) {
    NodeSet grown = 0;
    for (; frontier != 0; frontier &= frontier - 1) grown |= predecessors_[std::countr_zero(frontier)];
    frontier = grown & through & ~reached;
    reached |= frontier;
  }
  return reached;
}

int PathEnumerator::Onward(std::span<const std::int16_t> beginning, std::array<std::int16_t, NODE_LIMIT>& targets) const {
  NodeSet path = 0;
  for (const std::int16_t node : beginning) path |= Bit(node);
  const NodeSet onward = ReachingTo(~path);
  const int last = beginning.back();
  int count = 0;
  for (std::uint64_t rest = all_positions_[last]; rest != 0; rest &= rest - 1) {
    const int target = lists_[last].targets[std::countr_zero(rest)];
    if ((onward & ~path & Bit(target)) != 0) targets[count++] = static_cast<std::int16_t>(target);
  }
  return count;
}

bool PathEnumerator::LeadsOn(int level) const {
  const NodeSet targets = target_set_[path_list_[level]] & allowed_[level];
  return (ReachingTo(allowed_[level], targets) & targets) != 0;
}

std::uint64_t PathEnumerator::Retest(int level, std::uint64_t untried) {
  const NodeSet allowed = allowed_[level];
  const int node = path_list_[level];
  // Alternatives already on the path or ruled out before need no test.
  untried = Alternatives(node, untried, allowed);
  if (untried == 0) return 0;
  const NodeSet exact = ReachingTo(allowed);
  allowed_[level] = exact | EXACT;
  return Alternatives(node, untried, exact);
}

bool PathEnumerator::Next() {
  if (finished_) return false;
  return sums_bounded_ ? Search<false>() : Search<true>();
}

template <bool Saturating>
bool PathEnumerator::Search() {
  const auto add = [](float sum, float value) { return Saturating ? AddToPathSum(sum, value) : sum + value; };
  int level = depth_;
  int trusted = trusted_;
  if (at_path_) {
    at_path_ = false;
    --level;
    trusted = level;
  }
  // The level being searched is kept in locals; the arrays hold the levels above it.
  int node = path_list_[level];
  NodeSet allowed = allowed_[level];
  std::uint64_t untried = untried_[level];
  float sum = path_sum_[level];
  // A level led to no path since the last re-test or the last node entered.
  bool dead_end = false;
  for (;;) {
    if (untried == 0) {
      if (level == 0) {
        depth_ = 0;
        untried_[0] = 0;
        finished_ = true;
        return false;
      }
      // A level not known to lead on is left only when it led to no path.
      if (level > trusted) dead_end = true;
      --level;
      if (trusted > level) trusted = level;
      node = path_list_[level];
      allowed = allowed_[level];
      untried = untried_[level];
      sum = path_sum_[level];
      if (dead_end && untried != 0 && (allowed & EXACT) == 0) [[unlikely]] {
        untried = Retest(level, untried);
        allowed = allowed_[level];
        dead_end = false;
      }
      continue;
    }
    int alternative = std::countr_zero(untried);
    untried &= untried - 1;
    // Down from this level: a node entered tries its first target at once, which the search
    // knows without waiting for the node's positions.
    for (;;) {
      const int candidate = lists_[node].targets[alternative];
      const int next = level + 1;
      if (candidate == to_) {
        untried_[level] = untried;
        path_list_[next] = static_cast<std::int16_t>(candidate);
        path_sum_[next] = add(sum, lists_[node].values[alternative]);
        depth_ = next;
        trusted_ = trusted;
        at_path_ = true;
        return true;
      }
      if (((allowed >> candidate) & 1) == 0) break;
      const NodeSet inherited = allowed & below_[candidate];
      if ((target_set_[candidate] & inherited) == 0) [[unlikely]] {
        // A candidate with nowhere to go: the level's other alternatives are in doubt too.
        if (untried != 0 && (allowed & EXACT) == 0) {
          untried = Retest(level, untried);
          allowed = allowed_[level];
        }
        break;
      }
      untried_[level] = untried;
      path_list_[next] = static_cast<std::int16_t>(candidate);
      sum = add(sum, lists_[node].values[alternative]);
      path_sum_[next] = sum;
      allowed_[next] = inherited;
      const bool from_exact = (allowed & EXACT) != 0;
      dead_end = false;
      level = next;
      node = candidate;
      allowed = inherited;
      // A node is entered only with a target left to enter, so its list has a first position.
      untried = all_positions_[candidate] & ~std::uint64_t{1};
      alternative = 0;
      if (from_exact) {
        trusted = next;
      } else if (next - trusted > LAZY_LEVELS) [[unlikely]] {
        // Too deep without a test. A dead node is backed out of; when the first untested level
        // leads nowhere either, the search leaves every level from it down at once.
        const int first = trusted + 1;
        if (LeadsOn(next)) {
          trusted = next;
        } else if (LeadsOn(first)) {
          trusted = first;
          untried = 0;
          break;
        } else {
          level = first;
          untried = 0;
          break;
        }
      }
    }
  }
}

}  // namespace korvale
