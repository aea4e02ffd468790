// The version text both programs show for --version.
#pragma once

#include <string>
#include <string_view>

namespace korvale {

// «PROGRAM (KORVALE) VERSION», the copyright and the licence, each line ended.
std::string VersionText(std::string_view program);

}  // namespace korvale
