#include "reports/print_spooler.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/traps.h"

extern char** environ;

namespace korvale {
namespace {

[[noreturn]] void PrinterFailed(std::string_view what, int error) {
  std::string message = "printer: ";
  message += what;
  if (error != 0) {
    message += ": ";
    message += std::strerror(error);
  }
  throw StepFailure(message);
}

// Holds SIGPIPE blocked in this thread, so that a write to an `lp` that has gone fails with EPIPE
// whatever the process does with the signal; a SIGPIPE raised meanwhile is taken and dropped.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeBlocked() {
    if (!was_pending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec no_wait{};
        while (sigtimedwait(&pipe_, nullptr, &no_wait) == -1 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t previous_{};
  bool was_pending_ = false;
};

class SpoolerJob : public PrintJob {
 public:
  SpoolerJob(pid_t child, int input) : child_(child), input_(input) {}
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  ~SpoolerJob() override {
    // Abandoned: closing the input ends the job with what it has; the child is reaped either way.
    CloseInput();
    Reap();
  }

  void Write(std::string_view bytes) override {
    if (input_ < 0) PrinterFailed("write after the job ended", 0);
    const SigpipeBlocked blocked;
    while (!bytes.empty()) {
      const ssize_t written = ::write(input_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        PrinterFailed("the spooler does not take the job", errno);
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void Finish() override {
    if (CloseInput() != 0) PrinterFailed("the job could not be handed over", errno);
    const int status = Reap();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) PrinterFailed("the spooler refused the job", 0);
  }

 private:
  int CloseInput() {
    if (input_ < 0) return 0;
    const int result = ::close(input_);
    input_ = -1;
    return result == 0 || errno == EINTR ? 0 : -1;
  }

  // The child's wait status; -1 once reaped or when it cannot be.
  int Reap() {
    if (child_ < 0) return -1;
    int status = 0;
    pid_t result;
    do {
      result = ::waitpid(child_, &status, 0);
    } while (result < 0 && errno == EINTR);
    child_ = -1;
    return result < 0 ? -1 : status;
  }

  pid_t child_;
  int input_;
};

// posix_spawn file actions and attributes, released on every way out.
struct SpawnSetting {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  SpawnSetting() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetting() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetting(const SpawnSetting&) = delete;
  SpawnSetting& operator=(const SpawnSetting&) = delete;
};

}  // namespace

std::unique_ptr<PrintJob> SpoolerDestination::StartJob(std::string_view title) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) PrinterFailed("no pipe to the spooler", errno);
  const int read_end = ends[0];
  const int write_end = ends[1];

  SpawnSetting setting;
  // The child's standard input is the job; its messages would land on the screen, so they go nowhere.
  posix_spawn_file_actions_adddup2(&setting.actions, read_end, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&setting.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setting.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The program ignores SIGPIPE and may block signals; the spooler starts with the defaults.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigmask(&setting.attributes, &no_signals);
  posix_spawnattr_setsigdefault(&setting.attributes, &default_signals);
  posix_spawnattr_setflags(&setting.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string job_title(title);
  char program[] = "lp";
  char title_option[] = "-t";
  char* arguments[] = {program, title_option, job_title.data(), nullptr};

  pid_t child = -1;
  const int spawned =
      ::posix_spawnp(&child, program, &setting.actions, &setting.attributes, arguments, environ);
  ::close(read_end);
  if (spawned != 0) {
    ::close(write_end);
    PrinterFailed("the spooler cannot be started", spawned);
  }
  return std::make_unique<SpoolerJob>(child, write_end);
}

}  // namespace korvale
