#include "tool/input_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "storage/disk_file.h"

namespace korvale {

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string ReadAtMost(int fd, std::size_t most, const std::string& name, std::optional<char> end) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < most) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, most - bytes.size()));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw InputTextError(name + ": " + std::strerror(errno));
    }
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    const std::size_t mark = end ? chunk.find(*end) : std::string_view::npos;
    bytes.append(chunk.substr(0, mark == std::string_view::npos ? chunk.size() : mark + 1));
    if (mark != std::string_view::npos) break;
  }
  return bytes;
}

std::string ReadInputText(const std::string& path) {
  const bool standard_input = path == "-";
  const Descriptor opened(standard_input ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!standard_input && !opened.valid()) throw InputTextError(InputName(path) + ": " + std::strerror(errno));
  const std::string bytes = ReadAtMost(standard_input ? STDIN_FILENO : opened.get(), INPUT_LIMIT + 1, InputName(path));
  if (bytes.size() > INPUT_LIMIT)
    throw InputTextError(InputName(path) + ": larger than 16 MiB, more than any network needs");
  return bytes;
}

}  // namespace korvale
