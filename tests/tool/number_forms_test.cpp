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

std::string Shortest(float value) {
  char text[NUMBER_ROOM];
  return std::string(text, WriteShortestSingle(text, value));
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
