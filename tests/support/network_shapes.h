// Networks of known shape for the path enumerator's tests and benchmarks: each is built with
// links in the lowest free slot, as the connect command makes them, and searched from node 1 to
// the shape's To node.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "network/network.h"

namespace korvale::testing {

struct ShapedNetwork {
  Network network;
  int to = NODE_LIMIT;
};

// A link from from to to in from's lowest free slot, both nodes in use, from live.
inline void AppendLink(Network& network, int from, int to, float value) {
  for (int n : {from, to})
    if (!network.InUse(n)) network.PutInUse(n);
  network.LinkInLowestEmptySlot(from, to);
  network.SetValue(from, to, value);
}

// 50 nodes, each linking to `links` distinct others chosen at random, values in -1 to 1. With 4
// links, such a network holds far more paths from 1 to 50 than can be exhausted in a benchmark.
inline ShapedNetwork DenseNetwork(unsigned seed, int links = 4) {
  ShapedNetwork net;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> node(1, NODE_LIMIT);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    int targets[NODE_LIMIT];
    for (int k = 0; k < links; ++k) {
      int t;
      do t = node(rng);
      while (t == n || std::find(targets, targets + k, t) != targets + k);
      targets[k] = t;
      AppendLink(net.network, n, t, value(rng));
    }
  }
  return net;
}

// Node 1, then 8 layers of 6 nodes each linking to the whole next layer, then node 50: 6^8 paths
// and no dead end.
inline ShapedNetwork LayeredNetwork() {
  ShapedNetwork net;
  auto layer_node = [](int layer, int k) { return 2 + 6 * layer + k; };
  for (int k = 0; k < 6; ++k) AppendLink(net.network, 1, layer_node(0, k), 0.5f);
  for (int layer = 0; layer + 1 < 8; ++layer)
    for (int k = 0; k < 6; ++k)
      for (int j = 0; j < 6; ++j) AppendLink(net.network, layer_node(layer, k), layer_node(layer + 1, j), 0.25f);
  for (int k = 0; k < 6; ++k) AppendLink(net.network, layer_node(7, k), 50, 1.0f);
  return net;
}

// A 7 by 7 grid, node 1 in one corner and node 49 in the other, each node linking to its
// neighbours one step right, one step down and one step diagonally down and right: 8989 paths
// from 1 to 49 and no dead end.
inline ShapedNetwork GridNetwork() {
  ShapedNetwork net;
  net.to = 49;
  auto cell = [](int row, int column) { return 1 + 7 * row + column; };
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 7; ++column) {
      if (column + 1 < 7) AppendLink(net.network, cell(row, column), cell(row, column + 1), 1.0f);
      if (row + 1 < 7) AppendLink(net.network, cell(row, column), cell(row + 1, column), 2.0f);
      if (row + 1 < 7 && column + 1 < 7)
        AppendLink(net.network, cell(row, column), cell(row + 1, column + 1), 0.5f);
    }
  return net;
}

// 1 links to 50 and to 2-49, which all link to each other: one path, then about 48! dead ends
// for a search that does not prune.
inline ShapedNetwork DeadEndNetwork() {
  ShapedNetwork net;
  AppendLink(net.network, 1, 50, 1.0f);
  for (int n = 2; n <= 49; ++n) {
    AppendLink(net.network, 1, n, 1.0f);
    for (int m = 2; m <= 49; ++m)
      if (m != n) AppendLink(net.network, n, m, 1.0f);
  }
  return net;
}

// Node 1 feeds m entry nodes, which all lead into a spine of `spine` nodes ending at 50. Every
// spine node links first (higher slot) to the next spine node and besides (lower slot) to a node
// of a trap: `trap` nodes that all link to each other and whose only way out is to the first
// spine node. The trap is dead below the first spine node, which lies on every path, yet a search
// that only learns from dead ends meets none on the way down. m paths; spine + trap + m <= 48.
inline ShapedNetwork LadderNetwork(int spine, int trap, int m) {
  ShapedNetwork net;
  auto entry = [](int j) { return 2 + j; };
  auto spine_node = [m](int i) { return 2 + m + i; };
  auto trap_node = [m, spine](int i) { return 2 + m + spine + i; };
  for (int j = 0; j < m; ++j) AppendLink(net.network, 1, entry(j), 1.0f);
  for (int j = 0; j < m; ++j) AppendLink(net.network, entry(j), spine_node(0), 1.0f);
  for (int i = 0; i < spine; ++i) {
    AppendLink(net.network, spine_node(i), trap_node(i % trap), 0.5f);
    AppendLink(net.network, spine_node(i), i + 1 < spine ? spine_node(i + 1) : NODE_LIMIT, 0.25f);
  }
  for (int i = 0; i < trap; ++i) {
    AppendLink(net.network, trap_node(i), spine_node(0), 2.0f);
    for (int j = 0; j < trap; ++j)
      if (j != i) AppendLink(net.network, trap_node(i), trap_node(j), 0.75f);
  }
  return net;
}

// 1 feeds m entry nodes, which all lead into a chain of `length` nodes ending at 50: m paths,
// each differing from the one before only in its second node. length + m <= 48.
inline ShapedNetwork ChainNetwork(int length, int m) {
  ShapedNetwork net;
  auto entry = [](int j) { return 2 + j; };
  auto chain_node = [m](int i) { return 2 + m + i; };
  for (int j = 0; j < m; ++j) AppendLink(net.network, 1, entry(j), 1.0f);
  for (int j = 0; j < m; ++j) AppendLink(net.network, entry(j), length > 0 ? chain_node(0) : NODE_LIMIT, 1.0f);
  for (int i = 0; i < length; ++i)
    AppendLink(net.network, chain_node(i), i + 1 < length ? chain_node(i + 1) : NODE_LIMIT, 0.5f);
  return net;
}

// rows by columns nodes, numbered row by row from 1, each linking to its neighbours left, right,
// up and down, in that order: From node 1 in one corner, To node rows * columns in the other.
inline ShapedNetwork BothWaysGrid(int rows, int columns) {
  ShapedNetwork net;
  net.to = rows * columns;
  auto cell = [columns](int row, int column) { return 1 + columns * row + column; };
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const int n = cell(row, column);
      if (column > 0) AppendLink(net.network, n, cell(row, column - 1), 1.0f);
      if (column + 1 < columns) AppendLink(net.network, n, cell(row, column + 1), 1.0f);
      if (row > 0) AppendLink(net.network, n, cell(row - 1, column), 1.0f);
      if (row + 1 < rows) AppendLink(net.network, n, cell(row + 1, column), 1.0f);
    }
  return net;
}

// Nodes 1 to 50 in a ring with links both ways, and a chord both ways from every other node to
// the node `chord` further on: From node 1, To node 26 opposite. With chords of 5, 8,943,009 paths.
inline ShapedNetwork RingWithChords(int chord = 5) {
  ShapedNetwork net;
  net.to = 26;
  auto ahead = [](int n, int steps) { return (n - 1 + steps) % NODE_LIMIT + 1; };
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    AppendLink(net.network, n, ahead(n, 1), 1.0f);
    AppendLink(net.network, ahead(n, 1), n, 1.0f);
    if (n % 2 == 1) {
      AppendLink(net.network, n, ahead(n, chord), 0.5f);
      AppendLink(net.network, ahead(n, chord), n, 0.5f);
    }
  }
  return net;
}

// Nodes 1 to `size`, each linking to every other: From node 1, To node `size`.
inline ShapedNetwork CompleteNetwork(int size) {
  ShapedNetwork net;
  net.to = size;
  for (int n = 1; n <= size; ++n)
    for (int m = 1; m <= size; ++m)
      if (m != n) AppendLink(net.network, n, m, 1.0f);
  return net;
}

}  // namespace korvale::testing
