#include "process/signals.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvale {
namespace {

// Everything a handler reads is set before it can run or is switched over by one atomic store.
volatile sig_atomic_t g_pending_termination = 0;
volatile sig_atomic_t g_resized = 0;

volatile sig_atomic_t g_terminal_taken = 0;
int g_terminal_fd = -1;
termios g_terminal_modes{};

// Two buffers: the one not in use is written, then becomes the one in use.
constexpr std::size_t RESTORATION_LIMIT = 256;
char g_restoration[2][RESTORATION_LIMIT];
std::size_t g_restoration_length[2] = {0, 0};
volatile sig_atomic_t g_restoration_in_use = 0;

volatile sig_atomic_t g_temporary_directory = -1;
char g_temporary_name[PATH_MAX];

volatile sig_atomic_t g_child_group = 0;  // 0: none

constexpr int ASYNCHRONOUS_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Async-signal-safe: write, tcsetattr, unlinkat and kill only.
void RestoreFromHandler() {
  KillChildGroup();
  if (g_terminal_taken) {
    g_terminal_taken = 0;
    const int in_use = g_restoration_in_use;
    WriteAll(g_terminal_fd, g_restoration[in_use], g_restoration_length[in_use]);
    ::tcsetattr(g_terminal_fd, TCSANOW, &g_terminal_modes);
  }
  const int directory = g_temporary_directory;
  if (directory >= 0) {
    g_temporary_directory = -1;
    ::unlinkat(directory, g_temporary_name, 0);
  }
}

// Restores, then lets the signal take its default action once the handler returns (it is blocked
// until then).
void EndFromHandler(int signal_number, bool report) {
  const int saved_errno = errno;
  RestoreFromHandler();
  if (report) {
    static const char message[] = "\r\nkorvale: stopped by a fatal signal\r\n";
    WriteAll(STDERR_FILENO, message, sizeof message - 1);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
  errno = saved_errno;
}

void CrashSignal(int signal_number) { EndFromHandler(signal_number, true); }

void AsynchronousSignal(int signal_number) {
  if (g_pending_termination != 0) {
    EndFromHandler(signal_number, false);  // the orderly end has not come in time
    return;
  }
  g_pending_termination = signal_number;
}

void Resized(int) { g_resized = 1; }

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallTerminalSignals() {
  Install(SIGPIPE, SIG_IGN, 0);
  Install(SIGXFSZ, SIG_IGN, 0);
  for (int s : ASYNCHRONOUS_SIGNALS) Install(s, AsynchronousSignal, SA_RESTART);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) Install(s, AsynchronousSignal, SA_RESTART);
  for (int s : CRASH_SIGNALS) Install(s, CrashSignal, SA_RESETHAND);
  // Installed before the terminal library starts, so that it leaves SIGWINCH to this handler.
  Install(SIGWINCH, Resized, SA_RESTART);
}

void TerminalTaken(int fd, const termios& modes) {
  g_terminal_taken = 0;
  g_terminal_fd = fd;
  g_terminal_modes = modes;
  g_terminal_taken = 1;
}

void SetRestorationBytes(std::string_view bytes) {
  const int next = 1 - g_restoration_in_use;
  const std::size_t length = std::min(bytes.size(), RESTORATION_LIMIT);
  std::memcpy(g_restoration[next], bytes.data(), length);
  g_restoration_length[next] = length;
  g_restoration_in_use = next;
}

void TerminalGivenBack() { g_terminal_taken = 0; }

int PendingTermination() { return g_pending_termination; }

void EndAsSignalled(int signal_number) {
  KillChildGroup();
  ::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(signal_number);
  ::_exit(128 + signal_number);  // a signal whose default is to go on: end all the same
}

bool TakeResize() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

void NoteTemporaryFile(int directory_fd, const char* name) {
  g_temporary_directory = -1;
  const std::size_t length = std::min(std::strlen(name), sizeof g_temporary_name - 1);
  std::memcpy(g_temporary_name, name, length);
  g_temporary_name[length] = '\0';
  g_temporary_directory = directory_fd;
}

void ForgetTemporaryFile() { g_temporary_directory = -1; }

void NoteChildGroup(pid_t group) { g_child_group = group; }

void ForgetChildGroup() { g_child_group = 0; }

void KillChildGroup() {
  const pid_t group = g_child_group;
  if (group <= 0) return;
  g_child_group = 0;
  ::kill(-group, SIGKILL);
  ::kill(group, SIGKILL);  // the child itself, should it have left its group
}

}  // namespace korvale
