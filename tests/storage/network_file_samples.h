// Networks the network file tests save and load, and ways to change the text of a file.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "network/network_store.h"

namespace korvale::testing {

// Nodes 1, 2 and 4: 1 links to 2 (slot 1, value .5) and to 4 (slot 3 after a hole, value -.25),
// 2 has no links, 4 links to 1 with the value 1E+07. Node 3 has held nothing since start-up.
inline NetworkStore SmallNetwork() {
  NetworkStore store;
  store.StoreDescription(1, "Start");
  store.StoreDescription(2, "Sum, \"x\" and y");
  store.StoreDescription(4, "");
  store.NodeTable[1] = 1;
  store.NodeTable[2] = 2;
  store.NodeTable[4] = 4;
  store.LinkTable[1][0] = 1;
  store.LinkTable[1][1] = 2;
  store.LinkTable[1][3] = 4;
  store.ValueTable[1][2] = 0.5f;
  store.ValueTable[1][4] = -0.25f;
  store.LinkTable[2][0] = END_MARK;
  store.LinkTable[4][0] = 1;
  store.LinkTable[4][1] = 1;
  store.ValueTable[4][1] = 1e7f;
  return store;
}

// Every kind of cell a network holds: descriptions with NULs, blanks, commas, quotes and code page
// 437 bytes; links in odd slots after holes; statuses 0, 1 and END_MARK; a shut-down node keeping
// its targets; a value left behind by a removed link; negative, fractional and exponent-form values.
inline NetworkStore SampleNetwork() {
  NetworkStore store;
  store.StoreDescription(1, "Input, \"raw\" signal");
  store.StoreDescription(3, std::string("NUL\0inside", 10));
  store.StoreDescription(4, "\xDC\xDF caf\x82 \xB0\xB1\xB2 \xC9\xCD\xBB \xFF");
  store.StoreDescription(7, std::string(80, 'x'));
  store.StoreDescription(9, "   leading blanks, trailing blanks   ");
  store.StoreDescription(50, "Last node");
  store.StoreDescription(12, "deleted node keeps its text");
  for (int n : {1, 3, 4, 7, 9, 50}) store.NodeTable[n] = static_cast<std::int16_t>(n);

  store.LinkTable[1][0] = 1;
  store.LinkTable[1][2] = 3;
  store.LinkTable[1][5] = 7;
  store.LinkTable[1][50] = 50;
  store.ValueTable[1][3] = 0.5f;
  store.ValueTable[1][7] = -2.25f;
  store.ValueTable[1][50] = 1e7f;
  store.LinkTable[3][0] = END_MARK;
  store.LinkTable[4][0] = 0;  // lost its only link
  store.ValueTable[4][12] = 3.5f;  // the value of a removed link stays
  store.LinkTable[7][0] = 1;
  store.LinkTable[7][1] = 1;
  store.LinkTable[7][49] = 9;
  store.ValueTable[7][1] = -1.234e-5f;
  store.ValueTable[7][9] = 1.234568e7f;
  store.LinkTable[9][0] = END_MARK;  // shut down: the targets stay
  store.LinkTable[9][3] = 50;
  store.LinkTable[9][4] = 1;
  store.ValueTable[9][50] = 0.3333333f;
  store.ValueTable[9][1] = -32768.0f;
  store.LinkTable[50][0] = 1;
  store.LinkTable[50][1] = 4;
  store.ValueTable[50][4] = 0.0001234f;
  return store;
}

// Every node in use and linked to every other, each value with all seven digits and an exponent:
// the network whose file is about as long as a network file gets.
inline NetworkStore FullNetwork() {
  NetworkStore store;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    store.NodeTable[n] = static_cast<std::int16_t>(n);
    store.StoreDescription(n, "Node " + std::to_string(n) + std::string(70, '='));
    store.LinkTable[n][0] = 1;
    int slot = 0;
    for (int t = 1; t <= NODE_LIMIT; ++t) {
      if (t == n) continue;
      store.LinkTable[n][++slot] = static_cast<std::int16_t>(t);
      store.ValueTable[n][t] = -1.234567e-20f * static_cast<float>(n * NODE_LIMIT + t);
    }
  }
  return store;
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
