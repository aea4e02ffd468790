#include "text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace korvale {
namespace {

TEST(NumberText, IntegersHaveSignPlaceAndTrailingBlank) {
  const struct { std::int16_t value; const char* text; } cases[] = {
      {3, " 3 "}, {-3, "-3 "}, {0, " 0 "}, {22222, " 22222 "}, {-32768, "-32768 "}, {32767, " 32767 "},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, SinglesInFixedAndExponentForm) {
  const struct { float value; const char* text; } cases[] = {
      {1.0f / 3.0f, " .3333333 "},
      {22222.0f, " 22222 "},
      {-1.5f, "-1.5 "},
      {0.5f, " .5 "},
      {2.25f, " 2.25 "},
      {-0.25f, "-.25 "},
      {0.1f, " .1 "},
      {0.1f + 0.2f, " .3 "},
      {123.456f, " 123.456 "},
      {12345.67f, " 12345.67 "},
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},
      {1000000.0f, " 1000000 "},          // d + e = 7: still fixed
      {10000000.0f, " 1E+07 "},           // d + e = 8: exponent form
      {12345678.0f, " 1.234568E+07 "},
      {1.9999999f, " 2 "},                // rounding to 7 digits carries into the first digit
      {0.0001234f, " .0001234 "},         // e = -7
      {0.00001234f, " 1.234E-05 "},       // e = -8
      {1e-7f, " .0000001 "},
      {1.2e-7f, " 1.2E-07 "},
      {-3e-20f, "-3E-20 "},
      {FLT_MAX, " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, NeverShowsInfinityOrNaN) {
  EXPECT_EQ(NumberText(std::numeric_limits<float>::infinity()), " 3.402823E+38 ");
  EXPECT_EQ(NumberText(-std::numeric_limits<float>::infinity()), "-3.402823E+38 ");
  EXPECT_EQ(NumberText(std::numeric_limits<float>::quiet_NaN()), " 0 ");
}

TEST(NumberText, BareFormDropsTheBlanks) {
  EXPECT_EQ(BareNumberText(0.5f), ".5");
  EXPECT_EQ(BareNumberText(-0.25f), "-.25");
  EXPECT_EQ(BareNumberText(1e7f), "1E+07");
  EXPECT_EQ(BareNumberText(0.0f), "0");
  EXPECT_EQ(BareNumberText(std::int16_t{22222}), "22222");
  EXPECT_EQ(BareNumberText(std::int16_t{-7}), "-7");
}

std::string Bare(float value) {
  char text[BARE_NUMBER_ROOM];
  return std::string(text, WriteBareNumberText(text, value));
}

// The bare form laid out from the digits of printf's %.6e, a conversion of the library's own.
std::string Reference(float value) {
  if (value == 0.0f) return "0";
  char scientific[32];
  std::snprintf(scientific, sizeof scientific, "%.6e", static_cast<double>(std::fabs(value)));
  std::string digits = std::string(1, scientific[0]) + std::string(scientific + 2, 6);
  const int leading = std::atoi(scientific + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int d = static_cast<int>(digits.size());
  const int e = leading - (d - 1);
  std::string text = value < 0 ? "-" : "";
  if (e >= -7 && e <= 7 && d + e <= 7) {
    if (e >= 0) return text + digits + std::string(static_cast<std::size_t>(e), '0');
    const int whole = d + e;
    if (whole <= 0) return text + "." + std::string(static_cast<std::size_t>(-whole), '0') + digits;
    return text + digits.substr(0, static_cast<std::size_t>(whole)) + "." + digits.substr(static_cast<std::size_t>(whole));
  }
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", leading < 0 ? '-' : '+', std::abs(leading));
  return text + digits.substr(0, 1) + (d > 1 ? "." + digits.substr(1) : "") + exponent;
}

TEST(BareNumberWriter, WritesTheFileFormOfTheNumberText) {
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0"}, {-0.0f, "0"}, {0.5f, ".5"}, {-0.25f, "-.25"}, {1.5f, "1.5"}, {22222.0f, "22222"},
      {1e7f, "1E+07"}, {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {0.0001234f, ".0001234"},
      {1.234e-5f, "1.234E-05"}, {FLT_MAX, "3.402823E+38"}, {-FLT_MAX, "-3.402823E+38"},
      {std::numeric_limits<float>::infinity(), "3.402823E+38"}, {std::numeric_limits<float>::quiet_NaN(), "0"},
      {1e-45f, "1.401298E-45"}, {0.1f, ".1"}, {999999.94f, "999999.9"}, {9999999.0f, "9999999"},
      // Exact halves at the seventh digit go to the even neighbour.
      {1048576.5f, "1048576"}, {1048577.5f, "1048578"},
  };
  for (const auto& c : cases) EXPECT_EQ(Bare(c.value), c.text) << c.value;
}

// Every binade, many random singles and the singles around each power of ten are written as the
// library's exactly rounded seven digits (printf's %.6e) laid out by the rule.
TEST(BareNumberWriter, GivesTheLibrarysSevenDigitsEverywhere) {
  std::mt19937 rng(14);
  std::uniform_int_distribution<std::uint32_t> bits;
  int checked = 0;
  const auto check = [&](float value) {
    if (!std::isfinite(value)) return;
    ASSERT_EQ(Bare(value), Reference(value)) << std::bit_cast<std::uint32_t>(value);
    ++checked;
  };
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent)
    for (const std::uint32_t mantissa : {0u, 1u, 0x7FFFFFu, 0x400000u, 0x3FFFFFu})
      check(std::bit_cast<float>(exponent << 23 | mantissa));
  for (int i = 0; i < 300000; ++i) check(std::bit_cast<float>(bits(rng)));
  // Near powers of ten, where the seventh digit carries into an eighth.
  for (int p = -45; p <= 38; ++p) {
    float value = static_cast<float>(std::pow(10.0, p));
    for (int step = 0; step < 40; ++step) value = std::nextafter(value, 0.0f);
    for (int step = 0; step < 80; ++step, value = std::nextafter(value, FLT_MAX)) check(value);
  }
  EXPECT_GT(checked, 300000);
}

TEST(NumberFromText, ReadsTheNumberGrammar) {
  const struct { const char* text; float value; } cases[] = {
      {"12", 12.0f},       {" 7 apples", 7.0f}, {"3.2.1", 3.2f},     {"1e2", 100.0f},
      {"-.5", -0.5f},      {"abc", 0.0f},       {"", 0.0f},          {"\t\n 5", 5.0f},
      {"+5", 5.0f},        {"1D3", 1000.0f},    {"1d-1", 0.1f},      {"1E+2", 100.0f},
      {"1e", 1.0f},        {"1e+", 1.0f},       {"1ex", 1.0f},       {"5.", 5.0f},
      {".", 0.0f},         {"-", 0.0f},         {"--5", 0.0f},       {"1 2", 1.0f},
      {"&H1F", 31.0f},     {"&hff", 255.0f},    {"&O17", 15.0f},     {"&o17", 15.0f},
      {"&17", 15.0f},      {"&18", 1.0f},       {"&", 0.0f},         {"&H", 0.0f},
      {"&HG", 0.0f},       {"2.6", 2.6f},       {"1e-99", 0.0f},     {"0.00001234", 0.00001234f},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberFromText(c.text), c.value) << '"' << c.text << '"';
}

// Whole numbers of nine digits and more, past the range of an int, as a user types them.
TEST(NumberFromText, LongWholeNumbersReadAsTheNearestSingle) {
  const struct { const char* text; float value; const char* shown; } cases[] = {
      {"999999999", 1e9f, " 1E+09 "},
      {"2147483648", 2147483648.0f, " 2.147484E+09 "},
      {"9999999999", 1e10f, " 1E+10 "},
      {"-9999999999", -1e10f, "-1E+10 "},
      {"12345678901", 12345678901.0f, " 1.234568E+10 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.value) << c.text;
    EXPECT_EQ(NumberText(NumberFromText(c.text)), c.shown) << c.text;
    EXPECT_EQ(NumberFromText(KeepNumericChars(c.text)), c.value) << c.text;
  }
}

TEST(NumberFromText, MagnitudesBeyondSingleReadAsTheLargestSingle) {
  EXPECT_EQ(NumberFromText("1e99"), FLT_MAX);
  EXPECT_EQ(NumberFromText("-1e99"), -FLT_MAX);
  EXPECT_EQ(NumberFromText(std::string(60, '9')), FLT_MAX);
  EXPECT_EQ(NumberFromText("1e99999999999999999999"), FLT_MAX);
  EXPECT_EQ(NumberFromText("&H" + std::string(40, 'F')), FLT_MAX);
  EXPECT_FALSE(std::signbit(NumberFromText("-0")));
  EXPECT_FALSE(std::signbit(NumberFromText("-1e-99")));
}

TEST(ScanNumber, FindsTheNumberATextStartsWith) {
  const double INFINITE = std::numeric_limits<double>::infinity();
  const struct { const char* text; std::size_t length; double exact; } cases[] = {
      {"12", 2, 12},           {"-2.5e-1x", 7, -0.25},     {"1.5D2,", 5, 150},
      {"1e", 1, 1},            {"1e+x", 1, 1},             {"&H1Fz", 4, 31},
      {"&o777", 5, 511},       {"3.2.1", 3, 3.2},          {"999999999", 9, 999999999},
      {"9999999999", 10, 9999999999.0},                    {"-2147483649", 11, -2147483649.0},
      {"123456789012", 12, 123456789012.0},                {"1E400", 5, INFINITE},
      {"-1e99999999999999999999", 23, -INFINITE},          {"1e-400", 6, 0},
      {" 5", 0, 0},            {"", 0, 0},                 {"+", 0, 0},
      {"&", 0, 0},             {"&Hx", 0, 0},              {"e5", 0, 0},
  };
  for (const auto& c : cases) {
    const ScannedNumber number = ScanNumber(c.text);
    EXPECT_EQ(number.length, c.length) << '"' << c.text << '"';
    EXPECT_EQ(number.exact, c.exact) << '"' << c.text << '"';
  }
  // The single is the one nearest to the text, not to the double.
  EXPECT_EQ(ScanNumber("1.00000005960464477539062500001").single, 1.00000012f);
  EXPECT_EQ(ScanNumber("1e39").single, std::numeric_limits<float>::infinity());
  EXPECT_EQ(ScanNumber("&H" + std::string(40, 'F')).single, std::numeric_limits<float>::infinity());
  EXPECT_FALSE(std::signbit(ScanNumber("-0.0").single));
}

TEST(KeepNumericChars, KeepsDigitsPointAndMinus) {
  const struct { const char* text; const char* kept; float value; } cases[] = {
      {"1,000", "1000", 1000.0f}, {"1e3", "13", 13.0f},    {"+5", "5", 5.0f},
      {"12 kg", "12", 12.0f},     {"5-3", "5-3", 5.0f},    {"-.5", "-.5", -0.5f},
      {"", "", 0.0f},             {"abc", "", 0.0f},       {"1,5", "15", 15.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepNumericChars(c.text), c.kept) << c.text;
    EXPECT_EQ(NumberFromText(KeepNumericChars(c.text)), c.value) << c.text;
  }
}

TEST(RoundToWhole, HalvesGoToTheEvenNeighbour) {
  const struct { float value; int whole; } cases[] = {
      {0.5f, 0},   {1.5f, 2},   {2.5f, 2},     {3.5f, 4},           {-2.5f, -2},
      {2.6f, 3},   {3.4f, 3},   {0.6f, 1},     {-0.4f, 0},          {32767.4f, 32767},
      {-32768.5f, -32768},      {50.4f, 50},   {-32768.0f, -32768},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(RoundToWhole(c.value).has_value()) << c.value;
    EXPECT_EQ(*RoundToWhole(c.value), c.whole) << c.value;
  }
}

TEST(RoundToWhole, BeyondSixteenBitsIsOutOfRangeNeverWrapped) {
  for (float value : {32767.5f, 40000.0f, -32769.0f, 1e10f, FLT_MAX, -FLT_MAX,
                      std::numeric_limits<float>::infinity()})
    EXPECT_FALSE(RoundToWhole(value).has_value()) << value;
}

}  // namespace
}  // namespace korvale
