#include "commands/reports/print_spooler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/process_group.h"
#include "support/scratch_dir.h"
#include "text/failures.h"

namespace korvale {
namespace {

namespace fs = std::filesystem;

// A temp dir with a stand-in `lp`, the whole PATH for one test, so that no other `lp` can be found;
// the old PATH comes back after. The stand-in's script finds its own tools on the old PATH.
class StandInSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) old_path_ = path;
  }
  void TearDown() override {
    if (old_path_) {
      ::setenv("PATH", old_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  // Writes the stand-in; `body` is shell text run after recording the arguments.
  void InstallLp(const std::string& body, fs::perms permissions = fs::perms::owner_all) {
    const fs::path lp = dir_ / "lp";
    std::ofstream(lp) << "#!/bin/sh\nPATH='" << old_path_.value_or("") << "'\nprintf '%s\\n' \"$@\" > '"
                      << (dir_ / "args").string() << "'\n"
                      << body << "\n";
    fs::permissions(lp, permissions);
    ::setenv("PATH", dir_.path().c_str(), 1);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string JobFile() const { return "'" + (dir_ / "job").string() + "'"; }

  testing::ScratchDir dir_{"korvale-lp"};
  std::optional<std::string> old_path_;
  SpoolerDestination spooler;
};

// More than a pipe holds, so that the writes block and come back partial.
std::string LargeJob() {
  std::string job;
  for (int line = 0; line < 4000; ++line) job += std::to_string(line) + std::string(70, '-') + "\r\n";
  return job;
}

bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST_F(StandInSpooler, HandsTheWholeJobToLpWithFixedArguments) {
  InstallLp("cat > " + JobFile());
  const std::string job = LargeJob();
  auto print_job = spooler.StartJob("NODE CONFIGURATIONS");
  print_job->Write(job.substr(0, 1000));
  print_job->Write(job.substr(1000));
  print_job->Finish();
  EXPECT_EQ(Read("args"), "-t\nNODE CONFIGURATIONS\n");
  EXPECT_EQ(Read("job"), job);
  print_job.reset();
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(StandInSpooler, KeepsLpMessagesOffTheScreen) {
  InstallLp("echo 'request id is lp-1 (1 file(s))'; echo 'lp: warning' >&2; cat > /dev/null");
  // Our own output and error stream stand for the screen here.
  const fs::path seen = dir_ / "seen";
  const int saved_out = ::dup(STDOUT_FILENO);
  const int saved_err = ::dup(STDERR_FILENO);
  std::FILE* sink = std::fopen(seen.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  ::dup2(::fileno(sink), STDOUT_FILENO);
  ::dup2(::fileno(sink), STDERR_FILENO);
  auto job = spooler.StartJob("T");
  job->Write("x\r\n");
  job->Finish();
  ::dup2(saved_out, STDOUT_FILENO);
  ::dup2(saved_err, STDERR_FILENO);
  ::close(saved_out);
  ::close(saved_err);
  std::fclose(sink);
  EXPECT_EQ(Read("seen"), "");
}

TEST_F(StandInSpooler, ReportsEachWayLpCanFailAsAPrinterFailure) {
  struct Case {
    const char* name;
    std::string body;
    fs::perms permissions;
  };
  const Case at_finish[] = {
      {"lp reads the job and exits with an error", "cat > /dev/null; exit 1", fs::perms::owner_all},
      {"lp is killed", "cat > /dev/null; kill -9 $$", fs::perms::owner_all},
  };
  for (const Case& c : at_finish) {
    InstallLp(c.body, c.permissions);
    auto job = spooler.StartJob("T");
    job->Write("x\r\n");
    EXPECT_THROW(job->Finish(), StepFailure) << c.name;
    job.reset();
    EXPECT_TRUE(NoChildLeft()) << c.name;
  }

  InstallLp("cat > /dev/null", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(spooler.StartJob("T"), StepFailure) << "an lp that cannot be run";

  fs::remove(dir_ / "lp");
  EXPECT_THROW(spooler.StartJob("T"), StepFailure) << "no lp on the PATH";
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(StandInSpooler, AWriteToAnLpThatHasGoneFailsWithoutKillingTheProgram) {
  InstallLp("exit 1");
  const std::string job = LargeJob();
  {
    auto print_job = spooler.StartJob("T");
    EXPECT_THROW(
        {
          for (int i = 0; i < 100; ++i) print_job->Write(job);
        },
        StepFailure);
  }
  EXPECT_TRUE(NoChildLeft());
}

// Stand-ins that keep the program waiting: each notes its process id, and blocks by opening a
// FIFO that no one writes to (shell built-ins only, so the PATH holds nothing but the stand-in).
TEST_F(StandInSpooler, ASpoolerPastItsDeadlineIsEndedAndIsAPrinterFailure) {
  ASSERT_EQ(::mkfifo((dir_ / "never").c_str(), 0600), 0);
  const std::string note = "echo $$ > '" + (dir_ / "pid").string() + "'\n";
  const std::string block = "read -r x < '" + (dir_ / "never").string() + "'";
  struct Case {
    const char* name;
    std::string body;
    std::string job;
  };
  const Case cases[] = {
      {"takes the whole job and never ends", note + "while read -r line; do :; done\n" + block, "x\r\n"},
      {"never reads the job", note + block, LargeJob()},
      {"leaves a process of its own behind",
       note + "(" + block + ") &\nwhile read -r line; do :; done\nwait", "x\r\n"},
  };
  SpoolerDestination impatient{std::chrono::milliseconds(500)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallLp(c.body);
    std::remove((dir_ / "pid").c_str());
    auto job = impatient.StartJob("T");
    EXPECT_THROW(
        {
          job->Write(c.job);
          job->Finish();
        },
        StepFailure);
    job.reset();
    EXPECT_TRUE(NoChildLeft());
    const pid_t group = std::atoi(Read("pid").c_str());
    ASSERT_GT(group, 0);
    // An orphan of the group ends at once, though init may take a while to reap it.
    for (int wait = 0; wait < 3000 && !testing::RunningInGroup(group).empty(); ++wait) ::usleep(10000);
    EXPECT_TRUE(testing::RunningInGroup(group).empty()) << "a process of the spooler's group is left";
  }
}

}  // namespace
}  // namespace korvale
