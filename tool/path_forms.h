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

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "network/network_store.h"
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
  // The longest end of a line from its last node on («,50],"links":49,"sum":-3.4028235e+38}» and
  // the line feed) fits in this.
  static constexpr std::size_t TAIL_ROOM = 48;

  // The lines written and not yet handed over, valid until the next Write. Take forgets them (the
  // previous path and the model stay, so the next line is still written from them).
  std::string_view Lines() const { return {buffer_.get(), used_}; }
  void Take();

  // Hands every line written to the output, and writes the output out; a failed write throws
  // OutputFailure (see BlockOutput).
  void Flush();

 private:
  PathWriter(PathForm form, BlockOutput* out);
  // Room for one more line: a block handed to the output, or a larger buffer.
  void MakeRoom();
  // Keeps the model where the next line can be written from it when the buffer starts over.
  void KeepModel();

  // Write for a path that is not the model's twin (Write tries that first).
  [[gnu::noinline]] void WriteOther(std::uint64_t number, std::span<const std::int16_t> nodes, float sum);
  template <PathForm Form>
  char* WriteLine(char* line, std::uint64_t number, std::span<const std::int16_t> nodes, float sum);
  // The line of the model's twin: a path of as many nodes that differs from the previous one in the
  // node before the last alone, in as many digits, with the same last node and sum. Returns its
  // end, or nullptr for any other path (and for a number that carries past its last two digits).
  template <PathForm Form>
  char* WriteTwin(char* line, std::uint64_t number, const std::int16_t* nodes, std::size_t count, float sum);
  // The line from the model's bytes up to the first node that changed; it becomes the model.
  // Returns its end, or nullptr when nothing can be taken from the model.
  template <PathForm Form>
  char* WriteFromModel(char* line, std::uint64_t number, const std::int16_t* nodes, std::size_t count, float sum);
  [[gnu::noinline]] char* WriteFromNothing(char* line, std::uint64_t number, std::span<const std::int16_t> nodes, float sum);
  // The whole line from nothing, its number the digits given; returns its end.
  char* PutLine(char* out, std::string_view number, std::span<const std::int16_t> nodes, float sum);
  // The path number in a copy of the model's line; false when it has more digits than the model's.
  template <PathForm Form>
  bool PutNumber(char* line, std::uint64_t number) const;
  [[gnu::noinline]] bool PutAllDigits(char* line, std::uint64_t number) const;
  // Makes tail_ the end of a line for its last node (the piece of its text; none for a path
  // without nodes), the number of links and the sum.
  [[gnu::noinline]] void MakeTail(std::uint32_t piece, std::size_t links, float sum);
  // The line just written, at line and of that length, becomes the model.
  void TakeAsModel(const char* line, std::size_t length, std::uint64_t number, float sum);

  PathForm form_;
  BlockOutput* out_;  // none: lines kept until Take

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;

  // The model: its bytes (in buffer_, or in kept_line_ once the buffer has started over), its
  // length, its path number, that number's last two digits and how far they count on before they
  // carry (0 for a number of one digit), its
  // number of nodes (and the number a twin has, NO_TWINS for fewer than 3 nodes), its last node
  // and sum (EndKey), and where the digits of its node before the last start and whether there
  // are two. Its nodes are the previous path's, but for the one before the last, and the text of
  // those stands in the same places.
  static constexpr std::size_t NO_TWINS = SIZE_MAX;
  struct Model {
    const char* bytes = nullptr;
    std::size_t length = 0;
    std::uint64_t number = 0;
    std::uint64_t end_digits = 0;
    std::uint64_t end_room = 0;
    std::size_t count = 0;
    std::size_t twin_count = NO_TWINS;
    std::uint64_t end_key = 0;
    std::size_t digits_at = 0;
    bool two_digits = false;
  };
  Model model_;
  bool have_model_ = false;
  // Positions in the model's line and in the lines written from it: the end of the path number's
  // digits (tsv and json) and the start of the nodes.
  std::size_t number_end_ = 0;
  std::size_t nodes_at_ = 0;

  // Per node number, the text of a node as the bytes of a word: the digits (of the first node) or
  // a separator and the digits (of any later one), and in the last byte the length of that text.
  std::array<std::uint32_t, NODE_LIMIT + 1> first_piece_{};
  std::array<std::uint32_t, NODE_LIMIT + 1> piece_{};

  // The nodes of the previous path and, after each but the last, the length of the nodes' text
  // up to it.
  std::array<std::int16_t, NODE_LIMIT> nodes_{};
  std::array<std::uint8_t, NODE_LIMIT> text_end_{};
  std::size_t node_count_ = 0;

  // The end of the model's line from its last node on (the separator before it, its digits, the
  // links, the sum, the line feed), in whole 16-byte pieces, and what it was made from: the last
  // node, the number of links and the sum.
  std::array<char, TAIL_ROOM> tail_{};
  std::size_t tail_length_ = 0;
  std::uint64_t tail_key_ = ~std::uint64_t{0};

  std::array<char, 512 + 64> kept_line_{};  // the longest line and the widest copy past it
};

}  // namespace korvale
