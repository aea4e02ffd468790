// The real program in a terminal: the title screen's four pages at start-up, then the menu.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"

namespace korvale::e2e {
namespace {

const int BLACK = PaletteIndexOf(0), BLUE = PaletteIndexOf(1), GREEN = PaletteIndexOf(2), RED = PaletteIndexOf(4),
          WHITE = PaletteIndexOf(7), YELLOW = PaletteIndexOf(14), BRIGHT_WHITE = PaletteIndexOf(15);

const std::string SPACE_BAR_PROMPT =
    "                           Hit Space Bar To Continue                           ";  // 79 columns

::testing::AssertionResult CellIs(const TerminalSession& session, int row, int column, char32_t ch, int fg, int bg) {
  const CellInfo cell = session.Cell(row, column);
  if (cell.ch == ch && cell.foreground == fg && cell.background == bg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << ", column " << column << " holds U+" << std::hex
                                       << static_cast<unsigned>(cell.ch) << std::dec << " in " << cell.foreground
                                       << " on " << cell.background << "\n"
                                       << session.Dump();
}

// Each page is waited for by the last of its cells to be sent (the terminal sends changed cells top to
// bottom), so that the whole page stands before it is checked.
TEST(TitleScreenInTerminal, FourPagesThenTheMenu) {
  TerminalSession session;
  session.Start();

  // The emblem: green blocks and half blocks on light grey (background 15 shows as 7).
  ASSERT_TRUE(session.WaitForText(18, 25, "QUILLSTAR PRESENTS"));
  EXPECT_TRUE(CellIs(session, 18, 25, U'Q', RED, WHITE));
  EXPECT_TRUE(CellIs(session, 1, 1, U' ', GREEN, WHITE));
  EXPECT_TRUE(CellIs(session, 2, 31, U' ', BRIGHT_WHITE, GREEN));
  EXPECT_TRUE(CellIs(session, 9, 35, U'\u2584', GREEN, WHITE));
  EXPECT_TRUE(CellIs(session, 11, 42, U'\u2580', GREEN, WHITE));
  EXPECT_TRUE(CellIs(session, 12, 43, U'\u2584', GREEN, WHITE));
  EXPECT_EQ(session.Text(16, 31, 18), "Q U I L L S T A R ");

  // Keys typed on the timed pages wait for the equipment page, which ignores all but the space bar.
  session.Send("x\r");
  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.Text(4, 20, 27) == "KORVALE - SHAREWARE VERSION" && session.Cell(17, 71).background == BLACK;
      },
      "the title page"));
  EXPECT_TRUE(CellIs(session, 4, 20, U'K', YELLOW, WHITE));
  EXPECT_TRUE(CellIs(session, 16, 29, U'Q', BLUE, WHITE));
  EXPECT_TRUE(CellIs(session, 17, 11, U' ', BRIGHT_WHITE, BLACK));

  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.Text(9, 1, 17) == "Equipment needed:" && session.Text(13, 1, 79) == SPACE_BAR_PROMPT;
      },
      "the equipment page"));
  EXPECT_EQ(session.Text(9, 1, 52), "Equipment needed: 1) IBM-PC/XT/AT/386 or compatible.");
  EXPECT_EQ(session.Text(12, 1, 28), "                  4) Printer");
  EXPECT_TRUE(CellIs(session, 13, 28, U'H', BLUE, WHITE));
  session.Pump(std::chrono::milliseconds{300});
  EXPECT_EQ(session.Text(9, 1, 17), "Equipment needed:") << session.Dump();

  session.Send(" ");
  ASSERT_TRUE(session.WaitFor(
      [&] {
        return session.Text(5, 1, 35) == "Send all inquiries and feedback to:" &&
               session.RowText(12) == std::string(80, ' ');
      },
      "the thanks page"));
  EXPECT_EQ(session.Text(1, 15, 27), "We hope you find this to be");
  EXPECT_EQ(session.Text(11, 29, 24), "Telephone (555) 014-2290");
  EXPECT_EQ(session.Text(13, 1, 79), SPACE_BAR_PROMPT);

  session.Send(" ");
  EXPECT_TRUE(session.WaitForMenu());
}

}  // namespace
}  // namespace korvale::e2e
