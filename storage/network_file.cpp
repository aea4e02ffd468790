#include "storage/network_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "storage/disk_file.h"
#include "text/number_text.h"

namespace korvale {
namespace {

constexpr int PAIRS_PER_ROW = NODE_LIMIT + 1;  // slots 0 to 50
constexpr int RECORD_ITEMS = 2 * PAIRS_PER_RECORD;

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The lines of a file in order, each without its line end.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes.substr(0, bytes.find(END_OF_FILE_BYTE))) {}

  std::string_view Next() {
    ++number_;
    if (rest_.empty()) throw NetworkFileFault(number_, "the file ends before this line");
    const std::size_t end = rest_.find('\n');
    std::string_view line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_ = 0;
};

// One number line: its first `wanted` items, and how many items it has in all.
template <std::size_t Wanted>
class NumberLine {
 public:
  NumberLine(std::string_view line, int line_number) : line_number_(line_number) {
    if (Trimmed(line).empty()) return;
    for (;;) {
      const std::size_t comma = line.find(',');
      if (count_ < static_cast<int>(Wanted)) items_[static_cast<std::size_t>(count_)] = Trimmed(line.substr(0, comma));
      ++count_;
      if (comma == std::string_view::npos) break;
      line.remove_prefix(comma + 1);
    }
  }

  // How many of the wanted items the line has.
  int present() const { return std::min(count_, static_cast<int>(Wanted)); }

  // Faults unless the line held exactly the wanted number of items.
  void CheckCount() const {
    if (count_ != static_cast<int>(Wanted))
      Fault(std::to_string(Wanted) + " items expected, " + std::to_string(count_) + " found");
  }

  std::int16_t Whole(int index) const {
    const ScannedNumber number = Number(index);
    if (!(number.exact >= -32768.0 && number.exact <= 32767.0))
      Fault(Item(index) + " is outside -32768 to 32767");
    if (number.exact != std::trunc(number.exact)) Fault(Item(index) + " is not a whole number");
    return static_cast<std::int16_t>(number.exact);
  }

  float Single(int index) const {
    const ScannedNumber number = Number(index);
    if (!std::isfinite(number.single)) Fault(Item(index) + " is beyond single precision");
    return number.single;
  }

  [[noreturn]] void Fault(const std::string& reason) const {
    throw NetworkFileFault(line_number_, reason);
  }

  static std::string Item(int index) { return "item " + std::to_string(index + 1); }

 private:
  // The number an item holds in the console's grammar; anything else in the item is a fault.
  ScannedNumber Number(int index) const {
    const std::string_view item = items_[static_cast<std::size_t>(index)];
    if (item.empty()) Fault(Item(index) + " is empty");
    const ScannedNumber number = ScanNumber(item);
    if (number.length == 0 || number.length != item.size()) Fault(Item(index) + " is not a number");
    return number;
  }

  std::array<std::string_view, Wanted> items_{};
  int count_ = 0;
  int line_number_;
};

}  // namespace

NetworkFileFault::NetworkFileFault(int line, std::string reason)
    : StepFailure("line " + std::to_string(line) + ": " + reason), line_(line), reason_(std::move(reason)) {}

std::string NetworkFileBytes(const Network& network) {
  const NetworkTables tables = network.Tables();
  std::string bytes;
  // Room for the longest file: every number of the records at its longest.
  bytes.reserve(DESCRIPTION_LINES * (DESCRIPTION_WIDTH + 2) + RECORD_LINES * (RECORD_ITEMS * 14 + 2) +
                NODE_LINES * (NODES_PER_LINE * 7 + 2) + 1);
  for (int i = 1; i <= DESCRIPTION_LINES; ++i) {
    bytes.append(tables.DescriptionTable[i].data(), DESCRIPTION_WIDTH);
    bytes += "\r\n";
  }

  int pairs = 0;
  for (int n = 1; n <= NODE_LIMIT; ++n)
    for (int s = 0; s <= NODE_LIMIT; ++s) {
      if (pairs > 0) bytes += ',';
      AppendBareNumberText(bytes, tables.LinkTable[n][s]);
      bytes += ',';
      AppendBareNumberText(bytes, tables.ValueTable[n][s]);
      if (++pairs == PAIRS_PER_RECORD) {
        bytes += "\r\n";
        pairs = 0;
      }
    }

  for (int line = 0; line < NODE_LINES; ++line) {
    for (int k = 1; k <= NODES_PER_LINE; ++k) {
      if (k > 1) bytes += ',';
      AppendBareNumberText(bytes, tables.NodeTable[line * NODES_PER_LINE + k]);
    }
    bytes += "\r\n";
  }
  bytes += END_OF_FILE_BYTE;
  return bytes;
}

Network ParseNetworkFile(std::string_view bytes) {
  NetworkTables tables;
  Lines lines(bytes);

  for (int i = 1; i <= DESCRIPTION_LINES; ++i) {
    const std::string_view line = lines.Next();
    Description& entry = tables.DescriptionTable[i];
    entry.fill(' ');
    std::copy_n(line.begin(), std::min<std::size_t>(line.size(), DESCRIPTION_WIDTH), entry.begin());
  }

  for (int record = 0; record < RECORD_LINES; ++record) {
    const std::string_view text = lines.Next();
    const NumberLine<RECORD_ITEMS> line(text, lines.number());
    for (int k = 0; k < line.present(); ++k) {
      const int cell = record * PAIRS_PER_RECORD + k / 2;
      const int n = 1 + cell / PAIRS_PER_ROW;
      const int s = cell % PAIRS_PER_ROW;
      if (k % 2 == 1) {
        tables.ValueTable[n][s] = line.Single(k);
        continue;
      }
      const std::int16_t link = line.Whole(k);
      if (s >= 1 && (link < 0 || link > NODE_LIMIT))
        line.Fault(line.Item(k) + " is target " + std::to_string(link) + ", outside 0 to 50");
      tables.LinkTable[n][s] = link;
    }
    line.CheckCount();
  }

  for (int row = 0; row < NODE_LINES; ++row) {
    const std::string_view text = lines.Next();
    const NumberLine<NODES_PER_LINE> line(text, lines.number());
    for (int k = 0; k < line.present(); ++k) {
      const int node = row * NODES_PER_LINE + k + 1;
      const std::int16_t entry = line.Whole(k);
      if (entry != 0 && entry != node)
        line.Fault(line.Item(k) + " (node " + std::to_string(node) + ") is " + std::to_string(entry) +
                   ", not 0 or " + std::to_string(node));
      tables.NodeTable[node] = entry;
    }
    line.CheckCount();
  }
  return Network::FromTables(tables);
}

Network ReadNetworkFile(InputFile& file) {
  std::string bytes;
  int line_ends = 0;
  char buffer[65536];
  for (;;) {
    const std::size_t got = file.Read(buffer, sizeof buffer);
    if (got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const char ch = buffer[i];
      if (ch == END_OF_FILE_BYTE) {
        bytes.append(buffer, i);
        return ParseNetworkFile(bytes);
      }
      if (bytes.size() + i == NETWORK_FILE_SIZE_LIMIT)  // this byte would be one too many
        throw NetworkFileFault(line_ends + 1, "the file goes on past " + std::to_string(NETWORK_FILE_SIZE_LIMIT) +
                                                  " bytes, further than any network file");
      if (ch == '\n' && ++line_ends == NETWORK_FILE_LINES) {
        bytes.append(buffer, i + 1);
        return ParseNetworkFile(bytes);
      }
    }
    bytes.append(buffer, got);
  }
  return ParseNetworkFile(bytes);
}

Network ReadNetworkFile(const std::string& path) {
  InputFile file(path);
  return ReadNetworkFile(file);
}

void WriteNetworkFile(const std::string& path, const Network& network) {
  ReplacementFile file(path);
  file.Write(NetworkFileBytes(network));
  file.Commit();
}

}  // namespace korvale
