// The whole network, held in fixed tables indexed by node number for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvale {

inline constexpr int NODE_LIMIT = 50;
inline constexpr std::int16_t END_MARK = 22222;  // link status of a node in use with no links in force
inline constexpr int DESCRIPTION_WIDTH = 80;

using Description = std::array<char, DESCRIPTION_WIDTH>;

// Every table is zero at start (descriptions 80 characters of code 0). Index 0 of NodeTable,
// DescriptionTable and ShutDownList, and row 0 and column 0 of ValueTable, are never used.
struct NetworkStore {
  // n while node n is in use, else 0.
  std::array<std::int16_t, NODE_LIMIT + 1> NodeTable{};
  // [n][0]: the link status of node n (0, 1 or END_MARK); [n][1..50]: target node numbers, 0 empty.
  std::array<std::array<std::int16_t, NODE_LIMIT + 1>, NODE_LIMIT + 1> LinkTable{};
  // [f][t]: the value of the link from node f to node t, whichever slot of row f holds t.
  std::array<std::array<float, NODE_LIMIT + 1>, NODE_LIMIT + 1> ValueTable{};
  std::array<Description, NODE_LIMIT + 1> DescriptionTable{};
  // n while node n's output is shut down, else 0.
  std::array<std::int16_t, NODE_LIMIT + 1> ShutDownList{};

  // Valid only until the next change of NodeTable; RecountNodes brings them up to date.
  std::int16_t TopNode = 0;    // the largest NodeTable entry, 0 when the store is empty
  std::int16_t NodeCount = 0;  // entries 1 to TopNode greater than 0

  void RecountNodes();

  // TopNode as a bound for loops and typed numbers: never past the tables, whatever NodeTable holds.
  int LastNode() const { return TopNode < NODE_LIMIT ? TopNode : NODE_LIMIT; }

  // Puts node n into use without links in force: NodeTable(n) = n and link status END_MARK. Its
  // targets, values and description stay as they are.
  void PutInUse(int n);

  // Stores target t in the given slot (1 to NODE_LIMIT) of node f's row and puts f's links in
  // force (link status 1). The link's value is stored apart, in ValueTable.
  void StoreLink(int f, int slot, int t);

  // Stores text as node n's description, padded with blanks or cut to 80 characters.
  void StoreDescription(int n, std::string_view text);
  std::string_view DescriptionOf(int n) const {
    return std::string_view(DescriptionTable[n].data(), DESCRIPTION_WIDTH);
  }

  friend bool operator==(const NetworkStore&, const NetworkStore&) = default;
};

// Whether n is a node number, 1 to NODE_LIMIT.
constexpr bool IsNodeNumber(int n) { return n >= 1 && n <= NODE_LIMIT; }

}  // namespace korvale
