#include "tool/block_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvale {

OutputFailure::OutputFailure(int error)
    : Failure(std::string("cannot write the output: ") + std::strerror(error)) {}

BlockOutput::BlockOutput(int fd, const volatile std::sig_atomic_t* give_up)
    : fd_(fd), give_up_(give_up), buffer_(new char[BLOCK]) {}

void BlockOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = bytes.size() < BLOCK ? bytes.size() : BLOCK;
    char* room = Room(part);
    std::memcpy(room, bytes.data(), part);
    Advance(room + part);
    bytes.remove_prefix(part);
  }
}

void BlockOutput::Drain() {
  std::size_t done = 0;
  while (done < used_) {
    const ssize_t wrote = ::write(fd_, buffer_.get() + done, used_ - done);
    if (wrote < 0 && errno != EINTR) {
      used_ = 0;
      throw OutputFailure(errno);
    }
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
    // A signal cuts a blocked write short (EINTR, or fewer bytes than asked): when told to give up,
    // the output ends there rather than wait on a reader that may never come.
    if (done < used_ && give_up_ != nullptr && *give_up_ != 0) {
      used_ = 0;
      throw OutputInterrupted();
    }
  }
  used_ = 0;
}

}  // namespace korvale
