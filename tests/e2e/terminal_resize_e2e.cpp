// The program's screen while the terminal changes size under it. A terminal that grows taller takes
// lines back from its scrollback into view and moves its cursor down with them; the shell's lines from
// before the program started are among them, since the program runs on the normal screen.
#include <string>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"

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

::testing::AssertionResult NoticeAlone(TerminalSession& session) {
  return session.WaitFor(
      [&] {
        return session.Text(1, 1, static_cast<int>(NOTICE.size())) == NOTICE &&
               BlankFrom(session, 1, static_cast<int>(NOTICE.size()) + 1) && BlankFrom(session, 2, 1);
      },
      "the enlarge notice alone on a blank screen");
}

TEST(ResizedTerminal, GrowingTerminalShowsTheProgramsScreenAlone) {
  SessionOptions options;
  // Without background colour erase curses clears by writing blanks, starting where it believes the
  // cursor stands.
  options.term = "screen";
  options.scrollback = true;
  TerminalSession session(options);
  std::string shell;
  for (int line = 1; line <= 30; ++line) shell += "shell line " + std::to_string(line) + "\r\n";
  session.WriteBeforeStart(shell);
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
  for (int row = 1; row <= session.rows(); ++row)
    EXPECT_EQ(session.RowText(row).find("shell line"), std::string::npos) << session.Dump();

  // The menu still answers.
  session.Send("17");
  EXPECT_TRUE(session.WaitForText(13, 1, "Are you sure you want to quit (Y/N)?"));
}

}  // namespace
}  // namespace korvale::e2e
