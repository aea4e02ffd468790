// Output to a file descriptor in large blocks, every write checked.
//
// Bytes gather in a buffer and go out a block at a time (or straight from a caller's buffer, see
// Write); a pipe written to is asked to hold many blocks. The first write that fails ends the
// output: OutputFailure is thrown and nothing more is written, so a full disk or a closed pipe (with
// SIGPIPE ignored) stops a long listing at once. A write interrupted by a signal goes on, unless the
// give-up flag given is set: then the bytes not yet written are dropped and OutputInterrupted is
// thrown.
#pragma once

#include <csignal>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "text/failures.h"

namespace korvale {

// what() is «cannot write the output: No space left on device».
class OutputFailure : public Failure {
 public:
  explicit OutputFailure(int error);
};

class OutputInterrupted : public Failure {
 public:
  OutputInterrupted() : Failure("interrupted") {}
};

class BlockOutput {
 public:
  static constexpr std::size_t BLOCK = std::size_t{1} << 16;
  // What a pipe to write to is asked to hold.
  static constexpr int PIPE_ROOM = 1 << 20;

  explicit BlockOutput(int fd, const volatile std::sig_atomic_t* give_up = nullptr);
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;

  // Room for at least `size` bytes (at most BLOCK) at the end of the buffer; Advance then keeps
  // the bytes written there, up to `end`.
  char* Room(std::size_t size) {
    if (BLOCK - used_ < size) Drain();
    return buffer_.get() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  void Append(std::string_view bytes);

  // Writes out everything gathered, then bytes, straight from where they stand.
  void Write(std::string_view bytes);

  // Writes out everything gathered. Unwritten bytes are dropped when the object ends, so a caller
  // that wants them out calls Flush and sees its failure.
  void Flush() { Drain(); }

 private:
  void Drain();
  void Send(const char* bytes, std::size_t size);

  int fd_;
  const volatile std::sig_atomic_t* give_up_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace korvale
