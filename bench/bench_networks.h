// The networks the benchmarks run on, built in code: the dense, layered and dead-end networks of
// the enumerator's tests, and some of the benchmarks' own.
#pragma once

#include <random>

#include "network/network.h"
#include "support/network_shapes.h"

namespace korvale::bench {

// 50 nodes, each linking to 4 distinct others chosen at random: tens of millions of paths from 1 to
// 50 and more for almost every seed, most of them long.
inline Network DenseNetwork(unsigned seed) { return testing::DenseNetwork(seed, 4).network; }

// 50 nodes, each linking to 3 distinct others chosen at random: nearly one strongly connected
// component, with some hundreds of millions of paths from 1 to 50 (173,004,482 for seed 3), which a
// count lists in seconds.
inline Network DenseNetworkOfThree(unsigned seed) { return testing::DenseNetwork(seed, 3).network; }

// Node 1, then 8 layers of 6 nodes each linking to the whole next layer, then node 50: 6^8 paths of
// 9 links, found almost without search.
inline Network LayeredNetwork() { return testing::LayeredNetwork().network; }

// Nodes 1 to 49 in 7 rows of 7, each linking to its right, lower and lower right neighbours, and
// 49 to 50: 8,989 paths from 1 to 50.
inline Network GridNetwork() {
  Network network;
  auto at = [](int row, int column) { return 1 + 7 * row + column; };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) {
      if (column + 1 < 7) testing::AppendLink(network, at(row, column), at(row, column + 1), value(rng));
      if (row + 1 < 7) testing::AppendLink(network, at(row, column), at(row + 1, column), value(rng));
      if (row + 1 < 7 && column + 1 < 7) testing::AppendLink(network, at(row, column), at(row + 1, column + 1), value(rng));
    }
  testing::AppendLink(network, 49, 50, 1.0f);
  return network;
}

// 1 links to 50 and to 2-49, which all link to each other: one path, then about 48! dead ends
// for a search that does not prune.
inline Network DeadEndNetwork() { return testing::DeadEndNetwork().network; }

// Each node links to every higher-numbered node: 2^48 paths from 1 to 50.
inline Network EveryHigherNodeNetwork() {
  Network network;
  std::mt19937 rng(48);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) testing::AppendLink(network, n, m, value(rng));
  return network;
}

// The same with every link of one value: the paths of one length all have one Path Sum.
inline Network EveryHigherNodeNetwork(float value) {
  Network network;
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) testing::AppendLink(network, n, m, value);
  return network;
}

// 50 nodes, each linking to every higher-numbered node by chance, values in -1 to 1, and node 1
// to 2 and every node to the next, so that 50 is reached: a network without loops.
inline Network ForwardNetwork(unsigned seed, double chance) {
  Network network;
  std::mt19937 rng(seed);
  std::bernoulli_distribution linked(chance);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m)
      if (m == n + 1 || linked(rng)) testing::AppendLink(network, n, m, value(rng));
  return network;
}

}  // namespace korvale::bench
