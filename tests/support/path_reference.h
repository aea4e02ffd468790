// What the path count and ranking tests compare with: every path listed by the enumerator, on
// random networks with loops of every size and on the saved fixtures.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <numeric>
#include <initializer_list>
#include <optional>
#include <random>
#include <vector>

#include "network/network.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"

namespace korvale::testing {

struct ListedPath {
  std::vector<std::int16_t> nodes;
  float sum = 0;
  std::uint64_t number = 0;  // its place in the enumerator's order, from 1

  friend bool operator==(const ListedPath&, const ListedPath&) = default;
};

// Every path the enumerator gives, or nullopt when there are more than limit.
inline std::optional<std::vector<ListedPath>> EveryPath(const Network& network, int from, int to,
                                                        std::size_t limit) {
  PathEnumerator paths(network, from, to);
  std::vector<ListedPath> found;
  while (paths.Next()) {
    if (found.size() == limit) return std::nullopt;
    found.push_back({{paths.PathList().begin(), paths.PathList().end()}, paths.PathSum(), found.size() + 1});
  }
  return found;
}

struct LoopShape {
  int nodes;          // numbered 1 to nodes, in a shuffled order along the network
  int longest_loop;   // groups of 1 to longest_loop nodes, each a ring with some chords
  double forward;     // chance of a link from a node to one of a later group
  double backward;    // chance of a link back to an earlier group (loops across groups)
};

// A network that feeds forward through groups of nodes that each form a loop, with now and then a
// link back that joins groups into larger loops. Slots are scattered with holes, a target is now
// and then held in two slots, and rarely a slot holds a number that is no node. Statuses: mostly
// 1, some END_MARK (shut down, slots kept), some 0 and some other live values. The values are of
// one of four kinds, chosen per network: spread out, a few repeated ones (many equal Path Sums),
// large and small together (sums that meet by rounding), or some at the edge of single precision
// (sums that overflow). Built through the cells, as a file may hold them.
inline Network RandomLoopNetwork(std::mt19937& rng, const LoopShape& shape) {
  auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
  auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  std::vector<int> order(static_cast<std::size_t>(shape.nodes));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), rng);
  std::vector<std::vector<int>> groups;
  for (std::size_t i = 0; i < order.size();) {
    const auto size = std::min(static_cast<std::size_t>(pick(1, shape.longest_loop)), order.size() - i);
    groups.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(i + size));
    i += size;
  }

  const int kind = pick(0, 3);
  auto value = [&]() -> float {
    switch (kind) {
      case 0:
        return std::uniform_real_distribution<float>(-10, 10)(rng);
      case 1:
        return std::array<float, 4>{-1.0f, 0.5f, 1.0f, 2.0f}[static_cast<std::size_t>(pick(0, 3))];
      case 2:
        return chance(0.3) ? (chance(0.5) ? 1e8f : -3e7f) : std::uniform_real_distribution<float>(-1, 1)(rng);
      default:
        return chance(0.15) ? (chance(0.5) ? FLT_MAX : -3e38f) : std::uniform_real_distribution<float>(-10, 10)(rng);
    }
  };

  std::vector<std::vector<int>> targets(NODE_LIMIT + 1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::vector<int>& group = groups[g];
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (group.size() > 1) targets[static_cast<std::size_t>(group[i])].push_back(group[(i + 1) % group.size()]);
      for (std::size_t j = 0; j < group.size(); ++j)
        if (j != i && j != (i + 1) % group.size() && chance(0.3)) targets[static_cast<std::size_t>(group[i])].push_back(group[j]);
      for (std::size_t h = 0; h < groups.size(); ++h) {
        if (h == g) continue;
        for (const int t : groups[h])
          if (chance(h > g ? shape.forward : shape.backward)) targets[static_cast<std::size_t>(group[i])].push_back(t);
      }
    }
  }

  NetworkTables tables;
  for (int n = 1; n <= shape.nodes; ++n) {
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    const int status = pick(0, 19);
    tables.LinkTable[n][0] = static_cast<std::int16_t>(status < 14 ? 1 : status < 16 ? END_MARK : status < 18 ? 0 : 7);
    std::vector<int>& own = targets[static_cast<std::size_t>(n)];
    if (!own.empty() && chance(0.15)) own.push_back(own[static_cast<std::size_t>(pick(0, static_cast<int>(own.size()) - 1))]);
    if (chance(0.03)) own.push_back(chance(0.5) ? -pick(1, 300) : NODE_LIMIT + pick(1, 300));
    std::vector<int> slots(NODE_LIMIT);
    std::iota(slots.begin(), slots.end(), 1);
    std::shuffle(slots.begin(), slots.end(), rng);
    for (std::size_t l = 0; l < own.size() && l < slots.size(); ++l) {
      tables.LinkTable[n][slots[l]] = static_cast<std::int16_t>(own[l]);
      if (IsNodeNumber(own[l])) tables.ValueTable[n][own[l]] = value();
    }
  }
  return Network::FromTables(tables);
}

// Calls check(network, from, to, listed) with every path listed, for pairs of nodes of networks
// drawn at random, the given number of each shape, that have from 1 to limit paths: every pair of
// a network of up to 12 nodes, about one in ten of larger ones. Stops at a failure.
template <typename Check>
void ForRandomPairs(unsigned seed, std::initializer_list<LoopShape> shapes, int networks, std::size_t limit,
                    Check&& check) {
  std::mt19937 rng(seed);
  for (const LoopShape& shape : shapes) {
    for (int net = 0; net < networks; ++net) {
      const Network network = RandomLoopNetwork(rng, shape);
      for (int from = 1; from <= shape.nodes; ++from) {
        for (int to = 1; to <= shape.nodes; ++to) {
          if (shape.nodes > 12 && (from * 7 + to) % 11 != 0) continue;
          const auto listed = EveryPath(network, from, to, limit);
          if (!listed || listed->empty()) continue;
          check(network, from, to, *listed);
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// Calls check(network, from, to, listed) for every pair of nodes of the saved fixtures: the demo
// network and the network file tests' samples.
template <typename Check>
void ForFixturePairs(Check&& check) {
  const Network demo = ReadNetworkFile(KORVALE_DEMO_NETWORK);
  for (const Network& network : {demo, SampleNetwork(), SmallNetwork()})
    for (int from = 1; from <= NODE_LIMIT; ++from)
      for (int to = 1; to <= NODE_LIMIT; ++to) {
        check(network, from, to, *EveryPath(network, from, to, SIZE_MAX));
        if (::testing::Test::HasFailure()) return;
      }
}

}  // namespace korvale::testing
