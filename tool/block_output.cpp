#include "tool/block_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvale {

OutputFailure::OutputFailure(int error)
    : Failure(std::string("cannot write the output: ") + std::strerror(error)) {}

BlockOutput::BlockOutput(int fd, const volatile std::sig_atomic_t* give_up)
    : fd_(fd), give_up_(give_up), buffer_(new char[BLOCK]) {
  // A pipe of the usual 64 KiB holds one block: writer and reader then take turns, each waking the
  // other a block at a time. A larger one lets either run ahead; where it cannot grow, no harm.
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode)) ::fcntl(fd, F_SETPIPE_SZ, PIPE_ROOM);
#endif
}

void BlockOutput::Append(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t part = bytes.size() < BLOCK ? bytes.size() : BLOCK;
    char* room = Room(part);
    std::memcpy(room, bytes.data(), part);
    Advance(room + part);
    bytes.remove_prefix(part);
  }
}

void BlockOutput::Write(std::string_view bytes) {
  Drain();
  Send(bytes.data(), bytes.size());
}

void BlockOutput::Drain() {
  const std::size_t size = used_;
  used_ = 0;
  Send(buffer_.get(), size);
}

void BlockOutput::Send(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd_, bytes + done, size - done);
    if (wrote < 0 && errno != EINTR) throw OutputFailure(errno);
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
    // A signal cuts a blocked write short (EINTR, or fewer bytes than asked): when told to give up,
    // the output ends there rather than wait on a reader that may never come.
    if (done < size && give_up_ != nullptr && *give_up_ != 0) throw OutputInterrupted();
  }
}

}  // namespace korvale
