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
// Consecutive paths of the enumerator share their beginning, and mostly their number of links and
// their sum, so each line is written from an earlier one, the model: the last line written node by
// node. A path that differs from the previous one only in the node before the last (in as many
// digits, with the same sum) is the model's line with that node's digits and the path number
// changed. Any other path takes the model's bytes up to the first node that changed (its number
// counted on), the nodes from there on from a table of their digits, and the end of the line
// («  links=9  sum=3.25» and the line feed) from the text kept for the last number of links and
// sum; it becomes the model. A sum is formatted only when the end of a line changes, and nothing
// allocates per path.
//
// The writer owns what it needs to do so: the previous path, the model and a buffer of lines. A
// writer made with an output hands the buffer to it a block at a time; one made without keeps
// every line for its owner (a task that lists a run of paths for someone else to write in order)
// until Take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // Lines kept in the writer until Take.
  explicit PathWriter(PathForm form);
  // Lines handed to out in blocks of nearly BlockOutput::BLOCK bytes, and by Flush.
  PathWriter(PathForm form, BlockOutput& out);
  ~PathWriter();
  PathWriter(const PathWriter&) = delete;
  PathWriter& operator=(const PathWriter&) = delete;

  // What comes before the first path: the tsv header.
  void Begin();

  // One path: its number (1 for the first), its nodes (From node first; node numbers 1 to
  // NODE_LIMIT, at most NODE_LIMIT of them) and its Path Sum.
  void Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum);

  // One path out of the enumerator's order, its number given as decimal digits of any size (at
  // most NUMBER_DIGITS): in the text form the number follows the sum.
  void WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum);
  static constexpr std::size_t NUMBER_DIGITS = 100;

  // The lines written and not yet handed over, valid until the next Write. Take forgets them (the
  // previous path and the model stay, so the next line is still written from them).
  std::string_view Lines() const;
  void Take();

  // Hands every line written to the output, and writes the output out; a failed write throws
  // OutputFailure (see BlockOutput).
  void Flush();

 private:
  // The lines, the previous path and the model.
  class Writing;
  std::unique_ptr<Writing> writing_;
};

}  // namespace korvale
