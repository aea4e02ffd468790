// The network as the paths from one node to another see it, cut into its strongly connected
// components.
//
// The paths are those of PathEnumerator: simple, leaving only nodes whose link status is neither 0
// nor END_MARK, ending at the first arrival at the To node, one path per slot where a row holds a
// target twice. Such a path crosses the components in the order of the condensation, which is
// acyclic, and stays inside each component for one unbroken run: once it leaves a component it can
// never come back. So only the simple paths inside a component need listing; how those runs join up
// is arithmetic over the components in order. The From node (never re-entered) and the To node
// (never left) are components of their own.
//
// Nothing here allocates after construction; listing inside a component spends a work budget and
// stops when it runs out.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "network/network.h"

namespace korvale {

// The steps a listing may still take.
class WorkBudget {
 public:
  explicit WorkBudget(std::uint64_t steps) : left_(steps) {}
  // Takes steps from the budget; false when fewer were left, and from then on nothing is left.
  bool Spend(std::uint64_t steps) {
    if (steps > left_) {
      left_ = 0;
      return false;
    }
    left_ -= steps;
    return true;
  }
  std::uint64_t Left() const { return left_; }

 private:
  std::uint64_t left_;
};

class PathNetwork {
 public:
  using NodeSet = std::uint64_t;  // bit n stands for node n

  struct Link {
    std::int8_t slot;    // 1 to NODE_LIMIT
    std::int8_t target;  // a node number
    float value;         // the link's value, once read (see ReadValues)
  };

  // from_node and to_node as for PathEnumerator: outside 1 to NODE_LIMIT, or equal, no path.
  // Counting needs neither the links' values nor the links into each node, and a network found
  // without loops in one search (see OnwardCounts) holds neither until ReadValues: no value, Reach
  // or ForLinksInto is to be asked for before.
  PathNetwork(const Network& network, int from_node, int to_node);

  int From() const { return from_; }
  int To() const { return to_; }
  // Whether no path at all leads from the From node to the To node.
  bool Empty() const { return component_count_ == 0; }

  // The nodes that lie on some path or might: each is reached from the From node and reaches the
  // To node (the From and To nodes included, when there is a path).
  NodeSet Nodes() const { return nodes_; }
  static constexpr NodeSet Bit(int n) { return NodeSet{1} << n; }
  bool Holds(int node) const { return IsNodeNumber(node) && (nodes_ & Bit(node)) != 0; }

  // The links a path can take from a node of Nodes(), in ascending slot order: only to nodes of
  // Nodes(), never back to the node itself or to the From node; none from the To node.
  std::span<const Link> LinksOf(int node) const {
    return std::span<const Link>(links_[node].data(), static_cast<std::size_t>(link_count_[node]));
  }

  // The largest value magnitude among the links from each node, added up: no sum of the values
  // along a path passes it in magnitude. Infinite or NaN where a value is not finite.
  double Reach() const;

  // The links into a node of Nodes(), each told to visit(source, link), in no set order.
  template <typename Visit>
  void ForLinksInto(int node, Visit&& visit) const {
    for (int e = into_first_[node]; e >= 0; e = into_next_[e]) visit(e >> 6, links_[e >> 6][e & 63]);
  }

  // Components in topological order: the From node's is 0, the To node's the last; every link
  // leads to a node of the same component or of a later one.
  int ComponentCount() const { return component_count_; }
  int ComponentOf(int node) const { return component_of_[node]; }
  NodeSet Members(int component) const { return members_[component]; }
  // The members of a component that have a link leaving it.
  NodeSet Exits(int component) const { return exits_[component]; }
  // The nodes entered from outside their component, and the From node.
  NodeSet Entries() const { return entries_; }
  // Whether the component is one node, which a path crosses without a step inside it.
  bool Single(int component) const { return (members_[component] & (members_[component] - 1)) == 0; }
  // Whether every node of every path but the From and To nodes lies in one component.
  bool OneComponent() const;
  // Whether no path can take a loop: every component is one node.
  bool WithoutLoops() const { return without_loops_; }
  // Reads the links' values and lists the links into each node, where they are not there yet.
  void ReadValues(const Network& network);
  // Where the network was found without loops in one search, and every count fits 64 bits: per
  // node of Nodes(), the paths onward from it to the To node; else nullptr.
  const std::array<std::uint64_t, NODE_LIMIT + 1>* OnwardCounts() const {
    return onward_counted_ ? &onward_ : nullptr;
  }

  // Lists the simple paths that start at start and stay inside its component, never entering a
  // node of avoid, and only those that can still be carried on to an exit of the component (so an
  // inner path that leads nowhere is cut as soon as it does). The visitor is told
  //   Arrive(node)       an inner path ends at node (start itself first);
  //   Enter(link)        the path goes on along a link inside the component;
  //   Leave()            and comes back from it.
  // Every link tried and every node entered spends a step; false when the budget ran out first
  // (the listing is then incomplete).
  template <typename Visitor>
  bool ListInnerPaths(int start, NodeSet avoid, WorkBudget& budget, Visitor& visitor) const {
    return ListFrom(start, avoid | Bit(start), component_of_[start], budget, visitor);
  }

 private:
  // Where no loop can be reached from the From node: the network, every node a component of its
  // own, and the paths onward from each node, found in one search, without values or links into
  // nodes; false, and nothing found, when there is a loop.
  bool OrderWithoutLoops(const Network& network);
  // The network in general.
  void Build(const Network& network);

  // The nodes of allowed from which an exit of the component is reached through nodes of allowed
  // only.
  NodeSet ReachingExits(int component, NodeSet allowed) const;

  template <typename Visitor>
  bool ListFrom(int node, NodeSet on_path, int component, WorkBudget& budget, Visitor& visitor) const {
    visitor.Arrive(node);
    if (!budget.Spend(1)) return false;
    const NodeSet onward = ReachingExits(component, members_[component] & ~on_path);
    if (onward == 0) return true;
    for (const Link& link : LinksOf(node)) {
      if ((onward & Bit(link.target)) == 0) continue;
      if (!budget.Spend(1)) return false;
      visitor.Enter(link);
      if (!ListFrom(link.target, on_path | Bit(link.target), component, budget, visitor)) return false;
      visitor.Leave();
    }
    return true;
  }

  int from_ = 0;
  int to_ = 0;
  NodeSet nodes_ = 0;
  // Only the first link_count_[n] of row n are ever written or read.
  std::array<std::array<Link, NODE_LIMIT>, NODE_LIMIT + 1> links_;
  std::array<std::int8_t, NODE_LIMIT + 1> link_count_{};
  // The links into each node, a list through the links: link i of row n is n * 64 + i; -1 ends
  // a list. Only the entries of links in use are ever written or read.
  static_assert(NODE_LIMIT <= 64);
  std::array<std::int16_t, NODE_LIMIT + 1> into_first_;
  std::array<std::int16_t, (NODE_LIMIT + 1) * 64> into_next_;
  // Adds link i of row n to the list of its target.
  void ListInto(int n, int i) {
    const int e = n * 64 + i;
    const int target = links_[n][i].target;
    into_next_[e] = into_first_[target];
    into_first_[target] = static_cast<std::int16_t>(e);
  }
  // Per node: the nodes of its own component that link to it.
  std::array<NodeSet, NODE_LIMIT + 1> inner_predecessors_;
  std::array<std::int8_t, NODE_LIMIT + 1> component_of_{};
  // Per component; only those of components in use are ever read.
  std::array<NodeSet, NODE_LIMIT + 1> members_;
  std::array<NodeSet, NODE_LIMIT + 1> exits_;
  NodeSet entries_ = 0;
  int component_count_ = 0;
  bool without_loops_ = false;
  bool values_read_ = true;
  std::array<std::uint64_t, NODE_LIMIT + 1> onward_;
  bool onward_counted_ = false;
};

}  // namespace korvale
