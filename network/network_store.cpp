#include "network/network_store.h"

#include <algorithm>

namespace korvale {

void NetworkStore::RecountNodes() {
  NodeCount = 0;
  TopNode = 0;
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if (NodeTable[n] >= TopNode) TopNode = NodeTable[n];
  for (int n = 1; n <= LastNode(); ++n)
    if (NodeTable[n] > 0) ++NodeCount;
}

void NetworkStore::PutInUse(int n) {
  NodeTable[n] = static_cast<std::int16_t>(n);
  LinkTable[n][0] = END_MARK;
}

void NetworkStore::StoreLink(int f, int slot, int t) {
  LinkTable[f][0] = 1;
  LinkTable[f][slot] = static_cast<std::int16_t>(t);
}

void NetworkStore::StoreDescription(int n, std::string_view text) {
  Description& entry = DescriptionTable[n];
  entry.fill(' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), DESCRIPTION_WIDTH), entry.begin());
}

}  // namespace korvale
