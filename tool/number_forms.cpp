#include "tool/number_forms.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "text/blanks.h"

namespace korvale {
namespace {

char* Repeat(char* out, char ch, int count) {
  for (int i = 0; i < count; ++i) *out++ = ch;
  return out;
}

__extension__ typedef unsigned __int128 Wide;  // GCC and clang

constexpr std::array<Wide, 33> POWERS_OF_TEN = [] {
  std::array<Wide, 33> powers{};
  Wide power = 1;
  for (Wide& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// Within these powers of ten of a single's leading digit, RoundedDigits reckons in 128 bits.
constexpr int LEAST_EXACT_EXPONENT = -22;
constexpr int GREATEST_EXACT_EXPONENT = 38;

// m · 2^q divided by 10^(e - 6) and rounded to a whole number, halves to even: the 7 significant
// digits of m · 2^q when 10^e is its leading digit's power. For e within the exact exponents and a
// single's m and q, every quantity fits in 128 bits (see WriteBareNumberText).
std::uint64_t RoundedDigits(std::uint32_t m, int q, int e) {
  const int k = e - 6;
  Wide numerator = m;
  Wide denominator = 1;
  if (q >= 0) numerator <<= q; else denominator <<= -q;
  if (k >= 0) denominator *= POWERS_OF_TEN[static_cast<std::size_t>(k)];
  else numerator *= POWERS_OF_TEN[static_cast<std::size_t>(-k)];
  const Wide quotient = numerator / denominator;
  const Wide remainder = numerator % denominator;
  const Wide rest = denominator - remainder;
  const bool up = remainder > rest || (remainder == rest && (quotient & 1) != 0);
  return static_cast<std::uint64_t>(quotient + (up ? 1 : 0));
}

// The 7 significant digits of a positive finite single and the power of ten of the first:
// d.dddddd · 10^exponent, correctly rounded from the single's exact value, halves to even.
void SevenDigits(float value, char (&digits)[7], int& exponent) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>(bits >> 23);
  const std::uint32_t m = biased == 0 ? (bits & 0x7FFFFF) : ((bits & 0x7FFFFF) | 0x800000);
  const int q = (biased == 0 ? 1 : biased) - 150;  // value = m · 2^q
  const int e2 = q + std::bit_width(m) - 1;         // 2^e2 <= value < 2^(e2 + 1)
  int e = (e2 * 78913) >> 18;                       // floor(e2 · log10 2): the power of ten, or one less
  if (e >= LEAST_EXACT_EXPONENT && e < GREATEST_EXACT_EXPONENT) {
    std::uint64_t n = RoundedDigits(m, q, e);
    if (n > 10'000'000) n = RoundedDigits(m, q, ++e);
    if (n == 10'000'000) {  // rounded up to the next power of ten
      n = 1'000'000;
      ++e;
    }
    for (int i = 6; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    exponent = e;
    return;
  }
  // Far from 1 the quantities outgrow 128 bits; the library's exact conversion serves.
  char scientific[NUMBER_ROOM];
  const char* end = std::to_chars(scientific, scientific + NUMBER_ROOM, static_cast<double>(value),
                                  std::chars_format::scientific, 6).ptr;
  digits[0] = scientific[0];  // scientific: d.dddddde±XX
  std::memcpy(digits + 1, scientific + 2, 6);
  int magnitude = 0;
  for (const char* p = scientific + 10; p < end; ++p) magnitude = magnitude * 10 + (*p - '0');
  exponent = scientific[9] == '-' ? -magnitude : magnitude;
}

}  // namespace

char* WriteShortestSingle(char* out, float value) {
  return std::to_chars(out, out + NUMBER_ROOM, value).ptr;
}

// The layout of BareNumberText: the value rounded to 7 significant digits, trailing zeros dropped;
// fixed form when the digits fit within 7 places around the point and the last digit lies within
// 10^-7 to 10^7, else one digit, the rest after a point, and «E+XX».
char* WriteBareNumberText(char* out, float number) {
  float value = number;
  if (std::isnan(value)) value = 0.0f;
  if (value > FLT_MAX) value = FLT_MAX;
  if (value < -FLT_MAX) value = -FLT_MAX;
  if (value == 0.0f) {
    *out++ = '0';
    return out;
  }
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  char digits[7];
  int leading_exponent = 0;
  SevenDigits(value, digits, leading_exponent);
  int d = 7;
  while (d > 1 && digits[d - 1] == '0') --d;
  const int e = leading_exponent - (d - 1);  // power of ten of the last digit

  if (e >= -7 && e <= 7 && d + e <= 7) {
    if (e >= 0) {
      std::memcpy(out, digits, static_cast<std::size_t>(d));
      return Repeat(out + d, '0', e);
    }
    const int whole = d + e;  // digits before the point
    if (whole <= 0) {
      *out++ = '.';
      out = Repeat(out, '0', -whole);
      std::memcpy(out, digits, static_cast<std::size_t>(d));
      return out + d;
    }
    std::memcpy(out, digits, static_cast<std::size_t>(whole));
    out += whole;
    *out++ = '.';
    std::memcpy(out, digits + whole, static_cast<std::size_t>(d - whole));
    return out + (d - whole);
  }
  *out++ = digits[0];
  if (d > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(d - 1));
    out += d - 1;
  }
  *out++ = 'E';
  *out++ = leading_exponent < 0 ? '-' : '+';
  const int magnitude = leading_exponent < 0 ? -leading_exponent : leading_exponent;
  if (magnitude < 10) *out++ = '0';
  return std::to_chars(out, out + 4, magnitude).ptr;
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
