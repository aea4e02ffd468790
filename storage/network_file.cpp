#include "storage/network_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "storage/disk_file.h"
#include "text/blanks.h"
#include "text/number_text.h"

namespace korvale {
namespace {

constexpr int PAIRS_PER_ROW = NODE_LIMIT + 1;  // slots 0 to 50
constexpr int RECORD_ITEMS = 2 * PAIRS_PER_RECORD;
constexpr int FIRST_NUMBER_LINE = DESCRIPTION_LINES + 1;                 // 51
constexpr int FIRST_NODE_LINE = DESCRIPTION_LINES + RECORD_LINES + 1;    // 561
constexpr int LINK_VALUE_NUMBERS = RECORD_LINES * RECORD_ITEMS;          // 5100
constexpr int FILE_NUMBERS = LINK_VALUE_NUMBERS + NODE_LIMIT;            // 5150

// The lines of a file in order, each without its line end: of bytes in memory, or pulled from an
// open file a chunk at a time, no further than the line asked for. Those of a file, and those of
// a stream's first bytes (limited), are refused where a line goes on past NETWORK_FILE_SIZE_LIMIT
// bytes. Either way the file ends at its first 0x1A byte.
class Lines {
 public:
  explicit Lines(std::string_view bytes, bool limited = false)
      : text_(bytes.substr(0, bytes.find(END_OF_FILE_BYTE))), limited_(limited) {}
  explicit Lines(InputFile& file) : file_(&file), limited_(true) {}

  // Whether the file holds no further line.
  bool AtEnd() {
    while (at_ >= text_.size() && file_ != nullptr) ReadMore();
    return at_ >= text_.size();
  }

  std::string_view Next() {
    ++number_;
    if (AtEnd()) throw NetworkFileFault(number_, "the file ends before this line");
    std::size_t end = text_.find('\n', at_);
    while (end == std::string_view::npos && file_ != nullptr && text_.size() <= NETWORK_FILE_SIZE_LIMIT) {
      const std::size_t scanned = text_.size();
      ReadMore();
      end = text_.find('\n', scanned);
    }
    // Every byte of the line, its line end included, lies within the limit.
    if (limited_ && (end == std::string_view::npos ? text_.size() > NETWORK_FILE_SIZE_LIMIT
                                                    : end >= NETWORK_FILE_SIZE_LIMIT))
      throw NetworkFileFault(number_, "the file goes on past " + std::to_string(NETWORK_FILE_SIZE_LIMIT) +
                                          " bytes, further than any network file");
    std::string_view line = text_.substr(at_, end == std::string_view::npos ? std::string_view::npos : end - at_);
    at_ = end == std::string_view::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  int number() const { return number_; }

 private:
  // The next chunk of the file, up to an end-of-file byte; the file is done with at its end or at
  // that byte.
  void ReadMore() {
    constexpr std::size_t CHUNK = 65536;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + CHUNK);
    const std::size_t got = file_->Read(buffer_.data() + had, CHUNK);
    const std::size_t mark = std::string_view(buffer_.data() + had, got).find(END_OF_FILE_BYTE);
    buffer_.resize(had + (mark == std::string_view::npos ? got : mark));
    if (got == 0 || mark != std::string_view::npos) file_ = nullptr;
    text_ = buffer_;
  }

  std::string_view text_;      // the bytes so far, up to the end-of-file byte
  std::size_t at_ = 0;         // where the next line starts
  int number_ = 0;
  InputFile* file_ = nullptr;  // while more of the file may follow
  bool limited_ = false;
  std::string buffer_;         // what was read of the file
};

// The numbers of a file after its descriptions, read as one stream (see the header). The suspect
// is the one line whose count left the numbers out of step with the writer's lines: set by a line
// that starts in step and holds another count than the writer's, kept by later lines that hold
// the writer's count, cleared by any other line up to 570 and by a line past 570 with numbers.
class NumberStream {
 public:
  explicit NumberStream(Lines& lines) : lines_(lines) {}

  void Read(NetworkTables& tables) {
    while (taken_ < FILE_NUMBERS) {
      if (lines_.AtEnd()) {
        // Numbers missing: on the suspect, or on the last line when it holds fewer than the
        // program writes there; otherwise after the last line.
        if (suspect_ != 0 && (suspect_ != line_ || suspect_found_ < suspect_written_)) SuspectFault();
        throw NetworkFileFault(lines_.number() + 1, "the file ends before this line");
      }
      ReadLine(lines_.Next(), tables);
    }
    // All numbers read, out of step since an earlier line: that line held surplus numbers.
    if (suspect_ != 0 && suspect_ != line_) SuspectFault();
  }

 private:
  void ReadLine(std::string_view line, NetworkTables& tables) {
    line_ = lines_.number();
    text_ = line;
    line_start_ = taken_;
    if (!Trimmed(line).empty())
      for (int index = 0;; ++index) {
        const std::size_t comma = line.find(',');
        if (taken_ == FILE_NUMBERS) Surplus(index);
        Take(Trimmed(line.substr(0, comma)), index, tables);
        ++taken_;
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
      }
    Judge(taken_ - line_start_);
  }

  // The suspect after the current line, which holds `count` items.
  void Judge(int count) {
    const int written = Written(line_);
    const bool in_step = line_start_ == WrittenBefore(line_);
    if (in_step || count != written) {
      suspect_ = in_step && count != written ? line_ : 0;
      suspect_written_ = written;
      suspect_found_ = count;
    }
  }

  // The numbers the program writes on a line (none past line 570), and before it.
  static int Written(int line) {
    if (line < FIRST_NODE_LINE) return RECORD_ITEMS;
    return line < FIRST_NODE_LINE + NODE_LINES ? NODES_PER_LINE : 0;
  }
  static int WrittenBefore(int line) {
    if (line < FIRST_NODE_LINE) return (line - FIRST_NUMBER_LINE) * RECORD_ITEMS;
    return LINK_VALUE_NUMBERS + std::min(line - FIRST_NODE_LINE, NODE_LINES) * NODES_PER_LINE;
  }

  void Take(std::string_view item, int index, NetworkTables& tables) {
    if (taken_ >= LINK_VALUE_NUMBERS) {
      const int node = taken_ - LINK_VALUE_NUMBERS + 1;
      const std::int16_t entry = Whole(item, index);
      if (entry != 0 && entry != node)
        Fault(Item(index) + " (node " + std::to_string(node) + ") is " + std::to_string(entry) + ", not 0 or " +
              std::to_string(node));
      tables.NodeTable[node] = entry;
      return;
    }
    const int cell = taken_ / 2;
    const int n = 1 + cell / PAIRS_PER_ROW;
    const int s = cell % PAIRS_PER_ROW;
    if (taken_ % 2 == 1) {
      tables.ValueTable[n][s] = Single(item, index);
      return;
    }
    const std::int16_t link = Whole(item, index);
    if (s >= 1 && (link < 0 || link > NODE_LIMIT))
      Fault(Item(index) + " is target " + std::to_string(link) + ", outside 0 to 50");
    tables.LinkTable[n][s] = link;
  }

  std::int16_t Whole(std::string_view item, int index) {
    const ScannedNumber number = Number(item, index);
    if (!(number.exact >= -32768.0 && number.exact <= 32767.0)) Fault(Item(index) + " is outside -32768 to 32767");
    if (number.exact != std::trunc(number.exact)) Fault(Item(index) + " is not a whole number");
    return static_cast<std::int16_t>(number.exact);
  }

  float Single(std::string_view item, int index) {
    const ScannedNumber number = Number(item, index);
    if (!std::isfinite(number.single)) Fault(Item(index) + " is beyond single precision");
    return number.single;
  }

  // The number an item holds in the console's grammar; anything else in the item is a fault.
  ScannedNumber Number(std::string_view item, int index) {
    if (item.empty()) Fault(Item(index) + " is empty");
    const ScannedNumber number = ScanNumber(item);
    if (number.length == 0 || number.length != item.size()) Fault(Item(index) + " is not a number");
    return number;
  }

  static std::string Item(int index) { return "item " + std::to_string(index + 1); }

  // A fault of the current line, unless an earlier line is the suspect.
  [[noreturn]] void Fault(const std::string& reason) {
    JudgeWholeLine();
    if (suspect_ != 0 && suspect_ != line_) SuspectFault();
    throw NetworkFileFault(line_, reason);
  }

  // An item after the last number: surplus on the suspect, this line included.
  [[noreturn]] void Surplus(int index) {
    JudgeWholeLine();
    if (suspect_ != 0) SuspectFault();
    throw NetworkFileFault(line_, Item(index) + " follows the node table's last number");
  }

  void JudgeWholeLine() {
    Judge(Trimmed(text_).empty() ? 0 : static_cast<int>(std::count(text_.begin(), text_.end(), ',')) + 1);
  }

  [[noreturn]] void SuspectFault() const {
    throw NetworkFileFault(suspect_, std::to_string(suspect_written_) + " items expected, " +
                                         std::to_string(suspect_found_) + " found");
  }

  Lines& lines_;
  int taken_ = 0;  // the numbers read so far
  int line_ = 0;   // the current line, its text and the numbers read before it
  std::string_view text_;
  int line_start_ = 0;
  int suspect_ = 0;  // the line at fault when the numbers are out of step, or 0
  int suspect_written_ = 0;
  int suspect_found_ = 0;
};

NetworkTables ParseLines(Lines& lines) {
  NetworkTables tables;
  for (int i = 1; i <= DESCRIPTION_LINES; ++i) {
    const std::string_view line = lines.Next();
    Description& entry = tables.DescriptionTable[i];
    entry.fill(' ');
    std::copy_n(line.begin(), std::min<std::size_t>(line.size(), DESCRIPTION_WIDTH), entry.begin());
  }
  NumberStream(lines).Read(tables);
  return tables;
}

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
  Lines lines(bytes);
  return Network::FromTables(ParseLines(lines));
}

Network ParseNetworkStream(std::string_view first_bytes) {
  Lines lines(first_bytes.substr(0, NETWORK_STREAM_READ), true);
  return Network::FromTables(ParseLines(lines));
}

Network ReadNetworkFile(InputFile& file) {
  Lines lines(file);
  return Network::FromTables(ParseLines(lines));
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
