// How many paths lead from one node to another, counted without listing them, and the number a
// path has in the path finder's order.
//
// The paths are exactly those PathEnumerator gives, one a slot where a row holds a target twice.
// They are counted by the component method (see path_components.h): the number of paths onward
// from a node entered from outside its component is the sum, over the simple paths inside the
// component from that node, of the paths that leave the component where that inner path ends;
// components are taken from the To node's back to the From node's. Only the paths inside
// components are listed, so the count is at once wherever the loops of a network are small. Where
// listing them would take more than a work budget (a component with very many inner paths), or
// where all the network between the From and To nodes is one component (so the inner paths are as
// many as the paths themselves), the large components are swept by the frontier method
// (frontier_count.h), and where even that would hold too many states, the paths are listed one by
// one with PathEnumerator, which takes as long as listing them always has.
//
// The count is exact, of any size: a network of 50 nodes with distinct targets in each row can
// hold about e·48! (2^205) paths, and one whose rows repeat targets (only a file from elsewhere can
// bring that) fewer than 50^49 (2^277).
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "counting/frontier_count.h"
#include "counting/path_components.h"
#include "network/network.h"
#include "network/path_enumerator.h"

namespace korvale {

// Listing inside components of this many steps takes a few milliseconds.
inline constexpr std::uint64_t COMPONENT_WORK = std::uint64_t{1} << 20;
// While paths are listed one by one, the watch is told the count every this many paths.
inline constexpr std::uint64_t LISTING_WATCH_PATHS = std::uint64_t{1} << 14;
// A search listed one by one that ends within this many paths, or within this time, runs on one
// thread, whatever the jobs: splitting and starting the threads costs about a millisecond, which
// a search past 10 ms wins back on two threads or more.
inline constexpr std::uint64_t SEQUENTIAL_PATHS = 16 * LISTING_WATCH_PATHS;
inline constexpr std::chrono::milliseconds SEQUENTIAL_TIME{10};
// About how many beginnings of paths a search listed on many threads is split into: enough that
// the threads stay busy to the end however unevenly the paths fall to them.
inline constexpr std::size_t SPLIT_TASKS = 4096;

struct PathSearchLimits {
  // The steps the component method may take before the frontier method is tried.
  std::uint64_t component_work = COMPONENT_WORK;
  // Told the number of paths listed so far while they are listed one by one; false stops the
  // listing there.
  std::function<bool(std::uint64_t paths)> watch;
  // Told, every LISTING_WATCH_PATHS steps or so, how many beginnings of paths a ranking by
  // components has weighed so far, where it has many to weigh (many paths asked for); false stops
  // the ranking there.
  std::function<bool(std::uint64_t beginnings)> weighing = nullptr;
  // The states the frontier method may hold at once before the paths are listed one by one; 0
  // lists them without trying it.
  std::uint64_t frontier_states = FRONTIER_STATES;
  // false: where neither the components nor the frontier method count the paths, nothing is
  // listed and the count is not complete (and not listed).
  bool listing = true;
  // The threads that list the paths one by one: 1 lists them on the calling thread alone, more
  // split a search that goes on past its first split_after paths and split_time (at once for 0
  // paths) into about split_tasks tasks among them (see parallel_search.h).
  int jobs = 1;
  std::uint64_t split_after = SEQUENTIAL_PATHS;
  std::chrono::milliseconds split_time = SEQUENTIAL_TIME;
  std::size_t split_tasks = SPLIT_TASKS;
};

struct PathCount {
  mpz_class paths;
  bool listed = false;    // the paths were listed one by one
  bool complete = true;   // false when the watch stopped the listing: paths counts those found by then
  // Where the component method did not suffice: how the frontier method went (Counted: paths is
  // its count; otherwise the paths were listed).
  FrontierReport frontier{};
};

// Lists the paths of an enumerator to its end, calling on_path(paths, number) for each path with
// its number from 1 and telling the watch as it goes; false when the watch stopped the listing.
template <typename OnPath>
bool ListEveryPath(PathEnumerator& paths, const PathSearchLimits& limits, OnPath&& on_path) {
  for (std::uint64_t found = 1; paths.Next(); ++found) {
    on_path(paths, found);
    if (found % LISTING_WATCH_PATHS == 0 && limits.watch && !limits.watch(found)) return false;
  }
  return true;
}

// The number of paths from from_node to to_node (node numbers as for PathEnumerator).
PathCount CountPaths(const Network& network, int from_node, int to_node, const PathSearchLimits& limits = {});

// A number of paths, wide enough for any network: a path takes one of at most 50 slots at each
// of at most 49 nodes, so there are fewer than 2^278. Added limb by limb over the limbs in use,
// without allocating.
class PathTally {
 public:
  PathTally() = default;
  explicit PathTally(mp_limb_t value) : used_(value != 0) { limbs_[0] = value; }

  void Add(const PathTally& other) {
    const int used = std::max(used_, other.used_);
    if (used <= 1) {  // the common case, of fewer than 2^64 paths
      limbs_[0] += other.limbs_[0];
      used_ = used;
      Carry(limbs_[0] < other.limbs_[0]);
      return;
    }
    mp_limb_t carry = 0;
    for (int i = 0; i < used; ++i) {
      const mp_limb_t sum = limbs_[i] + other.limbs_[i];
      const mp_limb_t total = sum + carry;
      carry = static_cast<mp_limb_t>(sum < other.limbs_[i]) | static_cast<mp_limb_t>(total < sum);
      limbs_[i] = total;
    }
    used_ = used;
    Carry(carry);
  }
  void AddTimes(const PathTally& other, mp_limb_t times) {
    const int used = std::max(used_, other.used_);
    if (used == 0) return;
    used_ = used;
    Carry(mpn_addmul_1(limbs_.data(), other.limbs_.data(), used, times));
  }
  mpz_class Value() const {
    mpz_t view;
    return mpz_class(mpz_roinit_n(view, limbs_.data(), used_));
  }

 private:
  static constexpr int LIMBS = (278 + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;

  // A carry out of the limbs in use takes the next one, which is zero (and always there: no
  // number of paths fills every limb).
  void Carry(mp_limb_t carry) {
    if (carry != 0 && used_ < LIMBS) limbs_[static_cast<std::size_t>(used_++)] = carry;
  }

  // Those from used_ on are zero.
  std::array<mp_limb_t, LIMBS> limbs_{};
  int used_ = 0;
};

// The paths onward from the nodes of a PathNetwork, by the component method.
class PathCounts {
 public:
  // Spends the budget on listing inside components; Complete() tells whether it sufficed.
  PathCounts(const PathNetwork& network, WorkBudget& budget);
  PathCounts(const PathCounts&) = delete;
  PathCounts& operator=(const PathCounts&) = delete;

  bool Complete() const { return complete_; }
  // The paths from the From node to the To node.
  mpz_class Total() const {
    if (network_.Empty()) return 0;
    return onward_ ? (*onward_)[network_.From()].Value() : mpz_class((*narrow_)[network_.From()]);
  }

  // The number, from 1, that the path finder gives the path that leaves the From node by the
  // given slots, one for each link; nullopt when the budget ran out first. The slots must make a
  // path of the network.
  std::optional<mpz_class> NumberOf(std::span<const std::int8_t> slots, WorkBudget& budget) const;

  // Where the network is without loops and every count fits 64 bits: per node of the network, the
  // paths onward from it to the To node; else nullptr.
  const std::array<std::uint64_t, NODE_LIMIT + 1>* NarrowCounts() const {
    return network_.Empty() || onward_ ? nullptr : narrow_;
  }

 private:
  // The paths onward from start that begin with a run inside start's component, one of more than
  // one node, avoiding the nodes of avoid; false when the budget ran out.
  bool InnerOnward(int start, PathNetwork::NodeSet avoid, WorkBudget& budget, PathTally& paths) const;

  // Where there are no loops and fewer than 2^64 paths, the counts in counted_; false, and
  // nothing counted, where a count would not fit.
  bool CountNarrow();

  const PathNetwork& network_;
  // Per node entered from outside its component (and the To node): the paths from it to the To
  // node; in onward_ where some count may pass 64 bits, else in *narrow_: the network's own,
  // or counted_ (written before it is read).
  std::optional<std::array<PathTally, NODE_LIMIT + 1>> onward_;
  const std::array<std::uint64_t, NODE_LIMIT + 1>* narrow_ = &counted_;
  std::array<std::uint64_t, NODE_LIMIT + 1> counted_;
  bool complete_ = true;
};

}  // namespace korvale
