// The rules of a printed line, shared by the screen and the printer: where a print zone starts,
// when an item starts a new line, how many blanks a count of blanks gives. A line is described by
// its width and by how many of its columns are used (a full line, one whose next character goes
// to a new line, uses them all).
#pragma once

#include <cstddef>
#include <optional>

namespace korvale {

inline constexpr int ZONE_WIDTH = 14;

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

}  // namespace korvale
