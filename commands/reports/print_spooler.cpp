#include "commands/reports/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "process/signals.h"
#include "text/failures.h"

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

using Clock = std::chrono::steady_clock;

// How often a wait for the spooler looks at the deadline and for a terminating signal.
constexpr int WAIT_STEP_MS = 20;
// How long the spooler's processes have to end after SIGTERM before SIGKILL.
constexpr std::chrono::seconds GRACE{2};

class SpoolerJob : public PrintJob {
 public:
  // The child's group is noted for an end from a signal handler to kill until the child is reaped.
  SpoolerJob(pid_t child, int input, Clock::time_point deadline, std::chrono::milliseconds allowed)
      : child_(child), input_(input), deadline_(deadline), allowed_(allowed) {
    NoteChildGroup(child_);
  }
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  ~SpoolerJob() override {
    // Abandoned: closing the input ends the job with what it has; the child is reaped either way,
    // and ended once the deadline has passed.
    CloseInput();
    if (child_ >= 0 && !WaitForExit()) EndSpooler();
  }

  void Write(std::string_view bytes) override {
    if (input_ < 0) PrinterFailed("write after the job ended", 0);
    const SigpipeBlocked blocked;
    while (!bytes.empty()) {
      const ssize_t written = ::write(input_, bytes.data(), bytes.size());
      if (written >= 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        continue;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN) PrinterFailed("the spooler does not take the job", errno);
      // The pipe is full: the spooler reads slowly, or not at all.
      pollfd room{input_, POLLOUT, 0};
      if (!TimeLeft()) {
        EndSpooler();
        PrinterFailed(TooLate(), 0);
      }
      ::poll(&room, 1, WAIT_STEP_MS);
    }
  }

  void Finish() override {
    if (CloseInput() != 0) PrinterFailed("the job could not be handed over", errno);
    if (!WaitForExit()) {
      EndSpooler();
      PrinterFailed(TooLate(), 0);
    }
    if (!WIFEXITED(status_) || WEXITSTATUS(status_) != 0) PrinterFailed("the spooler refused the job", 0);
  }

 private:
  int CloseInput() {
    if (input_ < 0) return 0;
    const int result = ::close(input_);
    input_ = -1;
    return result == 0 || errno == EINTR ? 0 : -1;
  }

  // Time is left before the deadline, and no terminating signal asks the program to end.
  bool TimeLeft() const { return Clock::now() < deadline_ && PendingTermination() == 0; }

  std::string TooLate() const {
    if (PendingTermination() != 0) return "the job was ended as the program ends";
    return "the spooler did not take the job and end within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(allowed_).count()) + " seconds";
  }

  // The child has ended, or cannot be waited for. It is not reaped: until then its process id, and
  // its group's, cannot be given to another process.
  bool Ended() const {
    siginfo_t ended{};
    const int result = ::waitid(P_PID, static_cast<id_t>(child_), &ended, WEXITED | WNOHANG | WNOWAIT);
    return result == 0 ? ended.si_pid != 0 : errno != EINTR;
  }

  // Reaps the child if it has ended; true once it has been reaped (or cannot be).
  bool Reaped() {
    if (child_ < 0) return true;
    if (!Ended()) return false;
    Reap();
    return true;
  }

  // Waits for the child, which has ended or been killed; its group is forgotten first.
  void Reap() {
    ForgetChildGroup();
    int status = 0;
    pid_t result = -1;
    while ((result = ::waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
    }
    child_ = -1;
    status_ = result < 0 ? -1 : status;
  }

  // Waits for the child to end while time is left; true once it has been reaped.
  bool WaitForExit() {
    while (!Reaped()) {
      if (!TimeLeft()) return false;
      ::poll(nullptr, 0, WAIT_STEP_MS);
    }
    return true;
  }

  // Ends the spooler and whatever it started: SIGTERM to its process group, SIGKILL to what is
  // left of it after the grace period or once the spooler has ended, then reaps it.
  void EndSpooler() {
    if (child_ < 0) return;
    CloseInput();
    ::kill(-child_, SIGTERM);
    ::kill(child_, SIGTERM);
    const Clock::time_point grace_end = Clock::now() + GRACE;
    while (!Ended() && Clock::now() < grace_end) ::poll(nullptr, 0, WAIT_STEP_MS);
    ::kill(-child_, SIGKILL);
    ::kill(child_, SIGKILL);
    Reap();
  }

  pid_t child_;  // also its process group's id; -1 once reaped
  int input_;
  Clock::time_point deadline_;
  std::chrono::milliseconds allowed_;
  int status_ = -1;  // the child's wait status once reaped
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
  // A process group of its own, so that a spooler past its deadline is ended with all it started.
  posix_spawnattr_setpgroup(&setting.attributes, 0);
  posix_spawnattr_setflags(&setting.attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string job_title(title);
  char program[] = "lp";
  char title_option[] = "-t";
  char* arguments[] = {program, title_option, job_title.data(), nullptr};

  const Clock::time_point deadline = Clock::now() + deadline_;
  pid_t child = -1;
  const int spawned =
      ::posix_spawnp(&child, program, &setting.actions, &setting.attributes, arguments, environ);
  ::close(read_end);
  if (spawned != 0) {
    ::close(write_end);
    PrinterFailed("the spooler cannot be started", spawned);
  }
  // Writes never block: a spooler that stops reading is waited for only until the deadline.
  ::fcntl(write_end, F_SETFL, ::fcntl(write_end, F_GETFL) | O_NONBLOCK);
  return std::make_unique<SpoolerJob>(child, write_end, deadline, deadline_);
}

}  // namespace korvale
