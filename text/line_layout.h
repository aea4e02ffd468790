// The rules of a printed line, shared by the screen and the printer: where a print zone starts,
// when an item starts a new line, how many blanks a count of blanks gives. A line is described by
// its width and by how many of its columns are used (a full line, one whose next character goes
// to a new line, uses them all). LineOutput prints items by these rules on a line of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace korvale {

inline constexpr int ZONE_WIDTH = 14;

// What follows a printed item: nothing, blanks to the next print zone, or the end of the line.
enum class Ending { Tight, NextZone, LineEnd };

// The columns used once the line is filled with blanks to the start of its next print zone, or
// nullopt when no whole zone is left after the position: the line ends instead. Zones start at
// columns 1, 15, 29 ...; the last whole one of an 80-column line starts at 57.
std::optional<int> NextZone(int used, int width);

// Whether an item of length characters starts on a new line: it does not fit in the columns left
// and the line is begun (an item longer than a whole line starts where it is at a line's start).
bool StartsNewLine(std::size_t length, int used, int width);

// The blanks that a count of blanks prints: the count modulo the width, a negative count from the
// other side («-1» gives width - 1).
int BlankCount(int count, int width);

// A line printed on by these rules: the screen's print position or the printer's line. A
// realisation gives the columns used and its own ways to put a character and to end the line.
class LineOutput {
 public:
  explicit LineOutput(int width) : width_(width) {}

  // An item: on a new line first when it does not fit in a begun one, then its ending.
  void PrintItem(std::string_view text, Ending ending);
  // The blanks of a count of blanks, from the position on.
  void PrintBlanks(int count);

 protected:
  ~LineOutput() = default;

 private:
  virtual int ColumnsUsed() const = 0;
  // One character at the position; the character that fills the line takes the next one to a
  // new line.
  virtual void PutChar(char ch) = 0;
  virtual void EndLine() = 0;

  int width_;
};

}  // namespace korvale
