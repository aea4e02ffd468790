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

void LineOutput::PrintItem(std::string_view text, Ending ending) {
  if (StartsNewLine(text.size(), ColumnsUsed(), width_)) EndLine();
  for (char ch : text) PutChar(ch);
  switch (ending) {
    case Ending::Tight: break;
    case Ending::LineEnd: EndLine(); break;
    case Ending::NextZone: {
      const std::optional<int> zone = NextZone(ColumnsUsed(), width_);
      if (!zone) {
        EndLine();
        break;
      }
      while (ColumnsUsed() < *zone) PutChar(' ');
      break;
    }
  }
}

void LineOutput::PrintBlanks(int count) {
  for (int i = BlankCount(count, width_); i > 0; --i) PutChar(' ');
}

}  // namespace korvale
