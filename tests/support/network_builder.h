// Small networks for the query tests, written straight into the store's tables.
#pragma once

#include <cstdint>
#include <string>

#include "network/network_store.h"

namespace korvale::testing {

// Puts node n into use with the given link status and the description «node n».
inline void UseNode(NetworkStore& store, int n, std::int16_t status = END_MARK) {
  store.NodeTable[n] = static_cast<std::int16_t>(n);
  store.LinkTable[n][0] = status;
  store.StoreDescription(n, "node " + std::to_string(n));
}

// Links from to to in the given slot, putting both nodes into use as needed; from becomes live.
inline void LinkNodes(NetworkStore& store, int from, int slot, int to, float value = 0.0f) {
  if (store.NodeTable[from] == 0) UseNode(store, from);
  if (store.NodeTable[to] == 0) UseNode(store, to);
  store.LinkTable[from][0] = 1;
  store.LinkTable[from][slot] = static_cast<std::int16_t>(to);
  store.ValueTable[from][to] = value;
}

// Shuts node n's output down as the shut-down command does: status END_MARK, slots kept.
inline void ShutDown(NetworkStore& store, int n) {
  store.LinkTable[n][0] = END_MARK;
  store.ShutDownList[n] = static_cast<std::int16_t>(n);
}

}  // namespace korvale::testing
