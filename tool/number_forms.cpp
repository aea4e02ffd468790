#include "tool/number_forms.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <string>
#include <system_error>

#include "text/blanks.h"

namespace korvale {

char* WriteShortestSingle(char* out, float value) {
  return std::to_chars(out, out + NUMBER_ROOM, value).ptr;
}

std::optional<float> ParseDecimalSingle(std::string_view text) {
  text = Trimmed(text);
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // A digit or a point after the sign: from_chars alone would also take «inf» and «nan».
  const std::size_t start = !plus && !text.empty() && text.front() == '-' ? 1 : 0;
  if (start >= text.size() || !(text[start] == '.' || (text[start] >= '0' && text[start] <= '9')))
    return std::nullopt;
  const char* const first = text.data();
  const char* const last = first + text.size();
  float value = 0;
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (end != last || error == std::errc::invalid_argument) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    // strtof gives what from_chars leaves out: an infinity past the largest single, the nearest
    // single (0 at the least) below the smallest.
    static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    value = ::strtof_l(copy.c_str(), nullptr, c_locale);
  }
  return value + 0.0f;  // + 0 turns -0 into 0
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
  text = Trimmed(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  long long value = 0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace korvale
