// A line on standard error that shows a long listing is running, and Ctrl-C that ends it with the
// count so far.
//
// All of it only when standard error is a terminal; otherwise no handler and no timer is set and
// nothing is ever written. From one second after the start, at most four times a second, the line
// reads «korvale-net: 1234567 paths so far, 2345678 a second», rewritten in place and cleared when
// the listing ends. Ctrl-C (SIGINT) does not end the process at once: the listing sees Pending()
// after its current path, writes out what it has, and calls EndInterrupted. A second Ctrl-C while
// that output waits on a reader that does not read gives the output up (see GiveUp).
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>

namespace korvale {

class ProgressLine {
 public:
  explicit ProgressLine(int fd);
  ~ProgressLine();  // clears the line, stops the timer, puts back the signal dispositions
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Whether the timer ticked or Ctrl-C was pressed since the last Show: cheap enough for every path.
  static bool Pending() { return pending_ != 0; }
  static bool Interrupted() { return interrupted_ != 0; }
  // Set by a second Ctrl-C: for an output that should give up a blocked write.
  static const volatile std::sig_atomic_t* GiveUp() { return &give_up_; }

  // Rewrites the line with the paths found so far, once a second has passed.
  void Show(std::uint64_t found);

  // Clears the line, writes «korvale-net: interrupted after N paths» (and, when the output was
  // given up, that not all of them were written) and ends the process as SIGINT would have ended it.
  [[noreturn]] void EndInterrupted(std::uint64_t found, bool output_given_up = false);

 private:
  void Clear();
  void Put(const char* bytes, std::size_t size);

  static volatile std::sig_atomic_t pending_;
  static volatile std::sig_atomic_t interrupted_;
  static volatile std::sig_atomic_t give_up_;

  int fd_;
  bool active_ = false;
  std::chrono::steady_clock::time_point start_;
  std::size_t shown_ = 0;  // the width of the line on the terminal, 0 when none is shown
  struct sigaction old_alarm_ {};
  struct sigaction old_interrupt_ {};
};

}  // namespace korvale
