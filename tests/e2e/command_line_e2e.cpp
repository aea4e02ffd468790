// korvale's command line: --help and --version without a terminal, the refusal when there is no
// usable terminal, standard error apart from the terminal, and a network file named at the start.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/isolated_environment.h"
#include "e2e/terminal_session.h"
#include "e2e/wide_lines.h"
#include "korvale_version.h"
#include "network/network.h"
#include "storage/network_file.h"
#include "support/menu_keys.h"
#include "support/network_builder.h"
#include "support/scratch_dir.h"

namespace korvale::e2e {
namespace {

namespace fs = std::filesystem;

const int LIGHT_RED = PaletteIndexOf(12), RED = PaletteIndexOf(4);
const std::string USAGE = " (usage: korvale [--help] [--version] [FILE])\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing::ScratchDir;

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Where the program's standard input comes from when no terminal is its whole world.
enum class Input { DevNull, Terminal };

// Runs korvale with its arguments, standard output and error going to files, standard input from
// /dev/null or a pseudo-terminal of its own, in the isolated environment with TERM set.
ProgramRun RunKorvale(const std::vector<std::string>& arguments, Input input) {
  const ScratchDir scratch{"korvale-cli"};
  std::vector<std::string> argument_strings{KORVALE_BINARY};
  argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(argument_strings);
  std::vector<std::string> environment_strings = IsolatedEnvironment({{"TERM", "xterm-256color"}});
  std::vector<char*> envp = Pointers(environment_strings);

  int master = -1, slave = -1;
  if (input == Input::Terminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (input == Input::Terminal)
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (master >= 0) ::close(master);
  if (slave >= 0) ::close(slave);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

TEST(CommandLine, HelpVersionAndUnknownOptionsNeedNoTerminal) {
  const ProgramRun help = RunKorvale({"--help"}, Input::DevNull);
  ASSERT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: korvale [FILE]\n")) << help.out;
  for (const char* topic : {"--version", "Backspace", "eight characters", "lp(1)", "LPDEST", "Report problems to"})
    EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
  EXPECT_THAT(WideLines(help.out), ::testing::IsEmpty());  // the 80 columns the program needs
  const std::string version = "korvale (KORVALE) " + std::string(KORVALE_VERSION) + "\n";

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;  // exactly, or its first line when it ends in "..."
    std::string err;
  };
  const Case cases[] = {
      {{"-h"}, 0, help.out, ""},
      {{"--he"}, 0, help.out, ""},  // abbreviated
      {{"NET1", "--help"}, 0, help.out, ""},
      {{"--help", "--bogus"}, 0, help.out, ""},  // the first option decides
      {{"--version"}, 0, version + "...", ""},
      {{"-V"}, 0, version + "...", ""},
      {{"--vers"}, 0, version + "...", ""},
      {{"--bogus"}, 2, "", "korvale: unknown option '--bogus'" + USAGE},
      {{"--bogus=1", "--help"}, 2, "", "korvale: unknown option '--bogus=1'" + USAGE},
      {{"-x"}, 2, "", "korvale: unknown option '-x'" + USAGE},
      {{"--version=2"}, 2, "", "korvale: option '--version' takes no value" + USAGE},
      {{"NET1", "NET2"}, 2, "", "korvale: too many operands: 'NET2'; one network file at most" + USAGE},
      {{"NET1", "--", "NET2", "-x"}, 2, "", "korvale: too many operands: 'NET2', '-x'; one network file at most" + USAGE},
      {{"--hlep"}, 2, "", "korvale: unknown option '--hlep'; did you mean '--help'?" + USAGE},
      {{"--verison=1"}, 2, "", "korvale: unknown option '--verison=1'; did you mean '--version'?" + USAGE},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const ProgramRun run = RunKorvale(c.arguments, Input::DevNull);
    EXPECT_EQ(run.status, c.status);
    if (c.out.ends_with("...")) {
      const std::string first_line = c.out.substr(0, c.out.size() - 3);
      EXPECT_TRUE(run.out.starts_with(first_line)) << run.out;
      EXPECT_NE(run.out.find("MIT licence"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLine, WithoutATerminalOnBothSidesTheProgramRefusesAtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    Input input;
    std::string err;
  };
  const Case cases[] = {
      {{}, Input::DevNull, "korvale: standard input is not a terminal\n"},
      {{"NET1"}, Input::DevNull, "korvale: standard input is not a terminal\n"},
      {{}, Input::Terminal, "korvale: standard output is not a terminal\n"},
      {{"--", "--help"}, Input::Terminal, "korvale: standard output is not a terminal\n"},  // a file, not an option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ProgramRun run = RunKorvale(c.arguments, c.input);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CommandLine, AnUnusableTerminalIsNamedAndNothingIsShown) {
  struct Case {
    std::optional<std::string> term;
    std::string err;
  };
  const Case cases[] = {
      {"dumb", "korvale: the terminal TERM=dumb cannot move the cursor\n"},
      {"no-such-terminal", "korvale: the terminal TERM=no-such-terminal is unknown\n"},
      {std::nullopt, "korvale: TERM is not set, so the terminal is unknown\n"},
      {"", "korvale: TERM is not set, so the terminal is unknown\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const ScratchDir scratch{"korvale-cli"};
    SessionOptions options;
    options.term = c.term;
    options.error_file = (scratch / "stderr").string();
    TerminalSession session(options);
    session.Start();
    EXPECT_EQ(session.WaitForExit(), Exited(2));
    EXPECT_EQ(session.bytes_received(), 0u) << session.Dump();
    EXPECT_EQ(ReadFile(scratch / "stderr"), c.err);
    EXPECT_TRUE(session.ModesRestored());
  }
}

TEST(CommandLine, StandardErrorRedirectedTheProgramRunsAtTheTerminalsSize) {
  const ScratchDir scratch{"korvale-cli"};
  SessionOptions options;
  options.error_file = (scratch / "log").string();
  TerminalSession session(options);
  ASSERT_TRUE(session.StartAtMenu());  // not the notice to enlarge a terminal of 24 rows
  session.Resize(24, 80);
  ASSERT_TRUE(session.WaitForText(1, 1, "Please enlarge the terminal to 80 columns by 25 rows."));
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitForMenu());
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(ReadFile(scratch / "log"), "");
}

// Nodes 1 and 2 in use, described, 1 linking to 2.
Network TwoNodes() {
  Network network;
  testing::LinkNodes(network, 1, 1, 2, 2.5f);
  return network;
}

::testing::AssertionResult AtPauseAfter(TerminalSession& session, int row, const std::string& text) {
  if (auto pause = session.WaitForText(row + 2, 1, "Press any key to continue..."); !pause) return pause;
  return session.WaitForText(row, 1, text, std::chrono::milliseconds{0});
}

TEST(CommandLine, AFileNamedAtTheStartIsLoadedAfterTheTitlePages) {
  const ScratchDir scratch{"korvale-cli"};
  fs::create_directories(scratch / "networks");
  // Longer than the dialogue's eight characters, in a folder, with a letter beyond ASCII.
  const std::string name = "networks/first-n\xC3\xBCt.net";
  WriteNetworkFile((scratch / name).string(), TwoNodes());
  SessionOptions options;
  options.working_directory = scratch.path().string();
  options.arguments = {name};
  TerminalSession session(options);
  ASSERT_TRUE(session.StartPastTitlePages());

  ASSERT_TRUE(AtPauseAfter(session, 15, "Information now loaded from file " + name + "."));
  EXPECT_EQ(session.Text(12, 1, 10), "LOADING...");
  EXPECT_EQ(session.Cell(12, 1).foreground, LIGHT_RED);
  EXPECT_EQ(session.Cell(17, 1).foreground, RED);
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());

  // The network in memory is the file's: saved again, it gives the same bytes.
  session.Send("11y");
  ASSERT_TRUE(session.WaitForText(12, 1, "Enter up to an eight character file save name:"));
  session.Send("COPY\r");
  ASSERT_TRUE(AtPauseAfter(session, 17, "Information now saved in file COPY."));
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());
  EXPECT_EQ(ReadFile(scratch / "COPY"), ReadFile(scratch / name));
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(CommandLine, AFileThatCannotBeLoadedShowsTheLoadFailureThenTheMenu) {
  struct Case {
    const char* what;
    std::string contents;  // "" for no file at all
    int message_row;       // below "LOADING..." once the file was open
  };
  std::string cut_short = NetworkFileBytes(TwoNodes());
  cut_short.resize(cut_short.size() / 2);
  const Case cases[] = {
      {"no such file", "", 12},
      {"a file that ends too early", cut_short, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDir scratch{"korvale-cli"};
    if (!c.contents.empty()) std::ofstream(scratch / "NET1", std::ios::binary) << c.contents;
    SessionOptions options;
    options.working_directory = scratch.path().string();
    options.arguments = {"NET1"};
    TerminalSession session(options);
    ASSERT_TRUE(session.StartPastTitlePages());
    ASSERT_TRUE(AtPauseAfter(session, c.message_row, "Retry-problem with loading..."));
    session.Send("k");
    ASSERT_TRUE(session.WaitForMenu());

    // Nothing was loaded: there is no node to save.
    session.Send("11y");
    ASSERT_TRUE(AtPauseAfter(session, 1, "No nodes in system..."));
    session.Send("k");
    ASSERT_TRUE(session.WaitForMenu());
    session.Send(QuitChoice() + "y");
    EXPECT_EQ(session.WaitForExit(), Exited(0));
  }
}

}  // namespace
}  // namespace korvale::e2e
