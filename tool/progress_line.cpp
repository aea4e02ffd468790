#include "tool/progress_line.h"

#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace korvale {

volatile std::sig_atomic_t ProgressLine::pending_ = 0;
volatile std::sig_atomic_t ProgressLine::interrupted_ = 0;
volatile std::sig_atomic_t ProgressLine::give_up_ = 0;

namespace {

constexpr std::chrono::seconds QUIET_START{1};
constexpr long TICK_MICROSECONDS = 250'000;

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd) {
  if (::isatty(fd) != 1) return;
  active_ = true;
  pending_ = 0;
  interrupted_ = 0;
  give_up_ = 0;
  start_ = std::chrono::steady_clock::now();

  // The handlers only set flags; the listing does the writing between two paths.
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  // The tick restarts what it interrupts; Ctrl-C does not, so that a write blocked on a reader that
  // stopped reading can give up at the second one (see BlockOutput).
  action.sa_flags = SA_RESTART;
  action.sa_handler = [](int) { pending_ = 1; };
  ::sigaction(SIGALRM, &action, &old_alarm_);
  action.sa_flags = 0;
  action.sa_handler = [](int) {
    if (interrupted_ != 0) give_up_ = 1;
    interrupted_ = 1;
    pending_ = 1;
  };
  ::sigaction(SIGINT, &action, &old_interrupt_);

  struct itimerval timer {};
  timer.it_interval.tv_usec = TICK_MICROSECONDS;
  timer.it_value.tv_usec = TICK_MICROSECONDS;
  ::setitimer(ITIMER_REAL, &timer, nullptr);
}

ProgressLine::~ProgressLine() {
  if (!active_) return;
  struct itimerval stopped {};
  ::setitimer(ITIMER_REAL, &stopped, nullptr);
  ::sigaction(SIGALRM, &old_alarm_, nullptr);
  ::sigaction(SIGINT, &old_interrupt_, nullptr);
  pending_ = 0;
  interrupted_ = 0;  // a Ctrl-C as the listing ended: it has ended anyway
  give_up_ = 0;
  Clear();
}

void ProgressLine::Put(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(fd_, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;  // a terminal that cannot be written to shows nothing; the listing goes on
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
}

// Blanks the whole terminal line, not just the text shown: the terminal itself may have echoed a
// key after it (the «^C» of Ctrl-C).
void ProgressLine::Clear() {
  if (shown_ == 0) return;
  struct winsize size {};
  std::size_t width = ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col - 1u : 79u;
  if (width < shown_ + 2) width = shown_ + 2;
  // Built by appending: GCC 12 at -O3 takes «"\r" + string» for overlapping copies (-Wrestrict).
  std::string blank(1, '\r');
  blank.append(width, ' ').append(1, '\r');
  Put(blank.data(), blank.size());
  shown_ = 0;
}

void ProgressLine::Show(std::uint64_t found) {
  pending_ = interrupted_;
  if (!active_) return;
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  if (elapsed < QUIET_START) return;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const auto rate = static_cast<std::uint64_t>(static_cast<double>(found) / seconds);

  char line[128] = "\rkorvale-net: ";
  char* out = line + std::strlen(line);
  out = std::to_chars(out, out + 24, found).ptr;
  out = std::strcpy(out, " paths so far, ") + std::strlen(" paths so far, ");
  out = std::to_chars(out, out + 24, rate).ptr;
  out = std::strcpy(out, " a second") + std::strlen(" a second");
  const std::size_t width = static_cast<std::size_t>(out - line) - 1;
  for (std::size_t i = width; i < shown_; ++i) *out++ = ' ';  // over the end of a longer line
  Put(line, static_cast<std::size_t>(out - line));
  shown_ = width;
}

void ProgressLine::EndInterrupted(std::uint64_t found, bool output_given_up) {
  struct itimerval stopped {};
  ::setitimer(ITIMER_REAL, &stopped, nullptr);
  Clear();
  const std::string message = "korvale-net: interrupted after " + std::to_string(found) + (found == 1 ? " path" : " paths") +
                              (output_given_up ? "; standard output was not read, and the last of them are not on it\n" : "\n");
  Put(message.data(), message.size());
  ::signal(SIGINT, SIG_DFL);
  ::raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

}  // namespace korvale
