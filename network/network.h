// The network: up to 50 numbered nodes, each with a one-line description and 50 link slots that
// name its targets, a value for every ordered pair of nodes, and the nodes whose output is shut
// down. It lives for the whole run and changes only through the operations below, which keep the
// rules every command relies on; its tables are its own.
//
// Some of the rules are odd and are kept, since screens, reports and files show them:
// - A node's link status, slot 0 of its row, is whatever the commands or a file put there: 1 (or
//   any other value from a file) for links in force, END_MARK for none in force, 0 for a cleared
//   row or a node whose only target was deleted. Each reader takes the status as its own command
//   does (LinkStatus below).
// - A shut-down node keeps its targets in its slots; only its status says they are not in force.
// - A link's value is kept after the link is removed; nothing shows it until the link is made again.
// - Where a command compares a number as typed (a fraction included) rather than the node it
//   rounds to, the operation takes the typed number and says so.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace korvale {

inline constexpr int NODE_LIMIT = 50;  // the highest node number and the number of a node's slots
inline constexpr std::int16_t END_MARK = 22222;  // link status of a node in use with no links in force
inline constexpr int DESCRIPTION_WIDTH = 80;

using Description = std::array<char, DESCRIPTION_WIDTH>;

// Whether n is a node number, 1 to NODE_LIMIT.
constexpr bool IsNodeNumber(int n) { return n >= 1 && n <= NODE_LIMIT; }

// The cells of a network as the network file and the exchange documents carry them, indexed by
// node number (index 0 and row 0 unused): NodeTable n while node n is in use, else 0; LinkTable
// [n][0] the link status and [n][1..50] the targets, 0 for an empty slot; ValueTable[f][t] the value
// of the link f to t whichever slot holds t; DescriptionTable 80 bytes a node.
struct NetworkTables {
  std::array<std::int16_t, NODE_LIMIT + 1> NodeTable{};
  std::array<std::array<std::int16_t, NODE_LIMIT + 1>, NODE_LIMIT + 1> LinkTable{};
  std::array<std::array<float, NODE_LIMIT + 1>, NODE_LIMIT + 1> ValueTable{};
  std::array<Description, NODE_LIMIT + 1> DescriptionTable{};

  friend bool operator==(const NetworkTables&, const NetworkTables&) = default;
};

// A node's link status.
class LinkStatus {
 public:
  constexpr explicit LinkStatus(std::int16_t value) : value_(value) {}

  // Neither 0 nor END_MARK: the node's links are in force, and a path goes on from it.
  constexpr bool InForce() const { return value_ != 0 && value_ != END_MARK; }
  // END_MARK: in use with no link in force, none made yet or its output shut down.
  constexpr bool Unlinked() const { return value_ == END_MARK; }
  // 0: a cleared row, or a node in use whose only target was deleted.
  constexpr bool Cleared() const { return value_ == 0; }
  // 1: links in force as the commands that store a link or reactivate a node leave it.
  constexpr bool Linked() const { return value_ == 1; }
  // The status as stored: a file may hold any 16-bit value.
  constexpr std::int16_t Value() const { return value_; }

 private:
  std::int16_t value_;
};

// Node numbers in ascending order, from a set with bit n for node n: for (int n : nodes).
class NodeList {
 public:
  constexpr explicit NodeList(std::uint64_t bits) : bits_(bits) {}
  class Iterator {
   public:
    constexpr explicit Iterator(std::uint64_t bits) : bits_(bits) {}
    constexpr int operator*() const { return std::countr_zero(bits_); }
    constexpr Iterator& operator++() {
      bits_ &= bits_ - 1;
      return *this;
    }
    constexpr bool operator==(const Iterator&) const = default;

   private:
    std::uint64_t bits_;
  };
  constexpr Iterator begin() const { return Iterator(bits_); }
  constexpr Iterator end() const { return Iterator(0); }
  constexpr bool empty() const { return bits_ == 0; }

 private:
  std::uint64_t bits_;
};

// A filled slot of a node's row: the slot (1 to NODE_LIMIT) and the target it names.
struct SlotTarget {
  int slot;
  int target;
};

// The filled slots of a row in slot order: for (auto [slot, target] : network.Targets(n)).
class TargetList {
 public:
  explicit TargetList(std::span<const std::int16_t, NODE_LIMIT> slots) : slots_(slots) {}
  class Iterator {
   public:
    Iterator(std::span<const std::int16_t, NODE_LIMIT> slots, int index) : slots_(slots), index_(index) { Skip(); }
    SlotTarget operator*() const { return {index_ + 1, slots_[static_cast<std::size_t>(index_)]}; }
    Iterator& operator++() {
      ++index_;
      Skip();
      return *this;
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    void Skip() {
      while (index_ < NODE_LIMIT && slots_[static_cast<std::size_t>(index_)] == 0) ++index_;
    }
    std::span<const std::int16_t, NODE_LIMIT> slots_;
    int index_;
  };
  Iterator begin() const { return Iterator(slots_, 0); }
  Iterator end() const { return Iterator(slots_, NODE_LIMIT); }
  // Whether every slot is empty.
  bool empty() const { return begin() == end(); }

 private:
  std::span<const std::int16_t, NODE_LIMIT> slots_;
};

class Network {
 public:
  // Nothing in use, every slot empty, every value 0, every description 80 bytes of code 0.
  Network() = default;

  // The door to the cells, for the network file and the exchange documents' kept cells. A
  // NodeTable entry other than 0 puts its node into use; readers accept only 0 or n.
  static Network FromTables(const NetworkTables& tables);
  NetworkTables Tables() const;

  // A loaded network replaces this one, all but the shut-down list, which a file does not carry:
  // a node that was shut down stays listed.
  void LoadKeepingShutDownList(const Network& loaded);

  // --- Nodes ---
  // Whether n is a node number in use; false for any other number.
  bool InUse(int n) const { return IsNodeNumber(n) && (in_use_ & Bit(n)) != 0; }
  // The highest node number in use, 0 when none is.
  int TopNode() const { return in_use_ == 0 ? 0 : 63 - std::countl_zero(in_use_); }
  int NodeCount() const { return std::popcount(in_use_); }
  NodeList NodesInUse() const { return NodeList(in_use_); }
  // The lowest node number not in use, or nothing when all are.
  std::optional<int> LowestFreeNode() const;
  // The node's 80-byte description (code 0 until a command first writes it). n a node number.
  std::string_view DescriptionOf(int n) const {
    return std::string_view(descriptions_[static_cast<std::size_t>(n)].data(), DESCRIPTION_WIDTH);
  }

  // --- Links ---
  // n a node number throughout.
  LinkStatus Status(int n) const { return LinkStatus(links_[static_cast<std::size_t>(n)][0]); }
  bool LinksInForce(int n) const { return Status(n).InForce(); }
  // Slots 1 to NODE_LIMIT, slot 1 first: the target each names, 0 for an empty one. A shut-down
  // node's slots still name its targets.
  std::span<const std::int16_t, NODE_LIMIT> Slots(int n) const {
    return std::span<const std::int16_t, NODE_LIMIT>(links_[static_cast<std::size_t>(n)].data() + 1, NODE_LIMIT);
  }
  TargetList Targets(int n) const { return TargetList(Slots(n)); }
  int TargetIn(int n, int slot) const { return links_[static_cast<std::size_t>(n)][static_cast<std::size_t>(slot)]; }
  // Whether some slot of f names t.
  bool HasTarget(int f, int t) const;
  // The value of the link from f to t, wherever t stands in f's row; kept after the link is gone.
  float Value(int f, int t) const {
    return values_[static_cast<std::size_t>(f)][static_cast<std::size_t>(t)];
  }
  // Every node that names a target in its row, up to TopNode and once a slot, told to
  // visit(node): every row but a cleared one counts, a shut-down node's kept targets included.
  // The target is compared as typed, so a typed fraction names none.
  template <typename Visit>
  void ForEachSourceOf(float typed_target, Visit&& visit) const {
    for (int n = 1; n <= TopNode(); ++n) {
      if (Status(n).Cleared()) continue;
      for (std::int16_t target : Slots(n))
        if (target != 0 && static_cast<float>(target) == typed_target) visit(n);
    }
  }

  // --- The shut-down list ---
  bool IsShutDown(int n) const { return IsNodeNumber(n) && (shut_down_ & Bit(n)) != 0; }
  NodeList ShutDownNodes() const { return NodeList(shut_down_); }
  // Whether the list holds the number as typed: a fraction matches no node.
  bool ShutDownListHolds(float typed) const;

  // --- Operations; node and slot numbers are within 1 to NODE_LIMIT ---
  // Puts n into use with no links in force (status END_MARK); its slots, values and description
  // stay as they are.
  void PutInUse(int n);
  // Stores text as n's description, padded with blanks or cut to 80 bytes.
  void Describe(int n, std::string_view text);
  // Names t in the given slot of f's row and puts f's links in force (status 1). The value is
  // set apart (SetValue).
  void LinkInSlot(int f, int slot, int t);
  // The same in the lowest empty slot, which it returns; nothing, and no change, when f has used
  // all NODE_LIMIT slots.
  std::optional<int> LinkInLowestEmptySlot(int f, int t);
  void SetValue(int f, int t, float value);
  // Shut down: listed, status END_MARK, targets kept. Reactivate: unlisted, status 1.
  void ShutDown(int n);
  void Reactivate(int n);
  // Deletes the node whose number equals typed, compared as typed, so a typed fraction deletes
  // nothing: its row is cleared (status 0) and it goes out of use, and every slot that names it
  // is emptied in place in the rows of nodes in use whose status is not END_MARK (a shut-down
  // node keeps it); a row that loses its only target gets status 0. Values, descriptions and the
  // shut-down list stay as they are.
  void DeleteNodeTypedAs(float typed);
  // The erasure a new session starts with: nodes 1 to TopNode out of use, their rows and values
  // cleared, their descriptions 80 blanks, their shut-down entries removed. Nodes above stay as
  // they are (there are none in use).
  void EraseForNewSession();

  friend bool operator==(const Network&, const Network&) = default;

 private:
  static constexpr std::uint64_t Bit(int n) { return std::uint64_t{1} << n; }

  // [n][0]: the link status of node n; [n][1..50]: the targets of its slots.
  std::array<std::array<std::int16_t, NODE_LIMIT + 1>, NODE_LIMIT + 1> links_{};
  std::array<std::array<float, NODE_LIMIT + 1>, NODE_LIMIT + 1> values_{};
  std::array<Description, NODE_LIMIT + 1> descriptions_{};
  std::uint64_t in_use_ = 0;     // bit n while node n is in use
  std::uint64_t shut_down_ = 0;  // bit n while node n's output is shut down
};

}  // namespace korvale
