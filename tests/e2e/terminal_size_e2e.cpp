// The program's screen in a terminal larger than its own, and while the terminal changes size under
// it. The program runs on the normal screen, so the shell's lines from before it started stand there
// and in the scrollback; a terminal that grows taller takes lines back from its scrollback into view
// and moves its cursor down with them.
#include <string>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"
#include "support/menu_keys.h"

namespace korvale::e2e {
namespace {

const std::string NOTICE = "Please enlarge the terminal to 80 columns by 25 rows.";

// Blank cells only, from row, column to the end of each row up to the last row.
bool BlankFrom(const TerminalSession& session, int first_row, int column) {
  for (int r = first_row; r <= session.rows(); ++r)
    if (session.Text(r, column, session.columns() - column + 1) != std::string(session.columns() - column + 1, ' '))
      return false;
  return true;
}

// Lines of a shell's output, wider than the program's screen (up to 92 columns), the last leaving the
// cursor below them.
std::string ShellLines(int count) {
  std::string lines;
  for (int line = 1; line <= count; ++line)
    lines += "shell line " + std::to_string(line) + std::string(70, '.') + " shell line end\r\n";
  return lines;
}

bool NoShellLine(const TerminalSession& session) {
  for (int row = 1; row <= session.rows(); ++row)
    if (session.RowText(row).find("shell line") != std::string::npos) return false;
  return true;
}

// Without background colour erase curses clears by writing blanks, starting where it believes the
// cursor stands.
constexpr const char* TERMINAL_WITHOUT_COLOUR_ERASE = "screen";

::testing::AssertionResult NoticeAlone(TerminalSession& session) {
  return session.WaitFor(
      [&] {
        return session.Text(1, 1, static_cast<int>(NOTICE.size())) == NOTICE &&
               BlankFrom(session, 1, static_cast<int>(NOTICE.size()) + 1) && BlankFrom(session, 2, 1);
      },
      "the enlarge notice alone on a blank screen");
}

TEST(TerminalSize, LargerTerminalIsClearedAroundTheScreen) {
  SessionOptions options;
  options.term = TERMINAL_WITHOUT_COLOUR_ERASE;
  options.rows = 30;
  options.columns = 100;
  TerminalSession session(options);
  session.WriteBeforeStart(ShellLines(40));
  ASSERT_TRUE(session.StartAtMenu());
  EXPECT_TRUE(BlankFrom(session, 1, 81)) << session.Dump();
  EXPECT_TRUE(BlankFrom(session, 24, 1)) << session.Dump();
  EXPECT_TRUE(NoShellLine(session)) << session.Dump();
}

TEST(TerminalSize, GrowingTerminalShowsTheProgramsScreenAlone) {
  SessionOptions options;
  options.term = TERMINAL_WITHOUT_COLOUR_ERASE;
  options.scrollback = true;
  TerminalSession session(options);
  session.WriteBeforeStart(ShellLines(30));
  ASSERT_TRUE(session.StartAtMenu());

  session.Resize(22, 80);
  ASSERT_TRUE(NoticeAlone(session));
  session.Resize(24, 80);  // taller, still too small
  ASSERT_TRUE(NoticeAlone(session));

  session.Resize(30, 100);
  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.Text(23, 21, 33) == "Enter desired TWO digit number..." &&
               session.Text(1, 1, 32) == std::string(25, ' ') + "KORVALE" && BlankFrom(session, 24, 1) &&
               BlankFrom(session, 1, 81);
      },
      "the main menu at the top left of a blank screen"));
  EXPECT_TRUE(NoShellLine(session)) << session.Dump();

  // The menu still answers.
  session.Send(QuitChoice());
  EXPECT_TRUE(session.WaitForText(13, 1, "Are you sure you want to quit (Y/N)?"));
}

// LINES and COLUMNS left in the environment (from another terminal, or from before a resize) give
// way to the size the terminal reports: the program draws as it does without them, and shows the
// notice exactly when the terminal itself is too small.
TEST(TerminalSize, LinesAndColumnsGiveWayToTheSizeTheTerminalReports) {
  struct Case {
    const char* name;
    int rows, columns;           // the terminal's
    const char* lines;           // LINES and COLUMNS in the environment
    const char* environment_columns;
  };
  const Case cases[] = {
      {"larger than the terminal", 25, 80, "40", "120"},
      {"smaller than the terminal", 25, 80, "20", "60"},
      {"large enough, in a terminal too small", 24, 80, "25", "80"},
      {"too small, in a larger terminal", 30, 100, "24", "80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionOptions options;
    options.rows = c.rows;
    options.columns = c.columns;
    TerminalSession plain(options);
    options.environment = {{"LINES", c.lines}, {"COLUMNS", c.environment_columns}};
    TerminalSession sized(options);
    if (c.rows < 25) {
      plain.Start();
      sized.Start();
      ASSERT_TRUE(NoticeAlone(plain));
      ASSERT_TRUE(NoticeAlone(sized));
      continue;
    }
    ASSERT_TRUE(plain.StartAtMenu());
    ASSERT_TRUE(sized.StartAtMenu());
    EXPECT_EQ(sized.Dump(), plain.Dump());
    for (TerminalSession* session : {&plain, &sized}) {
      session->Send(QuitChoice() + "y");
      EXPECT_EQ(session->WaitForExit(), Exited(0));
    }
    // The farewell band, the shell's cursor below it.
    EXPECT_EQ(sized.Dump(), plain.Dump());
  }
}

}  // namespace
}  // namespace korvale::e2e
