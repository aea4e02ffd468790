#include "tool/path_forms.h"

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

// Copies the first `length` bytes of a buffer in 16-byte pieces, moves the compiler makes in one
// load and one store each rather than a call; the bytes of the last piece past `length` are
// written over by what follows.
template <std::size_t Size>
char* PutPart(char* out, const std::array<char, Size>& buffer, std::size_t length) {
  static_assert(Size % 16 == 0, "whole pieces");
  for (std::size_t at = 0; at < length; at += 16) std::memcpy(out + at, buffer.data() + at, 16);
  return out + length;
}

// Room for the longest line, a path number (up to 100 digits), NODE_LIMIT nodes, the links and the
// sum with the form's words (under 400 bytes), and for the widest copy of PutPart past its end.
constexpr std::size_t LINE_ROOM = 512;

// What stands before the nodes: in tsv and json the path's number, which put_number writes.
template <typename PutNumber>
char* PutLead(PathForm form, char* out, PutNumber&& put_number) {
  if (form == PathForm::Tsv) {
    out = put_number(out);
    *out++ = '\t';
  } else if (form == PathForm::Json) {
    out = Put(out, R"({"number":)");
    out = put_number(out);
    out = Put(out, R"(,"nodes":[)");
  }
  return out;
}

// How many leading nodes a path shares with the previous one (at most `limit`), compared four
// nodes, one 64-bit word, at a time.
std::size_t SharedNodes(const std::int16_t* a, const std::int16_t* b, std::size_t limit) {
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

// Counts a decimal number up by one in place; its length, which may grow by a digit.
std::size_t CountUp(char* digits, std::size_t length) {
  std::size_t i = length;
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i > 0) {
    ++digits[i - 1];
    return length;
  }
  digits[0] = '1';  // 99 to 100
  digits[length] = '0';
  return length + 1;
}

}  // namespace

std::optional<PathForm> PathFormNamed(std::string_view name) {
  if (name == "text") return PathForm::Text;
  if (name == "tsv") return PathForm::Tsv;
  if (name == "json") return PathForm::Json;
  return std::nullopt;
}

PathWriter::PathWriter(PathForm form, BlockOutput& out) : form_(form), out_(out) {
  const char separator = form == PathForm::Json ? ',' : ' ';
  for (std::size_t n = 0; n <= NODE_LIMIT; ++n) {
    const char first[4] = {NODE_DIGITS.digits[n][0], NODE_DIGITS.digits[n][1], 0, 0};
    const char later[4] = {separator, NODE_DIGITS.digits[n][0], NODE_DIGITS.digits[n][1], 0};
    std::memcpy(&first_piece_[n], first, sizeof first);
    std::memcpy(&piece_[n], later, sizeof later);
  }
}

void PathWriter::Begin() {
  if (form_ == PathForm::Tsv) out_.Append("number\tnodes\tlinks\tsum\n");
}

// The line is put together in the output itself. Text kept from earlier paths is copied in wide
// fixed-size moves; what is new is written to the output and to the kept text alike, since reading
// freshly stored bytes back as a wide word would wait for the stores to finish.

char* PathWriter::PutNumber(char* out, std::uint64_t number) {
  if (number_length_ == 0 || number != number_ + 1) {
    number_length_ = static_cast<std::size_t>(
        std::to_chars(number_text_.data(), number_text_.data() + number_text_.size(), number).ptr - number_text_.data());
    number_ = number;
    return Put(out, std::string_view(number_text_.data(), number_length_));
  }
  PutPart(out, number_text_, number_length_);  // the previous number, then counted up in both places
  number_ = number;
  char& last = number_text_[number_length_ - 1];
  if (last != '9') {
    out[number_length_ - 1] = ++last;
    return out + number_length_;
  }
  CountUp(out, number_length_);
  number_length_ = CountUp(number_text_.data(), number_length_);
  return out + number_length_;
}

char* PathWriter::PutNodes(char* out, std::span<const std::int16_t> nodes) {
  // What the previous path shares with this one stays.
  const std::size_t count = nodes.size() < NODE_LIMIT ? nodes.size() : NODE_LIMIT;
  const std::size_t kept = SharedNodes(nodes.data(), nodes_.data(), count < node_count_ ? count : node_count_);
  std::size_t length = kept == 0 ? 0 : text_end_[kept - 1];
  PutPart(out, nodes_text_, length);
  char* const text = nodes_text_.data();
  for (std::size_t i = kept; i < count; ++i) {
    const std::int16_t node = nodes[i];
    nodes_[i] = node;
    const auto n = static_cast<std::size_t>(IsNodeNumber(node) ? node : 0);  // always, from the enumerator
    // The separator and the digits as one 4-byte store into each copy.
    const std::uint32_t piece = i == 0 ? first_piece_[n] : piece_[n];
    std::memcpy(out + length, &piece, sizeof piece);
    std::memcpy(text + length, &piece, sizeof piece);
    length += NODE_DIGITS.length[n] + (i == 0 ? 0 : 1);
    text_end_[i] = static_cast<std::uint16_t>(length);
  }
  node_count_ = count;
  return out + length;
}

char* PathWriter::PutSum(char* out, float sum) {
  if (!sum_ || std::bit_cast<std::uint32_t>(*sum_) != std::bit_cast<std::uint32_t>(sum)) {
    char* end = form_ == PathForm::Text ? WriteBareNumberText(sum_text_.data(), sum) : WriteShortestSingle(sum_text_.data(), sum);
    sum_length_ = static_cast<std::size_t>(end - sum_text_.data());
    sum_ = sum;
  }
  return PutPart(out, sum_text_, sum_length_);
}

char* PathWriter::PutBody(char* out, std::span<const std::int16_t> nodes, float sum) {
  const std::size_t links = nodes.empty() ? 0 : nodes.size() - 1;
  const std::size_t n = links <= NODE_LIMIT ? links : 0;  // never more than 49
  const std::string_view links_text(NODE_DIGITS.digits[n].data(), NODE_DIGITS.length[n]);
  out = PutNodes(out, nodes);
  if (form_ == PathForm::Text) {
    out = Put(out, "  links=");
    out = Put(out, links_text);
    out = Put(out, "  sum=");
  } else if (form_ == PathForm::Tsv) {
    *out++ = '\t';
    out = Put(out, links_text);
    *out++ = '\t';
  } else {
    out = Put(out, R"(],"links":)");
    out = Put(out, links_text);
    out = Put(out, R"(,"sum":)");
  }
  out = PutSum(out, sum);
  if (form_ == PathForm::Json) *out++ = '}';
  return out;
}

void PathWriter::Write(std::uint64_t number, std::span<const std::int16_t> nodes, float sum) {
  char* out = out_.Room(LINE_ROOM);
  out = PutLead(form_, out, [&](char* at) { return PutNumber(at, number); });
  out = PutBody(out, nodes, sum);
  *out++ = '\n';
  out_.Advance(out);
}

void PathWriter::WriteNumbered(std::string_view number, std::span<const std::int16_t> nodes, float sum) {
  number = number.substr(0, NUMBER_DIGITS);
  char* out = out_.Room(LINE_ROOM);
  out = PutLead(form_, out, [&](char* at) { return Put(at, number); });
  out = PutBody(out, nodes, sum);
  if (form_ == PathForm::Text) {
    out = Put(out, "  number=");
    out = Put(out, number);
  }
  *out++ = '\n';
  out_.Advance(out);
}

}  // namespace korvale
