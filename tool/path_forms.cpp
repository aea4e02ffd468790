#include "tool/path_forms.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace korvale {
namespace {

// The decimal digits of every number from 0 to NODE_LIMIT, and their count.
struct NodeDigits {
  std::array<std::array<char, 2>, NODE_LIMIT + 1> digits{};
  std::array<std::uint8_t, NODE_LIMIT + 1> length{};
};

constexpr NodeDigits NODE_DIGITS = [] {
  NodeDigits table;
  for (int n = 0; n <= NODE_LIMIT; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (n < 10) {
      table.digits[i] = {static_cast<char>('0' + n), 0};
      table.length[i] = 1;
    } else {
      table.digits[i] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
      table.length[i] = 2;
    }
  }
  return table;
}();

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Copies the first `length` bytes of src in 16-byte pieces, moves the compiler makes in one load
// and one store each rather than a call; src must be readable that far, and the bytes of the last
// piece past `length` are written over by what follows.
void CopyPieces(char* out, const char* src, std::size_t length) {
  for (std::size_t at = 0; at < length; at += 16) std::memcpy(out + at, src + at, 16);
}

// The same, the first four pieces whatever the length, so that a short copy takes no decision.
void CopyLine(char* out, const char* src, std::size_t length) {
  std::memcpy(out, src, 16);
  std::memcpy(out + 16, src + 16, 16);
  std::memcpy(out + 32, src + 32, 16);
  std::memcpy(out + 48, src + 48, 16);
  for (std::size_t at = 64; at < length; at += 16) std::memcpy(out + at, src + at, 16);
}

// Room for the longest line, a path number (up to 100 digits), NODE_LIMIT nodes, the links and the
// sum with the form's words (under 400 bytes), and for the widest copy past its end.
constexpr std::size_t LINE_ROOM = 512;

// Where the digits of the path number start in a json line, after «{"number":».
constexpr std::size_t NUMBER_AT_JSON = 10;

// The two decimal digits of every number from 0 to 99.
constexpr std::array<std::array<char, 2>, 100> DIGIT_PAIRS = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (std::size_t n = 0; n < 100; ++n) pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  return pairs;
}();

// How many leading nodes a path shares with the previous one (at most `limit`), compared four
// nodes, one 64-bit word, at a time.
[[gnu::always_inline]] inline std::size_t SharedNodes(const std::int16_t* a, const std::int16_t* b, std::size_t limit) {
  std::size_t i = 0;
  for (; i + 4 <= limit; i += 4) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x == y) continue;
    const int first_bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y) : std::countl_zero(x ^ y);
    return i + static_cast<std::size_t>(first_bit) / 16;
  }
  while (i < limit && a[i] == b[i]) ++i;
  return i;
}

// Whether the first `count` nodes of two paths are the same, compared four at a time in 64-bit
// words; the last word may overlap the one before it.
[[gnu::always_inline]] inline bool SameNodes(const std::int16_t* a, const std::int16_t* b, std::size_t count) {
  const auto word = [](const std::int16_t* nodes) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, nodes, sizeof bits);
    return bits;
  };
  if (count < 4) {
    bool same = true;
    for (std::size_t i = 0; i < count; ++i) same &= a[i] == b[i];
    return same;
  }
  std::uint64_t differ = word(a) ^ word(b);
  for (std::size_t i = 4; i + 4 < count; i += 4) differ |= word(a + i) ^ word(b + i);
  differ |= word(a + count - 4) ^ word(b + count - 4);
  return differ == 0;
}

// A node's place in the digit tables; 0 (shown as 0) for a number that is no node, which the
// enumerator never gives.
std::size_t NodeIndex(std::int16_t node) {
  return static_cast<std::size_t>(static_cast<unsigned>(node - 1) < NODE_LIMIT ? node : 0);
}

// A piece is the text of a node in the bytes of a word, its length in the last byte.
std::uint32_t Piece(char first, char second, char third, std::size_t length) {
  const char bytes[4] = {first, second, third, static_cast<char>(length)};
  std::uint32_t piece = 0;
  std::memcpy(&piece, bytes, sizeof piece);
  return piece;
}
std::size_t PieceLength(std::uint32_t piece) { return piece >> 24; }

// A path's last node and its sum.
std::uint64_t EndKey(std::int16_t last, float sum) {
  return static_cast<std::uint16_t>(last) | std::uint64_t{std::bit_cast<std::uint32_t>(sum)} << 32;
}

// What the end of a line is made from: its last node, the number of links and the sum.
std::uint64_t TailKey(std::int16_t last, std::size_t links, float sum) {
  return static_cast<std::uint16_t>(last) | links << 16 | std::uint64_t{std::bit_cast<std::uint32_t>(sum)} << 32;
}

}  // namespace

// Everything a writer keeps. It lives on the heap rather than in the caller's frame, beside the
// arrays of the search that runs alongside: measured, a listing ran a few per cent faster so.
class PathWriter::Writing {
 public:
  Writing(PathForm form, BlockOutput* out);
  void Begin();
  void Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum);
  void WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum);
  std::string_view Lines() const { return {buffer_.get(), used_}; }
  void Take();
  void Flush();

 private:
  // The longest end of a line from its last node on («,50],"links":49,"sum":-3.4028235e+38}» and
  // the line feed) fits in this.
  static constexpr std::size_t TAIL_ROOM = 48;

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
  // carry (0 for a number of one digit), its number of nodes (and the number a twin has, NO_TWINS
  // for fewer than 3 nodes), its last node and sum (EndKey), and where the digits of its node
  // before the last start and whether there are two. Its nodes are the previous path's, but for
  // the one before the last, and the text of those stands in the same places.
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

std::optional<PathForm> PathFormNamed(std::string_view name) {
  if (name == "text") return PathForm::Text;
  if (name == "tsv") return PathForm::Tsv;
  if (name == "json") return PathForm::Json;
  return std::nullopt;
}

PathWriter::Writing::Writing(PathForm form, BlockOutput* out)
    : form_(form), out_(out), buffer_(new char[BlockOutput::BLOCK]), capacity_(BlockOutput::BLOCK) {
  const char separator = form == PathForm::Json ? ',' : ' ';
  for (std::size_t n = 0; n <= NODE_LIMIT; ++n) {
    const auto [high, low] = NODE_DIGITS.digits[n];
    first_piece_[n] = Piece(high, low, 0, NODE_DIGITS.length[n]);
    piece_[n] = Piece(separator, high, low, NODE_DIGITS.length[n] + 1u);
  }
}

void PathWriter::Writing::Begin() {
  if (form_ != PathForm::Tsv) return;
  if (capacity_ - used_ < LINE_ROOM) MakeRoom();
  used_ = static_cast<std::size_t>(Put(buffer_.get() + used_, "number\tnodes\tlinks\tsum\n") - buffer_.get());
}

void PathWriter::Writing::KeepModel() {
  if (!have_model_ || model_.bytes == kept_line_.data()) return;
  std::memcpy(kept_line_.data(), model_.bytes, model_.length);
  model_.bytes = kept_line_.data();
}

void PathWriter::Writing::Take() {
  KeepModel();
  used_ = 0;
}

void PathWriter::Writing::Flush() {
  if (out_ == nullptr) return;
  KeepModel();
  const std::string_view lines = Lines();
  used_ = 0;
  out_->Write(lines);
}

void PathWriter::Writing::MakeRoom() {
  if (out_ != nullptr) {
    Flush();
    return;
  }
  KeepModel();
  std::unique_ptr<char[]> larger(new char[capacity_ * 2]);
  std::memcpy(larger.get(), buffer_.get(), used_);
  buffer_ = std::move(larger);
  capacity_ *= 2;
}

void PathWriter::Writing::MakeTail(std::uint32_t piece, std::size_t links, float sum) {
  const std::size_t n = links <= NODE_LIMIT ? links : 0;  // never more than 49
  const std::string_view links_text(NODE_DIGITS.digits[n].data(), NODE_DIGITS.length[n]);
  char* end = tail_.data();
  std::memcpy(end, &piece, sizeof piece);
  end += PieceLength(piece);
  if (form_ == PathForm::Text) {
    end = Put(end, "  links=");
    end = Put(end, links_text);
    end = WriteBareNumberText(Put(end, "  sum="), sum);
  } else if (form_ == PathForm::Tsv) {
    *end++ = '\t';
    end = Put(end, links_text);
    *end++ = '\t';
    end = WriteShortestSingle(end, sum);
  } else {
    end = Put(end, R"(],"links":)");
    end = Put(end, links_text);
    end = WriteShortestSingle(Put(end, R"(,"sum":)"), sum);
    *end++ = '}';
  }
  *end++ = '\n';
  tail_length_ = static_cast<std::size_t>(end - tail_.data());
}

char* PathWriter::Writing::PutLine(char* out, std::string_view number, std::span<const std::int16_t> nodes, float sum) {
  char* at = out;
  if (form_ == PathForm::Tsv) {
    at = Put(at, number);
    number_end_ = static_cast<std::size_t>(at - out);
    *at++ = '\t';
  } else if (form_ == PathForm::Json) {
    at = Put(Put(at, R"({"number":)"), number);
    number_end_ = static_cast<std::size_t>(at - out);
    at = Put(at, R"(,"nodes":[)");
  }
  nodes_at_ = static_cast<std::size_t>(at - out);
  const std::size_t count = nodes.size() < NODE_LIMIT ? nodes.size() : NODE_LIMIT;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const std::uint32_t piece = i == 0 ? first_piece_[NodeIndex(nodes[i])] : piece_[NodeIndex(nodes[i])];
    nodes_[i] = nodes[i];
    std::memcpy(at, &piece, sizeof piece);
    at += PieceLength(piece);
    text_end_[i] = static_cast<std::uint8_t>(static_cast<std::size_t>(at - out) - nodes_at_);
  }
  node_count_ = count;
  if (count == 0) {
    MakeTail(0, 0, sum);
    tail_key_ = ~std::uint64_t{0};
  } else {
    const std::int16_t last = nodes[count - 1];
    nodes_[count - 1] = last;
    MakeTail(count == 1 ? first_piece_[NodeIndex(last)] : piece_[NodeIndex(last)], count - 1, sum);
    // The end of a path of one node holds no separator: no other end is made from it.
    tail_key_ = count == 1 ? ~std::uint64_t{0} : TailKey(last, count - 1, sum);
  }
  CopyPieces(at, tail_.data(), TAIL_ROOM);
  return at + tail_length_;
}

[[gnu::always_inline]] inline void PathWriter::Writing::TakeAsModel(const char* line, std::size_t length, std::uint64_t number, float sum) {
  const std::size_t count = node_count_;
  have_model_ = count >= 2;  // with fewer nodes, no end of a line to go on from
  model_.bytes = line;
  model_.length = length;
  model_.number = number;
  model_.end_digits = number >= 10 ? number % 100 : 0;
  model_.end_room = number >= 10 ? 100 - model_.end_digits : 0;
  model_.count = count;
  model_.twin_count = count >= 3 ? count : NO_TWINS;
  model_.end_key = EndKey(count == 0 ? 0 : nodes_[count - 1], sum);
  if (count >= 3) {
    model_.digits_at = nodes_at_ + text_end_[count - 3] + 1;  // after the separator
    model_.two_digits = NODE_DIGITS.length[NodeIndex(nodes_[count - 2])] == 2;
  }
}

bool PathWriter::Writing::PutAllDigits(char* line, std::uint64_t number) const {
  const std::size_t number_at = form_ == PathForm::Json ? NUMBER_AT_JSON : 0;
  const std::uint64_t later = number - model_.number;
  if (number > model_.number && later - model_.end_room < 100 && model_.end_room != 0 && number_end_ - number_at >= 3) {
    // Past 99 in the last two digits: one carried into the digits before them.
    std::memcpy(line + number_end_ - 2, DIGIT_PAIRS[later - model_.end_room].data(), 2);
    for (char* digit = line + number_end_ - 3;; --digit) {
      if (*digit != '9') {
        ++*digit;
        return true;
      }
      *digit = '0';
      if (digit == line + number_at) return false;  // 999 to 1000
    }
  }
  char digits[24];
  const auto length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  if (length != number_end_ - number_at) return false;
  std::memcpy(line + number_at, digits, length);
  return true;
}

// The model's number counted on in its last two digits (a number below the model's makes the
// difference wrap round, far past the room); a carry past them is rare.
template <PathForm Form>
[[gnu::always_inline]] inline bool PathWriter::Writing::PutNumber(char* line, std::uint64_t number) const {
  if constexpr (Form != PathForm::Text) {
    const std::uint64_t later = number - model_.number;
    if (later >= model_.end_room) [[unlikely]]
      return PutAllDigits(line, number);
    std::memcpy(line + number_end_ - 2, DIGIT_PAIRS[model_.end_digits + later].data(), 2);
  }
  return true;
}

// A line is put together in the buffer itself, from the model's bytes, in moves of fixed size: 16
// bytes are one load and one store, where a call would take longer than the copy. The model stays
// the same for a run of twins, so that its bytes were mostly written lines before: bytes that
// narrow stores have just written, read back in wide moves, would wait for those stores to reach
// the cache, about as long as the rest of a line takes to write.

template <PathForm Form>
[[gnu::always_inline]] inline char* PathWriter::Writing::WriteTwin(char* line, std::uint64_t number, const std::int16_t* nodes,
                                                          std::size_t count, float sum) {
  if (count != model_.twin_count || EndKey(nodes[count - 1], sum) != model_.end_key) return nullptr;
  const std::size_t changed = count - 2;
  const std::int16_t node = nodes[changed];
  // The node before it first: where the search went back further than one node, that one changed.
  if (nodes[changed - 1] != nodes_[changed - 1] || static_cast<unsigned>(node - 1) >= NODE_LIMIT ||
      (node >= 10) != model_.two_digits || !SameNodes(nodes, nodes_.data(), changed - 1))
    return nullptr;
  const std::uint64_t later = number - model_.number;
  if (Form != PathForm::Text && later >= model_.end_room) return nullptr;  // left to WriteFromModel
  const std::size_t length = model_.length;
  CopyLine(line, model_.bytes, length);
  if constexpr (Form != PathForm::Text) std::memcpy(line + number_end_ - 2, DIGIT_PAIRS[model_.end_digits + later].data(), 2);
  const auto n = static_cast<std::size_t>(node);
  if (model_.two_digits) {
    std::memcpy(line + model_.digits_at, NODE_DIGITS.digits[n].data(), 2);
  } else {
    line[model_.digits_at] = NODE_DIGITS.digits[n][0];
  }
  nodes_[changed] = node;
  return line + length;
}

template <PathForm Form>
[[gnu::always_inline]] inline char* PathWriter::Writing::WriteFromModel(char* line, std::uint64_t number, const std::int16_t* nodes,
                                                               std::size_t count, float sum) {
  // The nodes shared with the previous path, and with the model, which may differ from it in the
  // node before its last; never the last node of either, whose text belongs to the end of a line.
  const std::size_t shorter = (count < node_count_ ? count : node_count_) - 1;
  const std::size_t kept = SharedNodes(nodes, nodes_.data(), shorter);
  const std::size_t from = kept < model_.count - 2 ? kept : model_.count - 2;
  if (from == 0) [[unlikely]]
    return nullptr;
  const std::size_t nodes_at = nodes_at_;
  std::size_t at = nodes_at + text_end_[from - 1];
  CopyLine(line, model_.bytes, at);
  if (!PutNumber<Form>(line, number)) return nullptr;
  for (std::size_t i = from; i + 1 < count; ++i) {
    const std::int16_t node = nodes[i];
    const std::size_t n = NodeIndex(node);
    const std::uint32_t piece = piece_[n];
    nodes_[i] = node;
    // One 4-byte store; what it writes past the node's text is written over by the next node or
    // the end of the line.
    std::memcpy(line + at, &piece, sizeof piece);
    at += NODE_DIGITS.length[n] + 1u;
    text_end_[i] = static_cast<std::uint8_t>(at - nodes_at);
  }
  const std::int16_t last = nodes[count - 1];
  nodes_[count - 1] = last;
  node_count_ = count;
  const std::uint64_t key = TailKey(last, count - 1, sum);
  if (key != tail_key_) [[unlikely]] {
    MakeTail(piece_[NodeIndex(last)], count - 1, sum);
    tail_key_ = key;
  }
  std::memcpy(line + at, tail_.data(), 16);
  std::memcpy(line + at + 16, tail_.data() + 16, 16);
  std::memcpy(line + at + 32, tail_.data() + 32, 16);
  const std::size_t length = at + tail_length_;
  TakeAsModel(line, length, number, sum);
  return line + length;
}

template <PathForm Form>
char* PathWriter::Writing::WriteLine(char* line, std::uint64_t number, std::span<const std::int16_t> nodes, float sum) {
  const std::size_t count = nodes.size();
  if (have_model_ && count >= 2 && count <= NODE_LIMIT) [[likely]] {
    if (char* end = WriteFromModel<Form>(line, number, nodes.data(), count, sum)) [[likely]]
      return end;
  }
  return WriteFromNothing(line, number, nodes, sum);
}

// Most paths are the model's twin, written in a few moves that need few registers; the rest take a
// call at the end.
void PathWriter::Writing::Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum) {
  if (capacity_ - used_ >= LINE_ROOM && nodes.size() == model_.twin_count) [[likely]] {
    char* const line = buffer_.get() + used_;
    char* end = nullptr;
    switch (form_) {
      case PathForm::Text: end = WriteTwin<PathForm::Text>(line, number, nodes.data(), nodes.size(), sum); break;
      case PathForm::Tsv: end = WriteTwin<PathForm::Tsv>(line, number, nodes.data(), nodes.size(), sum); break;
      case PathForm::Json: end = WriteTwin<PathForm::Json>(line, number, nodes.data(), nodes.size(), sum); break;
    }
    if (end != nullptr) [[likely]] {
      used_ = static_cast<std::size_t>(end - buffer_.get());
      return;
    }
  }
  WriteOther(number, nodes, sum);
}

void PathWriter::Writing::WriteOther(std::uint64_t number, std::span<const std::int16_t> nodes, float sum) {
  if (capacity_ - used_ < LINE_ROOM) MakeRoom();
  char* const line = buffer_.get() + used_;
  char* end = nullptr;
  switch (form_) {
    case PathForm::Text: end = WriteLine<PathForm::Text>(line, number, nodes, sum); break;
    case PathForm::Tsv: end = WriteLine<PathForm::Tsv>(line, number, nodes, sum); break;
    case PathForm::Json: end = WriteLine<PathForm::Json>(line, number, nodes, sum); break;
  }
  used_ = static_cast<std::size_t>(end - buffer_.get());
}

char* PathWriter::Writing::WriteFromNothing(char* line, std::uint64_t number, std::span<const std::int16_t> nodes, float sum) {
  char digits[24];
  const char* digits_end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  char* const end = PutLine(line, std::string_view(digits, static_cast<std::size_t>(digits_end - digits)), nodes, sum);
  TakeAsModel(line, static_cast<std::size_t>(end - line), number, sum);
  return end;
}

void PathWriter::Writing::WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum) {
  number = number.substr(0, NUMBER_DIGITS);
  if (capacity_ - used_ < LINE_ROOM) MakeRoom();
  char* const line = buffer_.get() + used_;
  char* end = PutLine(line, number, nodes, sum);
  if (form_ == PathForm::Text) {
    end = Put(Put(end - 1, "  number="), number);  // before the line feed
    *end++ = '\n';
  }
  have_model_ = false;  // no count to go on from
  model_.twin_count = NO_TWINS;
  used_ = static_cast<std::size_t>(end - buffer_.get());
}

PathWriter::PathWriter(PathForm form) : writing_(std::make_unique<Writing>(form, nullptr)) {}
PathWriter::PathWriter(PathForm form, BlockOutput& out) : writing_(std::make_unique<Writing>(form, &out)) {}
PathWriter::~PathWriter() = default;

void PathWriter::Begin() { writing_->Begin(); }
void PathWriter::Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum) { writing_->Write(number, nodes, sum); }
void PathWriter::WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum) {
  writing_->WriteNumbered(number, nodes, sum);
}
std::string_view PathWriter::Lines() const { return writing_->Lines(); }
void PathWriter::Take() { writing_->Take(); }
void PathWriter::Flush() { writing_->Flush(); }

}  // namespace korvale
