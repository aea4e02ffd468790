// Networks for the tests, built with the network's own operations: nodes put into use as add node
// puts them, links stored as connect nodes stores them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "network/network.h"

namespace korvale::testing {

// Puts node n into use described as «Node n», without links in force.
inline void UseNode(Network& network, int n) {
  network.PutInUse(n);
  network.Describe(n, "Node " + std::to_string(n));
}
inline void UseNodes(Network& network, std::initializer_list<int> nodes) {
  for (int n : nodes) UseNode(network, n);
}
inline void UseNodes(Network& network, int first, int last) {
  for (int n = first; n <= last; ++n) UseNode(network, n);
}

// Stores the link from to to with its value in the given slot, the lowest empty one when 0; from's
// links are in force. Neither node is put into use.
inline void Link(Network& network, int from, int to, float value = 0.0f, int slot = 0) {
  if (slot == 0)
    network.LinkInLowestEmptySlot(from, to);
  else
    network.LinkInSlot(from, slot, to);
  network.SetValue(from, to, value);
}

// The same in the given slot, with both nodes put into use first where they are not.
inline void LinkNodes(Network& network, int from, int slot, int to, float value = 0.0f) {
  if (!network.InUse(from)) UseNode(network, from);
  if (!network.InUse(to)) UseNode(network, to);
  Link(network, from, to, value, slot);
}

// A link status that no command sets but a loaded file may hold (0 for a node in use, or any other
// number): written through the cells, as a load writes it; the shut-down list stays.
inline void SetLinkStatus(Network& network, int n, std::int16_t status) {
  NetworkTables tables = network.Tables();
  tables.LinkTable[n][0] = status;
  network.LoadKeepingShutDownList(Network::FromTables(tables));
}

// Node n's row as the network file holds it: the link status, then slots 1 to 50.
inline std::array<std::int16_t, NODE_LIMIT + 1> RowOf(const Network& network, int n) {
  std::array<std::int16_t, NODE_LIMIT + 1> row{};
  row[0] = network.Status(n).Value();
  std::copy(network.Slots(n).begin(), network.Slots(n).end(), row.begin() + 1);
  return row;
}

// A row: the status, then the first slots; the rest empty.
inline std::array<std::int16_t, NODE_LIMIT + 1> Row(std::initializer_list<std::int16_t> front) {
  std::array<std::int16_t, NODE_LIMIT + 1> row{};
  std::copy(front.begin(), front.end(), row.begin());
  return row;
}

}  // namespace korvale::testing
