// The forms in which korvale-net lists paths, written at the speed the paths are found.
//
//   text  «1 3 4  links=2  sum=-.75»: the nodes, the number of links, the Path Sum in the bare
//         number text form of the network file
//   tsv   a header «number	nodes	links	sum», then «1	1 3 4	2	-0.75» a path
//   json  JSON Lines: «{"number":1,"nodes":[1,3,4],"links":2,"sum":-0.75}» a path
// In tsv and json a sum is the shortest decimal that reads back as the same single. Paths that
// stand out of the enumerator's order (the strongest, the weakest) carry their number in the text
// form too, after the sum: «1 3 4  links=2  sum=-.75  number=1».
//
// Consecutive paths of the enumerator share most of their nodes, so the text of the nodes shared
// with the previous path is kept and only the rest is written, each node's digits taken from a
// table; a sum equal to the previous one is not formatted again. Nothing allocates per path.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "network/network.h"
#include "tool/block_output.h"
#include "tool/number_forms.h"

namespace korvale {

enum class PathForm { Text, Tsv, Json };

// The form of a name («text», «tsv», «json»).
std::optional<PathForm> PathFormNamed(std::string_view name);

class PathWriter {
 public:
  PathWriter(PathForm form, BlockOutput& out);

  // What comes before the first path: the tsv header.
  void Begin();

  // One path: its number (1 for the first), its nodes (From node first; node numbers 1 to
  // NODE_LIMIT, at most NODE_LIMIT of them) and its Path Sum.
  void Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum);

  // One path out of the enumerator's order, its number given as decimal digits of any size (at
  // most NUMBER_DIGITS): in the text form the number follows the sum.
  void WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum);
  static constexpr std::size_t NUMBER_DIGITS = 100;

 private:
  // From the nodes to the sum, and the closing brace of json.
  char* PutBody(char* out, std::span<const std::int16_t> nodes, float sum);
  char* PutNumber(char* out, std::uint64_t number);
  char* PutNodes(char* out, std::span<const std::int16_t> nodes);
  char* PutSum(char* out, float sum);

  PathForm form_;
  BlockOutput& out_;
  // Per node number, its digits as the bytes of a word: the first node's, and a later node's
  // after the separator.
  std::array<std::uint32_t, NODE_LIMIT + 1> first_piece_{};
  std::array<std::uint32_t, NODE_LIMIT + 1> piece_{};

  // The nodes of the previous path and, after each, the length of their text in nodes_text_.
  std::array<std::int16_t, NODE_LIMIT> nodes_{};
  std::array<std::uint16_t, NODE_LIMIT> text_end_{};
  std::size_t node_count_ = 0;
  std::array<char, NODE_LIMIT * 3 + 10> nodes_text_{};  // whole 16-byte pieces, room for a 4-byte store

  // The decimal digits of the previous path's number.
  std::uint64_t number_ = 0;
  std::array<char, 32> number_text_{};
  std::size_t number_length_ = 0;

  std::optional<float> sum_;  // the sum whose text sum_text_ holds
  std::array<char, NUMBER_ROOM> sum_text_{};  // whole 16-byte pieces
  std::size_t sum_length_ = 0;
};

}  // namespace korvale
