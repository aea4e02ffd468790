// Networks the network file tests save and load, written cell by cell as a file holds them, and
// ways to change the text of a file.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "network/network.h"

namespace korvale::testing {

// A description cell: the text padded with blanks or cut to 80 bytes.
inline void Describe(NetworkTables& tables, int n, std::string_view text) {
  Description& entry = tables.DescriptionTable[static_cast<std::size_t>(n)];
  entry.fill(' ');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), DESCRIPTION_WIDTH), entry.begin());
}

// Nodes 1, 2 and 4: 1 links to 2 (slot 1, value .5) and to 4 (slot 3 after a hole, value -.25),
// 2 has no links, 4 links to 1 with the value 1E+07. Node 3 has held nothing since start-up.
inline Network SmallNetwork() {
  NetworkTables tables;
  Describe(tables, 1, "Start");
  Describe(tables, 2, "Sum, \"x\" and y");
  Describe(tables, 4, "");
  tables.NodeTable[1] = 1;
  tables.NodeTable[2] = 2;
  tables.NodeTable[4] = 4;
  tables.LinkTable[1][0] = 1;
  tables.LinkTable[1][1] = 2;
  tables.LinkTable[1][3] = 4;
  tables.ValueTable[1][2] = 0.5f;
  tables.ValueTable[1][4] = -0.25f;
  tables.LinkTable[2][0] = END_MARK;
  tables.LinkTable[4][0] = 1;
  tables.LinkTable[4][1] = 1;
  tables.ValueTable[4][1] = 1e7f;
  return Network::FromTables(tables);
}

// Every kind of cell a network holds: descriptions with NULs, blanks, commas, quotes and code page
// 437 bytes; links in odd slots after holes; statuses 0, 1 and END_MARK; a shut-down node keeping
// its targets; a value left behind by a removed link; negative, fractional and exponent-form values.
inline Network SampleNetwork() {
  NetworkTables tables;
  Describe(tables, 1, "Input, \"raw\" signal");
  Describe(tables, 3, std::string("NUL\0inside", 10));
  Describe(tables, 4, "\xDC\xDF caf\x82 \xB0\xB1\xB2 \xC9\xCD\xBB \xFF");
  Describe(tables, 7, std::string(80, 'x'));
  Describe(tables, 9, "   leading blanks, trailing blanks   ");
  Describe(tables, 50, "Last node");
  Describe(tables, 12, "deleted node keeps its text");
  for (int n : {1, 3, 4, 7, 9, 50}) tables.NodeTable[n] = static_cast<std::int16_t>(n);

  tables.LinkTable[1][0] = 1;
  tables.LinkTable[1][2] = 3;
  tables.LinkTable[1][5] = 7;
  tables.LinkTable[1][50] = 50;
  tables.ValueTable[1][3] = 0.5f;
  tables.ValueTable[1][7] = -2.25f;
  tables.ValueTable[1][50] = 1e7f;
  tables.LinkTable[3][0] = END_MARK;
  tables.LinkTable[4][0] = 0;  // lost its only link
  tables.ValueTable[4][12] = 3.5f;  // the value of a removed link stays
  tables.LinkTable[7][0] = 1;
  tables.LinkTable[7][1] = 1;
  tables.LinkTable[7][49] = 9;
  tables.ValueTable[7][1] = -1.234e-5f;
  tables.ValueTable[7][9] = 1.234568e7f;
  tables.LinkTable[9][0] = END_MARK;  // shut down: the targets stay
  tables.LinkTable[9][3] = 50;
  tables.LinkTable[9][4] = 1;
  tables.ValueTable[9][50] = 0.3333333f;
  tables.ValueTable[9][1] = -32768.0f;
  tables.LinkTable[50][0] = 1;
  tables.LinkTable[50][1] = 4;
  tables.ValueTable[50][4] = 0.0001234f;
  return Network::FromTables(tables);
}

// Every node in use and linked to every other, each value with all seven digits and an exponent:
// the network whose file is about as long as a network file gets.
inline Network FullNetwork() {
  NetworkTables tables;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    Describe(tables, n, "Node " + std::to_string(n) + std::string(70, '='));
    tables.LinkTable[n][0] = 1;
    int slot = 0;
    for (int t = 1; t <= NODE_LIMIT; ++t) {
      if (t == n) continue;
      tables.LinkTable[n][++slot] = static_cast<std::int16_t>(t);
      tables.ValueTable[n][t] = -1.234567e-20f * static_cast<float>(n * NODE_LIMIT + t);
    }
  }
  return Network::FromTables(tables);
}

// The lines of a file split at CR LF; the last element is what follows the last line end.
inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  lines.push_back(bytes.substr(start));
  return lines;
}

// The file with line `number` (1-based, a line ended by CR LF) replaced by text.
inline std::string WithLine(const std::string& file, int number, const std::string& text) {
  std::vector<std::string> lines = SplitLines(file);
  if (number < 1 || static_cast<std::size_t>(number) >= lines.size())
    throw std::out_of_range("WithLine: no line " + std::to_string(number) + " in a file of " +
                            std::to_string(lines.size() - 1) + " lines");
  lines[static_cast<std::size_t>(number - 1)] = text;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "\r\n" : "") + lines[i];
  return joined;
}

// The file up to the end of line `number` (0 for nothing), with its line end.
inline std::string UpToLine(const std::string& file, int number) {
  std::size_t end = 0;
  for (int line = 0; line < number; ++line) {
    const std::size_t found = file.find("\r\n", end);
    if (found == std::string::npos)
      throw std::out_of_range("UpToLine: no line " + std::to_string(number) + " in a file of " +
                              std::to_string(line) + " lines");
    end = found + 2;
  }
  return file.substr(0, end);
}

// The file with the numbers of lines 51 to 570 laid out anew, `per_line` items a line (all on one
// line for 0), each line ended by CR LF, and nothing after them.
inline std::string Reflowed(const std::string& file, std::size_t per_line) {
  const std::vector<std::string> lines = SplitLines(file);
  if (lines.size() < 571) throw std::out_of_range("Reflowed: a file of fewer than 570 lines");
  std::string out;
  for (std::size_t i = 0; i < 50; ++i) out += lines[i] + "\r\n";
  std::size_t count = 0;
  for (std::size_t i = 50; i < 570; ++i)
    for (std::size_t start = 0;;) {
      const std::size_t comma = lines[i].find(',', start);
      if (count > 0) out += per_line != 0 && count % per_line == 0 ? "\r\n" : ",";
      out += lines[i].substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      ++count;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  return out + "\r\n";
}

}  // namespace korvale::testing
