#include "counting/path_components.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvale {
namespace {

bool IsExpandableStatus(std::int16_t status) { return status != 0 && status != END_MARK; }

// The slots 1 to NODE_LIMIT of a row that are not empty, as a set of slot numbers. Most are
// empty; where the processor has SSE2 (every x86-64 one), eight are tested at a time.
PathNetwork::NodeSet FilledSlots(const std::array<std::int16_t, NODE_LIMIT + 1>& row) {
  PathNetwork::NodeSet filled = 0;
  std::size_t s = 0;
#if defined(__SSE2__)
  for (; s + 8 <= row.size(); s += 8) {
    const __m128i slots = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&row[s]));
    const __m128i empty = _mm_cmpeq_epi16(slots, _mm_setzero_si128());
    const auto empty_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(empty, empty))) & 0xFF;
    filled |= PathNetwork::NodeSet{~empty_bits & 0xFF} << s;
  }
#endif
  for (; s < row.size(); ++s) filled |= PathNetwork::NodeSet{row[s] != 0} << s;
  return filled & ~PathNetwork::NodeSet{1};  // slot 0 is the status
}

// Tarjan's algorithm over the links of a PathNetwork under construction; it gives the components
// sinks first, so their numbers are handed out from the last down.
class ComponentFinder {
 public:
  using NodeSet = PathNetwork::NodeSet;

  ComponentFinder(const std::array<NodeSet, NODE_LIMIT + 1>& successors, int component_count)
      : successors_(successors), next_component_(component_count) {}

  int Visit(int node, std::array<std::int8_t, NODE_LIMIT + 1>& component_of) {
    index_[node] = low_[node] = ++counter_;
    stack_[depth_++] = static_cast<std::int8_t>(node);
    on_stack_ |= PathNetwork::Bit(node);
    for (NodeSet next = successors_[node]; next != 0; next &= next - 1) {
      const int target = std::countr_zero(next);
      if (index_[target] == 0) {
        low_[node] = std::min(low_[node], Visit(target, component_of));
      } else if ((on_stack_ & PathNetwork::Bit(target)) != 0) {
        low_[node] = std::min(low_[node], index_[target]);
      }
    }
    if (low_[node] == index_[node]) {
      --next_component_;
      int member;
      do {
        member = stack_[--depth_];
        on_stack_ &= ~PathNetwork::Bit(member);
        component_of[member] = static_cast<std::int8_t>(next_component_);
      } while (member != node);
    }
    return low_[node];
  }

  // Components handed out so far, counted from the last.
  int Handed(int component_count) const { return component_count - next_component_; }

 private:
  const std::array<NodeSet, NODE_LIMIT + 1>& successors_;
  std::array<int, NODE_LIMIT + 1> index_{};
  std::array<int, NODE_LIMIT + 1> low_{};
  std::array<std::int8_t, NODE_LIMIT + 1> stack_{};
  int depth_ = 0;
  NodeSet on_stack_ = 0;
  int counter_ = 0;
  int next_component_;
};

}  // namespace

float AddToPathSum(float sum, float value) {
  const float total = sum + value;
  if (std::isfinite(total)) return total;
  if (total > 0) return FLT_MAX;
  if (total < 0) return -FLT_MAX;
  return 0.0f;
}

PathNetwork::PathNetwork(const NetworkStore& store, int from_node, int to_node) : from_(from_node), to_(to_node) {
  if (!IsNodeNumber(from_node) || !IsNodeNumber(to_node) || from_node == to_node) return;

  // The links any path could take: from a node that is expanded, to a node it may enter. Most
  // slots are empty; the others are found first.
  std::array<NodeSet, NODE_LIMIT + 1> filled{};
  std::array<NodeSet, NODE_LIMIT + 1> successors{};
  std::array<NodeSet, NODE_LIMIT + 1> predecessors{};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (n == to_node || !IsExpandableStatus(store.LinkTable[n][0])) continue;
    const auto& row = store.LinkTable[n];
    filled[n] = FilledSlots(row);
    for (NodeSet slots = filled[n]; slots != 0; slots &= slots - 1) {
      const int t = row[std::countr_zero(slots)];
      if (!IsNodeNumber(t) || t == n || t == from_node) continue;
      successors[n] |= Bit(t);
      predecessors[t] |= Bit(n);
    }
  }
  auto closure = [](NodeSet start, const std::array<NodeSet, NODE_LIMIT + 1>& step) {
    NodeSet reached = start;
    for (NodeSet frontier = start; frontier != 0;) {
      NodeSet grown = 0;
      for (; frontier != 0; frontier &= frontier - 1) grown |= step[std::countr_zero(frontier)];
      frontier = grown & ~reached;
      reached |= frontier;
    }
    return reached;
  };
  const NodeSet nodes = closure(Bit(from_node), successors) & closure(Bit(to_node), predecessors);
  if ((nodes & Bit(from_node)) == 0 || (nodes & Bit(to_node)) == 0) return;
  nodes_ = nodes;

  // Only the links between nodes that lie on paths are kept.
  for (NodeSet rest = nodes; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    successors[n] &= nodes;
    if (successors[n] == 0) continue;
    const auto& row = store.LinkTable[n];
    int count = 0;
    for (NodeSet slots = filled[n]; slots != 0; slots &= slots - 1) {
      const int s = std::countr_zero(slots);
      const int t = row[s];
      if (!IsNodeNumber(t) || (successors[n] & Bit(t)) == 0) continue;
      links_[n][count++] = Link{static_cast<std::int8_t>(s), static_cast<std::int8_t>(t), store.ValueTable[n][t]};
    }
    link_count_[n] = static_cast<std::int8_t>(count);
  }
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if ((nodes & Bit(n)) == 0) successors[n] = 0;

  const int node_count = std::popcount(nodes);
  ComponentFinder finder(successors, node_count);
  finder.Visit(from_node, component_of_);  // every node of nodes is reached from the From node
  // Components were numbered from node_count - 1 down; close the gap below the first.
  component_count_ = finder.Handed(node_count);
  const int shift = node_count - component_count_;
  for (NodeSet rest = nodes; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    component_of_[n] = static_cast<std::int8_t>(component_of_[n] - shift);
    members_[component_of_[n]] |= Bit(n);
  }
  for (NodeSet rest = nodes; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    const NodeSet own = members_[component_of_[n]];
    if ((successors[n] & ~own) != 0) exits_[component_of_[n]] |= Bit(n);
    for (NodeSet inner = successors[n] & own; inner != 0; inner &= inner - 1)
      inner_predecessors_[std::countr_zero(inner)] |= Bit(n);
  }
}

bool PathNetwork::OneComponent() const {
  return component_count_ == 3 && (members_[1] & (members_[1] - 1)) != 0;
}

PathNetwork::NodeSet PathNetwork::ReachingExits(int component, NodeSet allowed) const {
  NodeSet reached = exits_[component] & allowed;
  for (NodeSet frontier = reached; frontier != 0;) {
    NodeSet grown = 0;
    for (; frontier != 0; frontier &= frontier - 1) grown |= inner_predecessors_[std::countr_zero(frontier)];
    frontier = grown & allowed & ~reached;
    reached |= frontier;
  }
  return reached;
}

}  // namespace korvale
