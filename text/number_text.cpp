#include "text/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvale {
namespace {

float Saturate(double value) {
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value) + 0.0f;  // + 0 turns -0 into 0
}

// Digits and placement of a non-negative finite single rounded to 7 significant digits.
std::string Magnitude(float value) {
  if (value == 0.0f) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", static_cast<double>(value));
  // buffer: d.dddddde[+-]XX
  std::string digits;
  digits += buffer[0];
  digits.append(buffer + 2, 6);
  const int leading_exponent = std::atoi(buffer + 9);  // power of ten of the first digit
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int d = static_cast<int>(digits.size());
  const int e = leading_exponent - (d - 1);  // power of ten of the last digit

  if (e >= -7 && e <= 7 && d + e <= 7) {
    if (e >= 0) return digits + std::string(static_cast<std::size_t>(e), '0');
    const int whole = d + e;  // digits before the point
    // Built by appending: GCC 12 at -O3 takes «"." + string» for overlapping copies (-Wrestrict).
    std::string text;
    if (whole <= 0) {
      text.assign(1, '.').append(static_cast<std::size_t>(-whole), '0');
      return text.append(digits);
    }
    text.assign(digits, 0, static_cast<std::size_t>(whole));
    return text.append(1, '.').append(digits, static_cast<std::size_t>(whole));
  }
  std::string text(1, digits[0]);
  if (d > 1) text.append(1, '.').append(digits, 1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", leading_exponent < 0 ? '-' : '+',
                std::abs(leading_exponent));
  return text + exponent;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int DigitValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 99;
}

char Upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// The screen form of a bare number: a blank in the sign place of a non-negative one, a blank after.
std::string WithSignPlace(const std::string& bare) {
  std::string text;
  if (bare[0] != '-') text.assign(1, ' ');
  return text.append(bare).append(1, ' ');
}

}  // namespace

std::string BareNumberText(int number) { return std::to_string(number); }

std::string BareNumberText(float number) {
  const float value = Saturate(static_cast<double>(number));
  if (value >= 0) return Magnitude(value);
  std::string text(1, '-');
  return text.append(Magnitude(-value));
}

std::string NumberText(int number) { return WithSignPlace(BareNumberText(number)); }

std::string NumberText(float number) { return WithSignPlace(BareNumberText(number)); }

float NumberFromText(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;

  if (i < n && text[i] == '&') {
    ++i;
    int base = 8;
    if (i < n && Upper(text[i]) == 'H') {
      base = 16;
      ++i;
    } else if (i < n && Upper(text[i]) == 'O') {
      ++i;
    }
    double value = 0;
    while (i < n && DigitValue(text[i]) < base) value = value * base + DigitValue(text[i++]);
    return Saturate(value);
  }

  std::string number;
  if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool point = false;
  bool any_digit = false;
  while (i < n && (IsDigit(text[i]) || (text[i] == '.' && !point))) {
    if (text[i] == '.') point = true; else any_digit = true;
    number += text[i++];
  }
  if (!any_digit) return 0.0f;
  if (i < n && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) exponent += text[j++];
      number += exponent;
    }
  }
  const float value = std::strtof(number.c_str(), nullptr);  // HUGE_VALF beyond single range
  return Saturate(static_cast<double>(value));
}

std::string KeepNumericChars(std::string_view text) {
  std::string kept;
  for (char ch : text)
    if (IsDigit(ch) || ch == '.' || ch == '-') kept += ch;
  return kept;
}

std::optional<std::int16_t> RoundToWhole(float value) {
  if (!std::isfinite(value)) return std::nullopt;
  const float whole = std::nearbyint(value);  // the default rounding mode: halves to even
  if (whole < -32768.0f || whole > 32767.0f) return std::nullopt;
  return static_cast<std::int16_t>(whole);
}

}  // namespace korvale
