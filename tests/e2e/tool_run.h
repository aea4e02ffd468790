// korvale-net and other command-line programs run from a test, in a scratch folder of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/isolated_environment.h"
#include "network/network.h"
#include "storage/network_file.h"
#include "support/network_builder.h"
#include "support/scratch_dir.h"

namespace korvale::testing {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;  // the exit status, or -1 when a signal ended the program
  int signal = 0;   // that signal
  long peak_kib = 0;  // the most memory the program held at once (its largest resident set)
  std::string out;
  std::string err;
};

// Where a run's standard streams go and what it starts with. By default standard input is
// /dev/null and standard output and error are files read back into the ToolRun.
struct RunOptions {
  std::string input = "/dev/null";
  int input_fd = -1;   // instead of the file: this descriptor (a pipe)
  int third_fd = -1;   // open as descriptor 3 in the program (a pipe it may read as /dev/fd/3)
  int output_fd = -1;  // instead of the file: this descriptor (a pipe, /dev/full)
  int error_fd = -1;   // instead of the file: this descriptor (a terminal)
  bool ignore_sigpipe = false;
  // Called with the program's process id while it runs (to signal it); the run then waits for it.
  std::function<void(pid_t)> while_running;
};

inline std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ToolTest : public ::testing::Test {
 protected:
  // Generous, for loaded and sanitized builds: a run still going then has hung, and is ended.
  static constexpr std::chrono::seconds DEADLINE{120};


  // Saves the network as menu command 11 does and returns the file's name.
  std::string Save(const Network& network, const std::string& name = "NET1") {
    const std::string path = (dir_ / name).string();
    WriteNetworkFile(path, network);
    return path;
  }

  // Runs the program (a path, or a name looked up on the PATH) with its arguments, in an
  // environment built from nothing.
  ToolRun Run(std::vector<std::string> args, const RunOptions& options = {}) {
    std::vector<char*> argv = e2e::Pointers(args);
    std::vector<std::string> environment = e2e::IsolatedEnvironment({});
    std::vector<char*> envp = e2e::Pointers(environment);
    const fs::path out = dir_ / ".stdout", err = dir_ / ".stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = options.input_fd >= 0 ? options.input_fd : ::open(options.input.c_str(), O_RDONLY);
      if (options.third_fd >= 0 && (options.third_fd == 3 ? ::fcntl(3, F_SETFD, 0) : ::dup2(options.third_fd, 3)) < 0) ::_exit(126);
      const int out_fd = options.output_fd >= 0 ? options.output_fd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err_fd = options.error_fd >= 0 ? options.error_fd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out_fd < 0 || err_fd < 0 || ::dup2(in, 0) < 0 || ::dup2(out_fd, 1) < 0 || ::dup2(err_fd, 2) < 0) ::_exit(126);
      ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execvpe(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ToolRun run;
    if (pid < 0) return run;
    if (options.while_running) options.while_running(pid);
    int status = 0;
    struct rusage usage {};
    const auto deadline = std::chrono::steady_clock::now() + DEADLINE;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::wait4(pid, &status, 0, &usage);
        ADD_FAILURE() << args[0] << " did not end";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peak_kib = usage.ru_maxrss;
    if (options.output_fd < 0) run.out = ReadWhole(out);
    if (options.error_fd < 0) run.err = ReadWhole(err);
    fs::remove(out);
    fs::remove(err);
    return run;
  }

  ToolRun KorvaleNet(std::vector<std::string> args, const RunOptions& options = {}) {
    args.insert(args.begin(), KORVALE_NET_BINARY);
    return Run(std::move(args), options);
  }

  testing::ScratchDir scratch_{"korvale-net"};
  // The test's own folder: its networks, and the runs' output.
  const fs::path dir_ = scratch_.path();
};

// Links from to to in the given slot, putting both nodes in use first, described «node n».
inline void LinkInUse(Network& network, int from, int slot, int to, float value) {
  for (int n : {from, to})
    if (!network.InUse(n)) {
      network.PutInUse(n);
      network.Describe(n, "node " + std::to_string(n));
    }
  Link(network, from, to, value, slot);
}

// 1 -> 2 in slot 1, 1 -> 3 in slot 2, 2 -> 4, 3 -> 4; node 5 in use, shut down, linking to 4.
inline Network Diamond() {
  Network network;
  LinkInUse(network, 1, 1, 2, 1.5f);
  LinkInUse(network, 1, 2, 3, 0.25f);
  LinkInUse(network, 2, 1, 4, 2.0f);
  LinkInUse(network, 3, 1, 4, -1.0f);
  LinkInUse(network, 5, 1, 4, 1.0f);
  network.ShutDown(5);
  return network;
}

}  // namespace korvale::testing
