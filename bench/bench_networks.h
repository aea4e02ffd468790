// The networks the benchmarks run on, built in code: the dense, layered and dead-end networks of
// the enumerator's tests, and some of the benchmarks' own.
#pragma once

#include <random>

#include "network/network_store.h"
#include "support/network_shapes.h"

namespace korvale::bench {

// 50 nodes, each linking to 4 distinct others chosen at random: tens of millions of paths from 1 to
// 50 and more for almost every seed, most of them long.
inline NetworkStore DenseNetwork(unsigned seed) { return testing::DenseNetwork(seed, 4).store; }

// Node 1, then 8 layers of 6 nodes each linking to the whole next layer, then node 50: 6^8 paths of
// 9 links, found almost without search.
inline NetworkStore LayeredNetwork() { return testing::LayeredNetwork().store; }

// Nodes 1 to 49 in 7 rows of 7, each linking to its right, lower and lower right neighbours, and
// 49 to 50: 8,989 paths from 1 to 50.
inline NetworkStore GridNetwork() {
  NetworkStore store;
  auto at = [](int row, int column) { return 1 + 7 * row + column; };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) {
      if (column + 1 < 7) testing::AppendLink(store, at(row, column), at(row, column + 1), value(rng));
      if (row + 1 < 7) testing::AppendLink(store, at(row, column), at(row + 1, column), value(rng));
      if (row + 1 < 7 && column + 1 < 7) testing::AppendLink(store, at(row, column), at(row + 1, column + 1), value(rng));
    }
  testing::AppendLink(store, 49, 50, 1.0f);
  return store;
}

// 1 links to 50 and to 2-49, which all link to each other: one path, then about 48! dead ends
// for a search that does not prune.
inline NetworkStore DeadEndNetwork() { return testing::DeadEndNetwork().store; }

// Each node links to every higher-numbered node: 2^48 paths from 1 to 50.
inline NetworkStore EveryHigherNodeNetwork() {
  NetworkStore store;
  std::mt19937 rng(48);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) testing::AppendLink(store, n, m, value(rng));
  return store;
}

// The same with every link of one value: the paths of one length all have one Path Sum.
inline NetworkStore EveryHigherNodeNetwork(float value) {
  NetworkStore store;
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) testing::AppendLink(store, n, m, value);
  return store;
}

// 50 nodes, each linking to every higher-numbered node by chance, values in -1 to 1, and node 1
// to 2 and every node to the next, so that 50 is reached: a network without loops.
inline NetworkStore ForwardNetwork(unsigned seed, double chance) {
  NetworkStore store;
  std::mt19937 rng(seed);
  std::bernoulli_distribution linked(chance);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m)
      if (m == n + 1 || linked(rng)) testing::AppendLink(store, n, m, value(rng));
  return store;
}

}  // namespace korvale::bench
