// The names a mistyped command or option was most likely meant to be, for a "did you mean".
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace korvale {

// The names nearest to given, in their order, where any is near enough to be what was meant:
// within two edits (a letter added, dropped or changed, or two neighbours swapped) and fewer
// edits than half the name's letters, so that «dto» finds «dot» and «fast» finds no «format».
// Empty when none is.
std::vector<std::string_view> NearNames(std::string_view given, std::span<const std::string_view> names);

}  // namespace korvale
