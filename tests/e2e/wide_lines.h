// The lines of a program's text wider than a terminal's columns, for the checks of help texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvale::e2e {

// The lines of text of more than columns characters (UTF-8, one column a character).
inline std::vector<std::string> WideLines(std::string_view text, std::size_t columns = 80) {
  std::vector<std::string> wide;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    std::size_t width = 0;
    for (const char ch : line) width += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    if (width > columns) wide.emplace_back(line);
    at = end + 1;
  }
  return wide;
}

}  // namespace korvale::e2e
