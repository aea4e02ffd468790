#include "tool/input_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvale {

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::string ReadInputText(const std::string& path) {
  const bool standard_input = path == "-";
  const int fd = standard_input ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputTextError(InputName(path) + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > INPUT_LIMIT) {
      error = -1;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (!standard_input) ::close(fd);
  if (error == -1)
    throw InputTextError(InputName(path) + ": larger than 16 MiB, more than any network needs");
  if (error != 0) throw InputTextError(InputName(path) + ": " + std::strerror(error));
  return bytes;
}

}  // namespace korvale
