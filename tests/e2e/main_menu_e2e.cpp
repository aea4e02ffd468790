// The real program in a terminal: the main menu, choices, quitting, and every way the program can be
// ended, each leaving the terminal as it found it.
#include <csignal>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"
#include "storage/network_file.h"
#include "support/menu_keys.h"
#include "support/network_shapes.h"
#include "support/scratch_dir.h"

namespace korvale::e2e {
namespace {

const int BLACK = PaletteIndexOf(0), BLUE = PaletteIndexOf(1), RED = PaletteIndexOf(4),
          WHITE = PaletteIndexOf(7), LIGHT_RED = PaletteIndexOf(12), YELLOW = PaletteIndexOf(14);


// Every cell of the text at row, column shows it in the colours fg on bg.
::testing::AssertionResult Shows(const TerminalSession& session, int row, int column, std::string_view text,
                                 int fg, int bg) {
  if (session.Text(row, column, static_cast<int>(text.size())) != text)
    return ::testing::AssertionFailure() << "row " << row << " is \"" << session.RowText(row) << "\", not \""
                                         << text << "\" from column " << column << "\n"
                                         << session.Dump();
  for (int c = column; c < column + static_cast<int>(text.size()); ++c) {
    const CellInfo cell = session.Cell(row, c);
    if (cell.foreground != fg || cell.background != bg)
      return ::testing::AssertionFailure() << "row " << row << ", column " << c << " is " << cell.foreground
                                           << " on " << cell.background << ", not " << fg << " on " << bg;
  }
  return ::testing::AssertionSuccess();
}

// The finished menu, rows 1 to 25, cell by cell where it has text.
void ExpectMenu(const TerminalSession& session) {
  EXPECT_TRUE(Shows(session, 1, 26, "KORVALE", BLACK, RED));
  EXPECT_TRUE(Shows(session, 2, 40, "By", BLACK, RED));
  EXPECT_TRUE(Shows(session, 3, 26, "     QUILLSTAR       ", BLACK, RED));
  EXPECT_TRUE(Shows(session, 4, 1, std::string(80, '^'), BLUE, BLACK));
  for (std::size_t i = 0; i < MENU_ENTRIES.size(); ++i)
    EXPECT_TRUE(Shows(session, 5 + static_cast<int>(i), 21, MenuEntryText(MENU_ENTRIES, i), YELLOW, BLACK));
  EXPECT_TRUE(Shows(session, 23, 21, "Enter desired TWO digit number...", RED, BLACK));
  for (int row : {1, 5, 23}) EXPECT_TRUE(Shows(session, row, 1, std::string(20, ' '), WHITE, BLACK));
  for (int row : {22, 24, 25}) EXPECT_EQ(session.RowText(row), std::string(80, ' ')) << session.Dump();
  EXPECT_FALSE(session.OnAlternateScreen());
}

::testing::AssertionResult AtQuitQuestion(TerminalSession& session) {
  auto result = session.WaitForText(13, 1, "Are you sure you want to quit (Y/N)?");
  if (!result) return result;
  result = Shows(session, 12, 1, "Quit program (have you saved/resaved your work?)", LIGHT_RED, BLACK);
  if (!result) return result;
  return Shows(session, 13, 1, "Are you sure you want to quit (Y/N)?", YELLOW, BLACK);
}

bool SignalIgnored(pid_t pid, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigIgn:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
  return false;
}

TEST(MainMenuInTerminal, MenuStandsInItsRowsAndColours) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  ExpectMenu(session);
  EXPECT_TRUE(SignalIgnored(session.pid(), SIGPIPE));
}

TEST(MainMenuInTerminal, InvalidChoicesRedrawTheMenuAndTheProgramGoesOn) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  // Each pair is one choice of two keys; a cursor or function key counts as one key, Ctrl-C as an
  // ordinary one. Were any taken apart or lost, the 17 after them would not reach the quit question.
  session.Send("1\r");
  session.PressKey(VTERM_KEY_UP);
  session.Send("1");
  session.Send("\x03\x03");
  session.PressKey(FunctionKey(1));
  session.PressKey(VTERM_KEY_PAGEDOWN);
  session.Send("18");
  session.Send(QuitChoice());
  ASSERT_TRUE(AtQuitQuestion(session));
  session.Send("x");  // neither Y nor N: asked again
  session.Send("n");
  ASSERT_TRUE(session.WaitForMenu());
  ExpectMenu(session);
  EXPECT_FALSE(session.WaitForExit(std::chrono::milliseconds{200}).ended);
}

TEST(MainMenuInTerminal, QuitLeavesTheFarewellBandAndTheTerminalInNormalMode) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  session.Send(QuitChoice());
  ASSERT_TRUE(AtQuitQuestion(session));
  session.Send("Y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));

  const char* const band[4] = {
      "Have a productive day with QUILLSTAR!", "A larger version of this program called 'VANTREL'",
      "will handle 200 neural nodes with a +40,000 combination ", "fast CPU's recommended - call "};
  for (int row = 1; row <= 4; ++row) {
    EXPECT_EQ(session.Text(row, 1, static_cast<int>(std::strlen(band[row - 1]))), band[row - 1]) << session.Dump();
    EXPECT_TRUE(Shows(session, row, 1, session.Text(row, 1, 56), BLACK, RED));
    EXPECT_NE(session.Cell(row, 57).background, RED);
  }
  const std::string last_line = session.Text(4, 1, 56);
  EXPECT_TRUE(last_line.substr(0, last_line.find_last_not_of(' ') + 1).ends_with(".")) << last_line;
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(session.RowText(row), std::string(80, ' ')) << session.Dump();
  // The shell goes on right below the band.
  EXPECT_EQ(session.CursorPosition(), std::make_pair(5, 1));
  EXPECT_FALSE(session.OnAlternateScreen());
  EXPECT_TRUE(session.ModesRestored());
}

TEST(MainMenuInTerminal, SignalsEndTheProgramWithTheTerminalRestored) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal_number));
    TerminalSession session;
    ASSERT_TRUE(session.StartAtMenu());
    session.Signal(signal_number);
    EXPECT_EQ(session.WaitForExit(), KilledBy(signal_number));
    EXPECT_TRUE(session.ModesRestored());
    EXPECT_TRUE(session.ProcessGroupGone(session.pid()));
  }
}

// The state letter of a process (R, S, T for stopped ...), or 0 when it has gone.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Two terminating signals before the program can act on the first, as they come during a long
// search that keeps it from its key reader: the second ends the program from its handler, at once
// and by that signal, with the terminal restored there. A search here takes too little time to
// send two signals into it, so the program is stopped as it begins its search, both signals wait
// for it, and it meets them together when it is continued.
TEST(MainMenuInTerminal, TwoSignalsAtOnceDuringAPathSearchEndTheProgramWithTheTerminalRestored) {
  const testing::ScratchDir folder{"korvale-e2e-search"};
  WriteNetworkFile((folder / "NET1").string(), testing::LayeredNetwork().network);
  SessionOptions options;
  options.working_directory = folder.path().string();
  TerminalSession session(options);
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("NET1"));
  session.Send("16y1\r50\r");
  ASSERT_TRUE(session.WaitFor([&] { return session.Dump().find("Press any key to continue...") != std::string::npos; },
                              "the pause before the search"));
  session.Send(" ");
  session.Signal(SIGSTOP);
  ASSERT_TRUE(session.WaitFor([&] { return ProcessState(session.pid()) == 'T'; }, "the program to stop"));
  session.Signal(SIGTERM);
  session.Signal(SIGHUP);
  session.Signal(SIGCONT);

  const ProcessEnd end = session.WaitForExit();
  EXPECT_TRUE(end == KilledBy(SIGTERM) || end == KilledBy(SIGHUP)) << end;
  EXPECT_TRUE(session.ModesRestored());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_FALSE(session.OnAlternateScreen());
  EXPECT_TRUE(session.ProcessGroupGone(session.pid()));
}

TEST(MainMenuInTerminal, AfterAStopAndContinueTheProgramStaysOnTheNormalScreen) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  // Alone in its session the program is never really stopped, but curses takes the stop as under a
  // shell's job control: it gives the terminal back and takes it again on the alternate screen.
  session.Signal(SIGTSTP);
  ASSERT_TRUE(session.WaitFor([&] { return session.OnAlternateScreen(); }, "curses' switch to the alternate screen"));
  session.Signal(SIGCONT);
  ASSERT_TRUE(session.WaitFor([&] { return !session.OnAlternateScreen(); }, "the normal screen again"));
  ASSERT_TRUE(session.WaitForMenu());
  ExpectMenu(session);
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
  EXPECT_EQ(session.Text(1, 1, 37), "Have a productive day with QUILLSTAR!") << session.Dump();
  EXPECT_FALSE(session.OnAlternateScreen());
}

struct SignalCase {
  const char* name;
  int signal_number;
  bool ends;  // its default action ends the process; else the program runs on
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << "SIG" << c.name; }

// Every signal a process can be sent, at the title screen's first page (the program sleeping
// between readings of the clock): each one that would end the program gives the terminal back
// first and then ends it as that signal does; the others leave it running.
class SignalAtTheTitle : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtTheTitle, RestoresTheTerminalFirstOrLeavesTheProgramRunning) {
  const SignalCase& c = GetParam();
  TerminalSession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText(18, 25, "QUILLSTAR PRESENTS"));
  session.Signal(c.signal_number);
  if (c.ends) {
    EXPECT_EQ(session.WaitForExit(), KilledBy(c.signal_number));
    EXPECT_TRUE(session.ModesRestored());
    EXPECT_TRUE(session.CursorVisible());
    return;
  }
  // Still running: the title pages go on to the first that waits for the space bar.
  ASSERT_TRUE(session.WaitForText(13, 28, "Hit Space Bar To Continue"));
  session.Signal(SIGKILL);
  EXPECT_EQ(session.WaitForExit(), KilledBy(SIGKILL));
}

INSTANTIATE_TEST_SUITE_P(
    EverySignal, SignalAtTheTitle,
    ::testing::Values(
        SignalCase{"HUP", SIGHUP, true}, SignalCase{"INT", SIGINT, true}, SignalCase{"QUIT", SIGQUIT, true},
        SignalCase{"ILL", SIGILL, true}, SignalCase{"TRAP", SIGTRAP, true}, SignalCase{"ABRT", SIGABRT, true},
        SignalCase{"BUS", SIGBUS, true}, SignalCase{"FPE", SIGFPE, true}, SignalCase{"USR1", SIGUSR1, true},
        SignalCase{"SEGV", SIGSEGV, true}, SignalCase{"USR2", SIGUSR2, true}, SignalCase{"ALRM", SIGALRM, true},
        SignalCase{"TERM", SIGTERM, true}, SignalCase{"STKFLT", SIGSTKFLT, true},
        SignalCase{"XCPU", SIGXCPU, true}, SignalCase{"VTALRM", SIGVTALRM, true},
        SignalCase{"PROF", SIGPROF, true}, SignalCase{"IO", SIGIO, true}, SignalCase{"PWR", SIGPWR, true},
        SignalCase{"SYS", SIGSYS, true}, SignalCase{"RTMIN", SIGRTMIN, true}, SignalCase{"RTMAX", SIGRTMAX, true},
        // Ignored, so that a write past a file-size limit or into a closed pipe fails as a step.
        SignalCase{"XFSZ", SIGXFSZ, false}, SignalCase{"PIPE", SIGPIPE, false},
        SignalCase{"CHLD", SIGCHLD, false}, SignalCase{"URG", SIGURG, false},
        SignalCase{"WINCH", SIGWINCH, false}, SignalCase{"CONT", SIGCONT, false}),
    [](const ::testing::TestParamInfo<SignalCase>& param) { return std::string(param.param.name); });

TEST(MainMenuInTerminal, ClosedTerminalEndsTheProgram) {
  {
    SCOPED_TRACE("hang-up signal delivered");
    TerminalSession session;
    ASSERT_TRUE(session.StartAtMenu());
    session.Hangup();
    EXPECT_TRUE(session.WaitForExit().ended);
  }
  {
    SCOPED_TRACE("only the end of input");
    SessionOptions options;
    options.block_hangup_signal = true;
    TerminalSession session(options);
    ASSERT_TRUE(session.StartAtMenu());
    session.Hangup();
    EXPECT_EQ(session.WaitForExit(), Exited(1));
  }
}

TEST(MainMenuInTerminal, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  const std::string notice = "Please enlarge the terminal to 80 columns by 25 rows.";
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitForText(1, 1, notice));
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitForMenu());
  ExpectMenu(session);

  // Keys typed while the notice stands are kept for when the screen is back.
  session.Resize(24, 80);
  ASSERT_TRUE(session.WaitForText(1, 1, notice));
  session.Send(QuitChoice());
  session.Resize(30, 100);
  ASSERT_TRUE(AtQuitQuestion(session));
}

}  // namespace
}  // namespace korvale::e2e
