#include "text/version_text.h"

#include "korvale_version.h"

namespace korvale {

std::string VersionText(std::string_view program) {
  std::string text(program);
  text.append(" (KORVALE) ").append(KORVALE_VERSION).append("\n");
  text.append("Copyright (C) 2026 The KORVALE authors.\n");
  text.append("MIT licence: free to use, copy, change and pass on; there is no warranty.\n");
  return text;
}

}  // namespace korvale
