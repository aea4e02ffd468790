/*
 * Keeps each node's status, targets, values and description in rows, with two bit sets for use and
 * shutdown. The status in slot 0 is stored apart from the targets and both bit sets, so each
 * operation must keep them in step itself. Node and slot arguments index the rows unchecked.
 */
#include "network/network.h"

#include <algorithm>

namespace korvale {

Network Network::FromTables(const NetworkTables& tables) {
  Network network;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    // Only zero or non-zero counts: an entry of 7 at index 3 comes back from Tables() as 3.
    if (tables.NodeTable[n] != 0) network.in_use_ |= Bit(n);
    network.links_[n] = tables.LinkTable[n];
    network.values_[n] = tables.ValueTable[n];
    network.descriptions_[n] = tables.DescriptionTable[n];
  }
  return network;
}

NetworkTables Network::Tables() const {
  NetworkTables tables;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    tables.NodeTable[n] = InUse(n) ? static_cast<std::int16_t>(n) : std::int16_t{0};
    tables.LinkTable[n] = links_[n];
    tables.ValueTable[n] = values_[n];
    tables.DescriptionTable[n] = descriptions_[n];
  }
  return tables;
}

void Network::LoadKeepingShutDownList(const Network& loaded) {
  // Saved first because the assignment replaces every member; the link statuses still come from
  // the loaded network.
  const std::uint64_t shut_down = shut_down_;
  *this = loaded;
  shut_down_ = shut_down;
}

std::optional<int> Network::LowestFreeNode() const {
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if (!InUse(n)) return n;
  return std::nullopt;
}

bool Network::HasTarget(int f, int t) const {
  const auto slots = Slots(f);
  return std::find(slots.begin(), slots.end(), t) != slots.end();
}

bool Network::ShutDownListHolds(float typed) const {
  for (int n : ShutDownNodes())
    if (static_cast<float>(n) == typed) return true;
  return false;
}

void Network::PutInUse(int n) {
  in_use_ |= Bit(n);
  links_[n][0] = END_MARK;
}

void Network::Describe(int n, std::string_view text) {
  Description& entry = descriptions_[n];
  // The fill comes before the copy, so text must not view this same entry, as DescriptionOf(n)
  // does.
  entry.fill(' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), DESCRIPTION_WIDTH), entry.begin());
}

void Network::LinkInSlot(int f, int slot, int t) {
  links_[f][0] = 1;
  links_[f][slot] = static_cast<std::int16_t>(t);
}

std::optional<int> Network::LinkInLowestEmptySlot(int f, int t) {
  const auto slots = Slots(f);
  const auto empty = std::find(slots.begin(), slots.end(), std::int16_t{0});
  if (empty == slots.end()) return std::nullopt;
  // Index 0 of the span is slot 1: with slots 1 and 2 filled, the index is 2 and the slot 3.
  const int slot = static_cast<int>(empty - slots.begin()) + 1;
  LinkInSlot(f, slot, t);
  return slot;
}

void Network::SetValue(int f, int t, float value) { values_[f][t] = value; }

void Network::ShutDown(int n) {
  shut_down_ |= Bit(n);
  links_[n][0] = END_MARK;
}

void Network::Reactivate(int n) {
  shut_down_ &= ~Bit(n);
  links_[n][0] = 1;
}

void Network::DeleteNodeTypedAs(float typed) {
  // The list holds its own copy of the bits, so clearing in_use_ below does not disturb the loop.
  for (int i : NodesInUse()) {
    auto& row = links_[i];
    if (static_cast<float>(i) == typed) {
      in_use_ &= ~Bit(i);
      row.fill(0);
      continue;
    }
    if (Status(i).Unlinked()) continue;
    for (int s = 1; s <= NODE_LIMIT; ++s) {
      if (row[s] == 0 || static_cast<float>(row[s]) != typed) continue;
      // Counted before the slot is emptied, so 1 means this was the last target. If two slots name
      // the node, the counts are 2, then 1, and the status drops at the second.
      const auto targets = std::count_if(row.begin() + 1, row.end(), [](std::int16_t t) { return t > 0; });
      row[s] = 0;
      if (targets == 1) row[0] = 0;
    }
  }
}

void Network::EraseForNewSession() {
  for (int n = 1, top = TopNode(); n <= top; ++n) {
    links_[n].fill(0);
    values_[n].fill(0.0F);
    in_use_ &= ~Bit(n);
    shut_down_ &= ~Bit(n);
    Describe(n, "");
  }
}

}  // namespace korvale
