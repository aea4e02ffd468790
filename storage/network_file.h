// The network file: a network's cells as lines of text, and reading such a file back.
//
// The file holds 570 lines, each ended by CR LF, and then one end-of-file byte 0x1A:
//
//   lines   1 to  50  DescriptionTable entries 1 to 50: the 80 stored bytes of each, as they stand
//   lines  51 to 560  the cells (n, s) of LinkTable and ValueTable for n = 1 to 50 and s = 0 to 50,
//                     n outer and s inner, five pairs a line: «LinkTable[n][s],ValueTable[n][s]»
//   lines 561 to 570  NodeTable, entries 5I-4 to 5I on line 560 + I
//
// (the tables of NetworkTables in network/network.h).
//
// Numbers are the number text form without the sign blank and the trailing blank («0», «.5»,
// «-.25», «22222», «1E+07»), separated by single commas with no blanks. The shut-down list is not in
// the file.
//
// Reading takes more than the writer writes:
// - a line ends at CR LF or at LF alone (a CR elsewhere is an ordinary byte of a description); the
//   last line may end at the end of the file;
// - the file ends at the end of the bytes or at the first 0x1A byte;
// - a description line is cut after its 80th byte or padded with blanks to 80;
// - after the descriptions the numbers are one stream, the 5,100 of the link/value cells in the
//   order above and then the 50 of NodeTable: a comma or a line end separates two of them, so a
//   line may hold any number of items, none on an empty line; blanks and tabs around an item are
//   skipped; an item is a number of the console's grammar (an optional sign, digits with at most
//   one point, an optional exponent of E or D; or &H hexadecimal, &O or & octal digits);
// - nothing after the line of the last number is read.
// A file is refused, at the first faulty line, when it ends before its last number or when an item
// is empty or not a number; when a LinkTable or NodeTable item is not a whole number from -32768 to
// 32767; when a target (slots 1 to 50) lies outside 0 to 50; when a NodeTable entry is other than
// 0 or its own node number; when a ValueTable item lies beyond single precision (a value too small
// for it reads as the nearest single, 0 at the least); when an item follows the last number on its
// line. A link status may hold any 16-bit value. Reasons name the item by its place on its line.
//
// A file laid out as the writer lays it out but for one line, whose count of items puts every
// later number out of step with the writer's lines, is refused at that line («10 items expected,
// 9 found»; «5 items expected» in the node table) where the shifted numbers fail later, where the
// file ends (also on that line itself when it holds too few), where an item follows the last
// number (also on that line itself) and where its numbers end before line 570 (surplus numbers,
// which would shift the network). A later line up to 570 holding another count than the
// writer's, or a line past 570 holding numbers, shows a layout of its own: the numbers are then
// read as they come, and a fault is told where it shows.
//
// Reading stops at the first 0x1A byte or at the line end of the line of the last number,
// whichever comes first, so nothing after a network file is read at all; a file whose lines up to
// there go on past NETWORK_FILE_SIZE_LIMIT bytes is refused on the line that does.
//
// Values keep the 7 significant digits of the number text form: a single with more digits than
// that reads back as the single nearest to its 7-digit form, which then saves to the same text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "network/network.h"
#include "text/failures.h"

namespace korvale {

inline constexpr int DESCRIPTION_LINES = NODE_LIMIT;                       // lines 1 to 50
inline constexpr int PAIRS_PER_RECORD = 5;
inline constexpr int RECORD_LINES = NODE_LIMIT * (NODE_LIMIT + 1) / PAIRS_PER_RECORD;  // 510
inline constexpr int NODES_PER_LINE = 5;
inline constexpr int NODE_LINES = NODE_LIMIT / NODES_PER_LINE;                         // 10
inline constexpr int NETWORK_FILE_LINES = DESCRIPTION_LINES + RECORD_LINES + NODE_LINES;  // 570
inline constexpr char END_OF_FILE_BYTE = '\x1a';
// The writer's longest file is 58,321 bytes: 50 description lines of 82 bytes, 510 records of at
// most 106 (ten items of up to 6 and 13 characters, nine commas, CR LF), 10 node lines of at most
// 16, and 0x1A. The reader's limit leaves room for what a hand edit adds (blanks around items,
// longer description lines, which are cut) and still stops an endless or enormous file at once.
inline constexpr std::size_t NETWORK_FILE_SIZE_LIMIT = 1 << 20;  // 1 MiB

// The whole file for the network. A description holding LF or 0x1A would not read back; no command
// stores either.
std::string NetworkFileBytes(const Network& network);

// Why a file's contents are no network file: the first faulty line (1-based) and a short reason.
// what() is «line 53: item 7 is a target outside 0 to 50».
class NetworkFileFault : public StepFailure {
 public:
  NetworkFileFault(int line, std::string reason);
  int line() const { return line_; }
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

// The network of a whole file's bytes, every line read and checked. Throws NetworkFileFault.
Network ParseNetworkFile(std::string_view bytes);

// How much of a stream (standard input, a pipe) is read to parse it as a network file: the limit
// and one byte beyond, enough to refuse what goes on past it.
inline constexpr std::size_t NETWORK_STREAM_READ = NETWORK_FILE_SIZE_LIMIT + 1;

// The network of a stream's first bytes, read once into memory, at most NETWORK_STREAM_READ of
// them: refused where ReadNetworkFile would refuse a file of the stream's bytes, also where its
// lines go on past NETWORK_FILE_SIZE_LIMIT. Throws NetworkFileFault.
Network ParseNetworkStream(std::string_view first_bytes);

class InputFile;  // storage/disk_file.h

// Reads a network file from an open file, no further than the file can reach, and parses it.
// Throws FileError when it cannot be read, NetworkFileFault when its contents are refused.
Network ReadNetworkFile(InputFile& file);

// Opens and reads the named file (the name used exactly as given; only a regular file is
// opened). Throws FileError when the file cannot be opened or read, NetworkFileFault when its
// contents are refused.
Network ReadNetworkFile(const std::string& path);

// Writes the network to the named file through a ReplacementFile: on a failure (FileError) a file
// of that name keeps its old contents and no temporary file stays behind.
void WriteNetworkFile(const std::string& path, const Network& network);

}  // namespace korvale
