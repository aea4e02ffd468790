#include "text/near_names.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace korvale {
namespace {

TEST(NearNames, FindsTheNamesAFewEditsAwayAndNoFarOnes) {
  constexpr std::string_view COMMANDS[] = {"paths", "export", "import", "dot", "check", "help"};
  constexpr std::string_view OPTIONS[] = {"limit", "count", "format", "strongest", "weakest", "help"};
  const struct {
    std::string_view given;
    bool options;
    std::vector<std::string_view> near;
  } cases[] = {
      {"pahts", false, {"paths"}},   // two letters swapped
      {"path", false, {"paths"}},    // one dropped
      {"chekc", false, {"check"}},
      {"dto", false, {"dot"}},
      {"do", false, {"dot"}},
      {"d", false, {}},              // one letter of three: too little of the name
      {"route", false, {}},
      {"imprt", false, {"import"}},
      {"fast", true, {}},            // «format» is three edits away
      {"fromat", true, {"format"}},
      {"cont", true, {"count"}},
      {"weakst", true, {"weakest"}},
      {"hepl", true, {"help"}},
      {"he", true, {}},              // half of «help» changed
      {"limit", true, {}},           // the name itself is no mistyping
  };
  for (const auto& c : cases) EXPECT_EQ(NearNames(c.given, c.options ? OPTIONS : COMMANDS), c.near) << c.given;
}

TEST(NearNames, TheNearestWinAndComeInTheirOrder) {
  constexpr std::string_view FORMS[] = {"text", "tsv", "csv", "json"};
  EXPECT_EQ(NearNames("xsv", FORMS), (std::vector<std::string_view>{"tsv", "csv"}));
  EXPECT_EQ(NearNames("tsx", FORMS), (std::vector<std::string_view>{"tsv"}));  // csv is two edits away
}

}  // namespace
}  // namespace korvale
