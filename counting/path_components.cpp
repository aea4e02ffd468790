#include "counting/path_components.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvale {
namespace {

// The filled slots of a row, as a set of slot numbers (bit s for slot s). Most are empty; where
// the processor has SSE2 (every x86-64 one), sixteen are tested at a time, packed to bytes first
// (saturating, so only an empty slot packs to 0), and the last eight slots are read as one group
// that overlaps the one before.
[[gnu::always_inline]] inline PathNetwork::NodeSet FilledSlots(std::span<const std::int16_t, NODE_LIMIT> slots) {
  PathNetwork::NodeSet filled = 0;
#if defined(__SSE2__)
  static_assert(NODE_LIMIT >= 48 + 2 && NODE_LIMIT <= 56);
  const auto load = [&slots](std::size_t s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&slots[s])); };
  const __m128i zero = _mm_setzero_si128();
  const auto empty_bits = [&](std::size_t s) {
    const __m128i empty = _mm_cmpeq_epi8(_mm_packs_epi16(load(s), load(s + 8)), zero);
    return PathNetwork::NodeSet{static_cast<unsigned>(_mm_movemask_epi8(empty))};
  };
  const PathNetwork::NodeSet empty = empty_bits(0) | empty_bits(16) << 16 | empty_bits(32) << 32;
  const std::size_t last = slots.size() - 8;
  const __m128i tail = load(last);
  const auto tail_bits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packs_epi16(tail, tail), zero))) & 0xFF;
  filled = ~empty & ((PathNetwork::NodeSet{1} << 48) - 1);
  filled |= PathNetwork::NodeSet{~tail_bits & 0xFF} << last;
#else
  for (std::size_t s = 0; s < slots.size(); ++s) filled |= PathNetwork::NodeSet{slots[s] != 0} << s;
#endif
  return filled << 1;  // slot 1 is the first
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

PathNetwork::PathNetwork(const Network& network, int from_node, int to_node) : from_(from_node), to_(to_node) {
  into_first_.fill(-1);
  if (!IsNodeNumber(from_node) || !IsNodeNumber(to_node) || from_node == to_node) return;
  values_read_ = !OrderWithoutLoops(network);
  if (values_read_) Build(network);
}

bool PathNetwork::OrderWithoutLoops(const Network& network) {
  // A depth-first search from the From node over the links any path could take; a node is done
  // once every node it links to is. The links kept are those to done nodes that reach the To
  // node, so a node reaches it when it keeps a link.
  NodeSet open = 0;
  NodeSet done = Bit(to_);
  NodeSet leads = Bit(to_);
  struct Frame {
    int node;
    NodeSet slots;  // those still to be looked at
    int slot;       // the slot whose target is being searched
    int count;      // links kept so far
    std::uint64_t paths;  // the paths onward along them
  };
  std::array<Frame, NODE_LIMIT> parents;
  int depth = 0;
  std::array<std::int8_t, NODE_LIMIT> finished;
  int finished_count = 0;

  int n = from_;
  const std::int16_t* targets = nullptr;  // n's slots, slot 1 first
  NodeSet slots = 0;
  int count = 0;
  std::uint64_t paths = 0;
  bool overflow = false;
  onward_[static_cast<std::size_t>(to_)] = 1;
  // Always inlined: as a call it costs a tenth of a count without loops.
  const auto enter = [&](int node) __attribute__((always_inline)) {
    n = node;
    targets = network.Slots(node).data();
    open |= Bit(node);
    slots = network.LinksInForce(node) ? FilledSlots(network.Slots(node)) : 0;
    count = 0;
    paths = 0;
  };
  const auto keep = [&](int slot, int target) {
    overflow |= __builtin_add_overflow(paths, onward_[static_cast<std::size_t>(target)], &paths);
    Link& link = links_[n][count];
    link.slot = static_cast<std::int8_t>(slot);
    link.target = static_cast<std::int8_t>(target);
    ++count;
  };

  enter(from_);
  for (;;) {
    while (slots != 0) {
      const int s = std::countr_zero(slots);
      slots &= slots - 1;
      const int t = targets[s - 1];
      if (!IsNodeNumber(t)) continue;
      if ((done & Bit(t)) != 0) {
        if ((leads & Bit(t)) != 0) keep(s, t);
      } else if ((open & Bit(t)) != 0) {
        if (t == n || t == from_) continue;  // never entered
        link_count_.fill(0);
        into_first_.fill(-1);
        return false;  // a loop
      } else {
        parents[static_cast<std::size_t>(depth++)] = Frame{n, slots, s, count, paths};
        enter(t);
      }
    }
    link_count_[n] = static_cast<std::int8_t>(count);
    onward_[static_cast<std::size_t>(n)] = paths;
    done |= Bit(n);
    if (count != 0) {
      leads |= Bit(n);
      finished[static_cast<std::size_t>(finished_count++)] = static_cast<std::int8_t>(n);
    }
    if (depth == 0) break;
    const int child = n;
    const Frame& parent = parents[static_cast<std::size_t>(--depth)];
    n = parent.node;
    targets = network.Slots(n).data();
    slots = parent.slots;
    count = parent.count;
    paths = parent.paths;
    if ((leads & Bit(child)) != 0) keep(parent.slot, child);
  }
  if ((leads & Bit(from_)) == 0) {
    link_count_.fill(0);
    return true;  // no path
  }
  // Each node is finished after every node it links to: the reverse order is topological.
  nodes_ = leads;
  component_count_ = finished_count + 1;
  for (int c = 0; c < finished_count; ++c) {
    const int node = finished[static_cast<std::size_t>(finished_count - 1 - c)];
    component_of_[node] = static_cast<std::int8_t>(c);
    members_[c] = exits_[c] = Bit(node);
  }
  component_of_[to_] = static_cast<std::int8_t>(finished_count);
  members_[finished_count] = Bit(to_);
  exits_[finished_count] = 0;
  entries_ = leads;
  without_loops_ = true;
  onward_counted_ = !overflow;
  return true;
}

void PathNetwork::Build(const Network& network) {
  inner_predecessors_.fill(0);
  members_.fill(0);
  exits_.fill(0);
  const int from_node = from_;
  const int to_node = to_;
  // The links any path could take: from a node that is expanded, to a node it may enter. Most
  // slots are empty; the others are found first.
  std::array<NodeSet, NODE_LIMIT + 1> filled{};
  std::array<NodeSet, NODE_LIMIT + 1> successors{};
  std::array<NodeSet, NODE_LIMIT + 1> predecessors{};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (n == to_node || !network.LinksInForce(n)) continue;
    filled[n] = FilledSlots(network.Slots(n));
    for (NodeSet slots = filled[n]; slots != 0; slots &= slots - 1) {
      const int t = network.TargetIn(n, std::countr_zero(slots));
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
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if ((nodes & Bit(n)) == 0) {
      successors[n] = 0;
      continue;
    }
    successors[n] &= nodes;
    int count = 0;
    for (NodeSet slots = filled[n]; slots != 0; slots &= slots - 1) {
      const int s = std::countr_zero(slots);
      const int t = network.TargetIn(n, s);
      if (!IsNodeNumber(t) || (successors[n] & Bit(t)) == 0) continue;
      links_[n][count] = Link{static_cast<std::int8_t>(s), static_cast<std::int8_t>(t), network.Value(n, t)};
      ListInto(n, count++);
    }
    link_count_[n] = static_cast<std::int8_t>(count);
  }

  const int node_count = std::popcount(nodes);
  ComponentFinder finder(successors, node_count);
  finder.Visit(from_node, component_of_);  // every node of nodes is reached from the From node
  // Components were numbered from node_count - 1 down; close the gap below the first.
  component_count_ = finder.Handed(node_count);
  without_loops_ = component_count_ == node_count;
  const int shift = node_count - component_count_;
  for (NodeSet rest = nodes; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    component_of_[n] = static_cast<std::int8_t>(component_of_[n] - shift);
    members_[component_of_[n]] |= Bit(n);
  }
  entries_ = Bit(from_node);
  for (NodeSet rest = nodes; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    const NodeSet own = members_[component_of_[n]];
    if ((successors[n] & ~own) != 0) exits_[component_of_[n]] |= Bit(n);
    entries_ |= successors[n] & ~own;
    for (NodeSet inner = successors[n] & own; inner != 0; inner &= inner - 1)
      inner_predecessors_[std::countr_zero(inner)] |= Bit(n);
  }
}

void PathNetwork::ReadValues(const Network& network) {
  if (values_read_) return;
  for (NodeSet rest = nodes_; rest != 0; rest &= rest - 1) {
    const int n = std::countr_zero(rest);
    for (int i = 0; i < link_count_[n]; ++i) {
      links_[n][i].value = network.Value(n, links_[n][i].target);
      ListInto(n, i);
    }
  }
  values_read_ = true;
}

double PathNetwork::Reach() const {
  double reach = 0;
  for (NodeSet rest = nodes_; rest != 0; rest &= rest - 1) {
    float largest = 0;
    for (const Link& link : LinksOf(std::countr_zero(rest))) {
      const float magnitude = std::fabs(link.value);
      if (!(magnitude <= FLT_MAX)) return std::numeric_limits<double>::infinity();  // not finite
      largest = std::max(largest, magnitude);
    }
    reach += largest;
  }
  return reach;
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
