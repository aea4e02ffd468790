// Networks for the tests, written into the store with its own verbs: nodes put into use as add node
// puts them, links stored as connect nodes stores them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "network/network_store.h"

namespace korvale::testing {

// Puts node n into use described as «Node n», with the given link status.
inline void UseNode(NetworkStore& store, int n, std::int16_t status = END_MARK) {
  store.PutInUse(n);
  store.LinkTable[n][0] = status;
  store.StoreDescription(n, "Node " + std::to_string(n));
}
inline void UseNodes(NetworkStore& store, std::initializer_list<int> nodes) {
  for (int n : nodes) UseNode(store, n);
}
inline void UseNodes(NetworkStore& store, int first, int last) {
  for (int n = first; n <= last; ++n) UseNode(store, n);
}

// Stores the link from to to with its value in the given slot, the lowest empty one when 0; from's
// links are in force. Neither node is put into use.
inline void Link(NetworkStore& store, int from, int to, float value = 0.0f, int slot = 0) {
  if (slot == 0)
    for (slot = 1; store.LinkTable[from][slot] != 0; ++slot) {
    }
  store.StoreLink(from, slot, to);
  store.ValueTable[from][to] = value;
}

// The same in the given slot, with both nodes put into use first where they are not.
inline void LinkNodes(NetworkStore& store, int from, int slot, int to, float value = 0.0f) {
  if (store.NodeTable[from] == 0) UseNode(store, from);
  if (store.NodeTable[to] == 0) UseNode(store, to);
  Link(store, from, to, value, slot);
}

// Shuts node n's output down as the shut-down command does: status END_MARK, slots kept.
inline void ShutDown(NetworkStore& store, int n) {
  store.LinkTable[n][0] = END_MARK;
  store.ShutDownList[n] = static_cast<std::int16_t>(n);
}

}  // namespace korvale::testing
