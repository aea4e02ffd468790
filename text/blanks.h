// The blanks that the readers of numbers and fields pass over around them: spaces and tabs.
#pragma once

#include <string_view>

namespace korvale {

constexpr bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The text without the blanks at its start and its end.
constexpr std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace korvale
