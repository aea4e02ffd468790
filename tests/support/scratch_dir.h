// A folder of one test's own under the temp directory, removed with all it holds when the object
// goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvale::testing {

class ScratchDir {
 public:
  // The folder's name starts with prefix, so that one left behind by a crash names its test.
  explicit ScratchDir(std::string_view prefix = "korvale-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temp dir for " + pattern);
    dir_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return dir_ / relative; }

 private:
  std::filesystem::path dir_;
};

}  // namespace korvale::testing
