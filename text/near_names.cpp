#include "text/near_names.h"

#include <algorithm>
#include <cstddef>

namespace korvale {
namespace {

// The least number of edits from a to b: letters added, dropped or changed, neighbours swapped
// (the optimal string alignment distance).
std::size_t Edits(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::vector<std::string_view> NearNames(std::string_view given, std::span<const std::string_view> names) {
  constexpr std::size_t MOST_EDITS = 2;
  std::vector<std::string_view> nearest;
  std::size_t least = MOST_EDITS + 1;
  for (const std::string_view name : names) {
    const std::size_t edits = Edits(given, name);
    if (edits == 0 || edits > MOST_EDITS || 2 * edits >= name.size()) continue;
    if (edits < least) {
      least = edits;
      nearest.clear();
    }
    if (edits == least) nearest.push_back(name);
  }
  return nearest;
}

}  // namespace korvale
