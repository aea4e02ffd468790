#include "text/line_layout.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvale {
namespace {

TEST(LineLayout, ZonesStartEveryFourteenColumnsUpToTheLastWholeOne) {
  const struct { int used; std::optional<int> zone; } cases[] = {
      {0, 14}, {1, 14}, {13, 14}, {14, 28}, {42, 56}, {55, 56},
      {56, std::nullopt}, {70, std::nullopt}, {79, std::nullopt}, {80, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NextZone(c.used, 80), c.zone) << "used " << c.used;
}

TEST(LineLayout, AnItemThatDoesNotFitStartsANewLineUnlessTheLineIsEmpty) {
  const struct { std::size_t length; int used; bool new_line; } cases[] = {
      {5, 0, false}, {81, 0, false}, {200, 0, false}, {5, 75, false}, {6, 75, true},
      {1, 80, true}, {0, 80, false}, {80, 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StartsNewLine(c.length, c.used, 80), c.new_line) << c.length << " after " << c.used;
}

TEST(LineLayout, BlankCountsWrapAroundTheWidth) {
  const struct { int count; int blanks; } cases[] = {{0, 0}, {3, 3}, {79, 79}, {80, 0}, {161, 1}, {-1, 79}, {-80, 0}};
  for (const auto& c : cases) EXPECT_EQ(BlankCount(c.count, 80), c.blanks) << c.count;
}

}  // namespace
}  // namespace korvale
