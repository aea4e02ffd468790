#include "text/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace korvale {
namespace {

float Saturate(float value) {
  if (std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return value + 0.0f;  // + 0 turns -0 into 0
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

int DigitValue(char ch) {
  if (IsDigit(ch)) return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return 99;
}

char Upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// &H hexadecimal, &O or & octal digits at the start of text, which starts with "&".
ScannedNumber ScanWholeInBase(std::string_view text) {
  std::size_t i = 1;
  int base = 8;
  if (i < text.size() && Upper(text[i]) == 'H') {
    base = 16;
    ++i;
  } else if (i < text.size() && Upper(text[i]) == 'O') {
    ++i;
  }
  const std::size_t first_digit = i;
  double value = 0;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) value = value * base + DigitValue(text[i]);
  if (i == first_digit) return {};
  return {i, value, value > FLT_MAX ? std::numeric_limits<float>::infinity() : static_cast<float>(value)};
}

// The value of an exponent's digits, held at a bound far beyond any single or double.
long ExponentValue(std::string_view digits) {
  long value = 0;
  for (char ch : digits) value = value < 1'000'000 ? value * 10 + (ch - '0') : value;
  return value;
}

// Whether a decimal number that std::from_chars finds out of range is too large (rather than too
// small): the power of ten of its first significant digit decides.
bool TooLarge(std::string_view mantissa, long exponent) {
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  if (first == std::string_view::npos) return false;
  const long power = first < point ? static_cast<long>(point - first) - 1 : -static_cast<long>(first - point);
  return power + exponent > 0;
}

// The nearest Number to the decimal number in [first, last) (std::from_chars' form: an optional
// "-", digits with at most one point, an optional E exponent); infinite beyond its range, 0 below.
template <typename Number>
Number DecimalValue(const char* first, const char* last, bool negative, std::string_view mantissa, long exponent) {
  Number value{};
  if (std::from_chars(first, last, value, std::chars_format::general).ec == std::errc::result_out_of_range) {
    value = TooLarge(mantissa, exponent) ? std::numeric_limits<Number>::infinity() : Number{0};
    if (negative) value = -value;
  }
  return value;
}

}  // namespace

ScannedNumber ScanNumber(std::string_view text) {
  if (text.empty()) return {};
  if (text[0] == '&') return ScanWholeInBase(text);

  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') ++i;
  const std::size_t mantissa_start = i;
  bool point = false;
  bool any_digit = false;
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') point = true; else any_digit = true;
  }
  if (!any_digit) return {};
  const std::string_view mantissa = text.substr(mantissa_start, i - mantissa_start);

  // The exponent belongs to the number only when digits follow its letter and sign.
  const std::size_t letter = i;
  long exponent = 0;
  if (i < text.size() && (Upper(text[i]) == 'E' || Upper(text[i]) == 'D')) {
    std::size_t j = i + 1;
    const bool exponent_negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits_start = j;
    while (j < text.size() && IsDigit(text[j])) ++j;
    if (j > digits_start) {
      exponent = ExponentValue(text.substr(digits_start, j - digits_start));
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }

  ScannedNumber number;
  number.length = i;
  if (!point && i == letter && mantissa.size() <= 9) {
    // A whole number that fits an int: exact in a double, and the single nearest to it.
    int whole = 0;
    std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), whole);
    number.exact = negative ? -whole : whole;
    number.single = static_cast<float>(number.exact) + 0.0f;
    return number;
  }
  // std::from_chars takes the number from its "-" or its first digit on, and an E exponent; a D
  // exponent is read from a copy with E in its place.
  const std::size_t from = negative ? 0 : mantissa_start;
  std::string_view form = text.substr(from, i - from);
  std::string copy;
  if (i > letter && Upper(text[letter]) == 'D') {
    copy.assign(form);
    copy[letter - from] = 'E';
    form = copy;
  }
  const char* first = form.data();
  const char* last = form.data() + form.size();
  number.exact = DecimalValue<double>(first, last, negative, mantissa, exponent);
  number.single = DecimalValue<float>(first, last, negative, mantissa, exponent) + 0.0f;
  return number;
}

float NumberFromText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  const ScannedNumber number = ScanNumber(text.substr(i));
  return number.length == 0 ? 0.0f : Saturate(number.single);
}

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
  char scientific[32];
  const char* end = std::to_chars(scientific, scientific + sizeof scientific, static_cast<double>(value),
                                  std::chars_format::scientific, 6).ptr;
  digits[0] = scientific[0];  // scientific: d.dddddde±XX
  std::memcpy(digits + 1, scientific + 2, 6);
  int magnitude = 0;
  for (const char* p = scientific + 10; p < end; ++p) magnitude = magnitude * 10 + (*p - '0');
  exponent = scientific[9] == '-' ? -magnitude : magnitude;
}

char* WriteBare(char* out, float number) { return WriteBareNumberText(out, number); }
char* WriteBare(char* out, int number) { return std::to_chars(out, out + 12, number).ptr; }

constexpr std::size_t BARE_NUMBER_CAPACITY = BARE_NUMBER_ROOM;

template <typename Number>
std::string Bare(Number number) {
  char text[BARE_NUMBER_CAPACITY];
  return std::string(text, WriteBare(text, number));
}

template <typename Number>
std::string Shown(Number number) {
  char text[BARE_NUMBER_CAPACITY + 2];
  char* end = WriteBare(text + 1, number);
  char* begin = text + 1;
  if (*begin != '-') *--begin = ' ';
  *end++ = ' ';
  return std::string(begin, end);
}

}  // namespace

// The value rounded to 7 significant digits, trailing zeros dropped; fixed form when the digits fit
// within 7 places around the point and the last digit lies within 10^-7 to 10^7, else one digit,
// the rest after a point, and «E+XX».
char* WriteBareNumberText(char* out, float number) {
  float value = Saturate(number);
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

std::string BareNumberText(int number) { return Bare(number); }
std::string BareNumberText(float number) { return Bare(number); }
std::string NumberText(int number) { return Shown(number); }
std::string NumberText(float number) { return Shown(number); }

void AppendBareNumberText(std::string& out, int number) {
  if (number == 0) {
    out += '0';
    return;
  }
  char text[BARE_NUMBER_CAPACITY];
  out.append(text, WriteBare(text, number));
}

void AppendBareNumberText(std::string& out, float number) {
  if (number == 0.0f) {
    out += '0';
    return;
  }
  char text[BARE_NUMBER_CAPACITY];
  out.append(text, WriteBare(text, number));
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
