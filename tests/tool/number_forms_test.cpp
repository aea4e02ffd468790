#include "tool/number_forms.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "text/number_text.h"

namespace korvale::testing {
namespace {

std::string Bare(float value) {
  char text[NUMBER_ROOM];
  return std::string(text, WriteBareNumberText(text, value));
}

std::string Shortest(float value) {
  char text[NUMBER_ROOM];
  return std::string(text, WriteShortestSingle(text, value));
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

// Every binade and many random singles give the digits of the console's own number text form.
TEST(BareNumberWriter, AgreesWithTheNumberTextEverywhere) {
  std::mt19937 rng(14);
  std::uniform_int_distribution<std::uint32_t> bits;
  int checked = 0;
  const auto check = [&](float value) {
    if (!std::isfinite(value)) return;
    ASSERT_EQ(Bare(value), BareNumberText(value)) << std::bit_cast<std::uint32_t>(value);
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

TEST(ShortestSingle, ReadsBackAsTheSameSingle) {
  EXPECT_EQ(Shortest(0.5f), "0.5");
  EXPECT_EQ(Shortest(0.1f), "0.1");
  EXPECT_EQ(Shortest(1e7f), "1e+07");
  EXPECT_EQ(Shortest(FLT_MAX), "3.4028235e+38");
  EXPECT_EQ(Shortest(1e-45f), "1e-45");
  std::mt19937 rng(41);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 100000; ++i) {
    const float value = std::bit_cast<float>(bits(rng));
    if (!std::isfinite(value) || value == 0.0f) continue;
    const std::optional<float> back = ParseDecimalSingle(Shortest(value));
    ASSERT_TRUE(back) << Shortest(value);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(value)) << Shortest(value);
  }
}

TEST(DecimalSingle, ReadsDecimalNumbersOnly) {
  const struct {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"0.5", 0.5f}, {".5", 0.5f}, {" -2.25 ", -2.25f}, {"+1", 1.0f}, {"1E+07", 1e7f}, {"5.", 5.0f},
      {"-0", 0.0f}, {"1e-46", 0.0f}, {"1e-45", 1e-45f}, {"3.4028235e38", FLT_MAX},
      {"3.4028236e38", std::numeric_limits<float>::infinity()}, {"-1e400", -std::numeric_limits<float>::infinity()},
      {"", std::nullopt}, {"inf", std::nullopt}, {"-nan", std::nullopt}, {"0x10", std::nullopt},
      {"1,5", std::nullopt}, {"+-1", std::nullopt}, {"1 2", std::nullopt}, {"&H10", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<float> read = ParseDecimalSingle(c.text);
    ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(*read, *c.value) << c.text;
      EXPECT_FALSE(std::signbit(*read) && *read == 0.0f) << c.text;
    }
  }
}

}  // namespace
}  // namespace korvale::testing
