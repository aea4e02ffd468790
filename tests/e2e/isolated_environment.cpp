#include "e2e/isolated_environment.h"

#include <cstdlib>

namespace korvale::e2e {

std::vector<std::string> IsolatedEnvironment(const EnvironmentEntries& entries) {
  EnvironmentEntries chosen{{"LANG", "C.UTF-8"}};
  for (const char* name : {"PATH", "TMPDIR", "TZ", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name)) chosen.emplace_back(name, value);
  for (const auto& entry : entries) {
    std::erase_if(chosen, [&](const auto& earlier) { return earlier.first == entry.first; });
    chosen.push_back(entry);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : chosen) environment.push_back(name + "=" + value);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace korvale::e2e
