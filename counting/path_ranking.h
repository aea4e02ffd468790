// The paths with the greatest or the smallest Path Sums, found without listing every path.
//
// The paths and their Path Sums are those of PathEnumerator (the path's own link values added in
// path order in single precision). Paths are ranked by their Path Sum, greatest first for
// Strongest and smallest first for Weakest; paths of equal Path Sum stand in the path finder's
// order, the lower path number first. Each comes with its path number.
//
// The search goes through the components of the network (see path_components.h) in order and
// carries, to every node entered from outside its component, the beginnings of paths that might
// still become one of the best: a beginning is dropped once k others reach the same node and
// beat it whatever follows. Adding one value to a sum never reverses the order of two sums, so a
// greater sum stays at least as great; it can only come to equal a smaller one by rounding, and
// then the earlier path wins. So another beginning beats it whatever follows when its sum is at
// least as great and it comes earlier, or when its sum is greater by more than rounding can ever
// take away on the rest of the way (never, where a sum could reach the largest single). Where the
// work of this passes the budget, or where all of the network between the From and To nodes is one
// component, every path is listed with PathEnumerator and the best are kept.
//
// In a network without loops whose path counts fit 64 bits, the paths asked for (more than one,
// or one where weighing its beginnings takes more than the budget) are found by keeping each
// node's beginnings in ranking order: a node's are merged from those of the nodes that link to it,
// best first, until k kept beat every one still to come. The work grows with k (about k log m a
// node, for the m links into it), not with the number of paths, and is not taken from the budget;
// the weighing watch of the limits is told how far it has come.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "counting/path_count.h"
#include "network/network.h"

namespace korvale {

enum class PathRanking { Strongest, Weakest };

struct RankedPath {
  std::vector<std::int16_t> nodes;  // From node first, To node last
  float sum = 0;                    // the Path Sum
  mpz_class number;                 // the path finder's number of the path, from 1
};

struct RankedPaths {
  std::vector<RankedPath> paths;  // best first
  mpz_class paths_found;          // how many paths there are, of which these are the best
  bool listed = false;            // every path was listed one by one
  bool complete = true;           // false when the watch stopped the listing: the best of those found;
                                  // or when the weighing watch stopped the ranking: none
};

// The k best paths from from_node to to_node (node numbers as for PathEnumerator), or all of them
// when there are fewer.
RankedPaths RankPaths(const Network& network, int from_node, int to_node, std::size_t k, PathRanking ranking,
                      const PathSearchLimits& limits = {});

}  // namespace korvale
