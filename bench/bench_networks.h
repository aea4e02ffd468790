// The networks the benchmarks run on, built in code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "network/network_store.h"

namespace korvale::bench {

inline void Link(NetworkStore& store, int from, int to, float value) {
  for (int n : {from, to})
    if (store.NodeTable[n] == 0) {
      store.NodeTable[n] = static_cast<std::int16_t>(n);
      store.LinkTable[n][0] = END_MARK;
    }
  int slot = 1;
  while (store.LinkTable[from][slot] != 0) ++slot;
  store.LinkTable[from][0] = 1;
  store.LinkTable[from][slot] = static_cast<std::int16_t>(to);
  store.ValueTable[from][to] = value;
}

// 50 nodes, each linking to 4 distinct others chosen at random: tens of millions of paths from 1 to
// 50 and more for almost every seed, most of them long.
inline NetworkStore DenseNetwork(unsigned seed) {
  NetworkStore store;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> node(1, NODE_LIMIT);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    int targets[4];
    for (int k = 0; k < 4; ++k) {
      int t;
      do t = node(rng);
      while (t == n || std::find(targets, targets + k, t) != targets + k);
      targets[k] = t;
      Link(store, n, t, value(rng));
    }
  }
  return store;
}

// Node 1, then 8 layers of 6 nodes each linking to the whole next layer, then node 50: 6^8 paths of
// 9 links, found almost without search.
inline NetworkStore LayeredNetwork() {
  NetworkStore store;
  auto layer_node = [](int layer, int k) { return 2 + 6 * layer + k; };
  for (int k = 0; k < 6; ++k) Link(store, 1, layer_node(0, k), 0.5f);
  for (int layer = 0; layer + 1 < 8; ++layer)
    for (int k = 0; k < 6; ++k)
      for (int j = 0; j < 6; ++j) Link(store, layer_node(layer, k), layer_node(layer + 1, j), 0.25f);
  for (int k = 0; k < 6; ++k) Link(store, layer_node(7, k), 50, 1.0f);
  return store;
}

// Nodes 1 to 49 in 7 rows of 7, each linking to its right, lower and lower right neighbours, and
// 49 to 50: 8,989 paths from 1 to 50.
inline NetworkStore GridNetwork() {
  NetworkStore store;
  auto at = [](int row, int column) { return 1 + 7 * row + column; };
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) {
      if (column + 1 < 7) Link(store, at(row, column), at(row, column + 1), value(rng));
      if (row + 1 < 7) Link(store, at(row, column), at(row + 1, column), value(rng));
      if (row + 1 < 7 && column + 1 < 7) Link(store, at(row, column), at(row + 1, column + 1), value(rng));
    }
  Link(store, 49, 50, 1.0f);
  return store;
}

// 1 links to 50 and to 2-49, which all link to each other: one path, then about 48! dead ends
// for a search that does not prune.
inline NetworkStore DeadEndNetwork() {
  NetworkStore store;
  Link(store, 1, 50, 1.0f);
  for (int n = 2; n <= 49; ++n) {
    Link(store, 1, n, 1.0f);
    for (int m = 2; m <= 49; ++m)
      if (m != n) Link(store, n, m, 1.0f);
  }
  return store;
}

// Each node links to every higher-numbered node: 2^48 paths from 1 to 50.
inline NetworkStore EveryHigherNodeNetwork() {
  NetworkStore store;
  std::mt19937 rng(48);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m) Link(store, n, m, value(rng));
  return store;
}

}  // namespace korvale::bench
