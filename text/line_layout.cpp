#include "text/line_layout.h"

namespace korvale {

std::optional<int> NextZone(int used, int width) {
  const int next_start = (used / ZONE_WIDTH + 1) * ZONE_WIDTH + 1;
  const int last_whole_start = (width - ZONE_WIDTH) / ZONE_WIDTH * ZONE_WIDTH + 1;
  if (next_start > last_whole_start) return std::nullopt;
  return next_start - 1;
}

bool StartsNewLine(std::size_t length, int used, int width) {
  return used > 0 && static_cast<int>(length) > width - used;
}

int BlankCount(int count, int width) { return ((count % width) + width) % width; }

}  // namespace korvale
