#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/traps.h"
#include "console/headless_device.h"
#include "support/program_fixture.h"

namespace korvale {
namespace {

using testing::ProgramFixture;

class ConsoleTest : public ProgramFixture {
 protected:
  // The column where text starts on a row, 0 when the row is blank.
  int StartOf(int row, std::string_view text) const {
    const auto at = Row(row).find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  }
};

TEST_F(ConsoleTest, FullRowThenLineEndMovesDownOneRowOnly) {
  console.PrintText(std::string(80, 'x'), Ending::Tight);
  EXPECT_EQ(console.row(), 1);
  EXPECT_TRUE(console.pending_wrap());
  console.PrintText("", Ending::LineEnd);
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 1);
  console.PrintText("next", Ending::Tight);
  EXPECT_EQ(RowTrimmed(2), "next");
}

TEST_F(ConsoleTest, PendingWrapSendsTheNextCharacterToTheNextRow) {
  console.MoveCursor(3, 78);
  console.PrintText("abcd", Ending::Tight);  // does not fit: starts on row 4
  EXPECT_EQ(RowTrimmed(3), "");
  EXPECT_EQ(RowTrimmed(4), "abcd");
  console.MoveCursor(3, 78);
  console.PrintText("xyz", Ending::Tight);  // fits exactly, to column 80
  EXPECT_EQ(Row(3).substr(77), "xyz");
  console.MoveCursor(5, 79);
  console.PrintText("d", Ending::Tight);
  console.PrintText("e", Ending::Tight);
  console.PrintText("f", Ending::Tight);
  EXPECT_EQ(Row(5).substr(78), "de");
  EXPECT_EQ(RowTrimmed(6), "f");
}

TEST_F(ConsoleTest, ItemsThatDoNotFitStartANewRowUnlessAtColumnOne) {
  console.MoveCursor(1, 2);
  console.PrintText(std::string(80, 'a'), Ending::Tight);
  EXPECT_EQ(RowTrimmed(1), "");
  EXPECT_EQ(Row(2), std::string(80, 'a'));
  console.MoveCursor(5, 1);
  console.PrintText(std::string(100, 'b'), Ending::LineEnd);  // longer than a row: continues below
  EXPECT_EQ(Row(5), std::string(80, 'b'));
  EXPECT_EQ(RowTrimmed(6), std::string(20, 'b'));
  EXPECT_EQ(console.row(), 7);
}

TEST_F(ConsoleTest, LineEndOnRow24ScrollsRowsOneTo24Only) {
  console.SetColour(2, 15);
  console.ClearScreen();
  console.SetColour(7, 0);
  console.MoveCursor(1, 1);
  console.PrintText("first", Ending::LineEnd);
  console.MoveCursor(2, 1);
  console.PrintText("second", Ending::LineEnd);
  console.MoveCursor(24, 1);
  console.PrintText("last", Ending::LineEnd);
  EXPECT_EQ(RowTrimmed(1), "second");
  EXPECT_EQ(RowTrimmed(23), "last");
  EXPECT_EQ(RowTrimmed(24), "");
  EXPECT_EQ(console.cell(24, 1), (Cell{' ', 7, 0}));  // blanked in the current pair
  EXPECT_EQ(console.cell(25, 1), (Cell{' ', 2, 15})); // row 25 untouched
  EXPECT_EQ(console.row(), 24);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(ConsoleTest, NextZonePutsFiveItemsOnARow) {
  for (std::int16_t n = 1; n <= 6; ++n) console.PrintNumber(n, Ending::NextZone);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(StartOf(1, " " + std::to_string(n) + " "), 1 + 14 * (n - 1));
  EXPECT_EQ(RowTrimmed(2), " 6");
}

TEST_F(ConsoleTest, NextZoneFromAZoneStartMovesOnAWholeZone) {
  console.PrintText(std::string(14, 'z'), Ending::NextZone);  // ends standing on column 15
  EXPECT_EQ(console.column(), 29);
  console.MoveCursor(2, 40);
  console.PrintText(std::string(15, 'y'), Ending::NextZone);  // ends in column 54: zone 57 follows
  EXPECT_EQ(console.row(), 2);
  EXPECT_EQ(console.column(), 57);
  console.MoveCursor(3, 40);
  console.PrintText(std::string(17, 'w'), Ending::NextZone);  // ends in column 56: a line end
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(ConsoleTest, TabToAndPrintSpaces) {
  console.TabTo(29);
  EXPECT_EQ(console.column(), 29);
  console.MoveCursor(3, 40);
  console.TabTo(29);  // already past: a line end first
  EXPECT_EQ(console.row(), 4);
  EXPECT_EQ(console.column(), 29);
  console.MoveCursor(6, 1);
  console.PrintSpaces(85);  // taken modulo 80
  EXPECT_EQ(console.column(), 6);
}

TEST_F(ConsoleTest, ClearScreenFillsEveryCellInTheCurrentPair) {
  console.PrintText("text", Ending::LineEnd);
  console.SetColour(0, 12);
  console.ClearScreen();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.cell(r, c), (Cell{' ', 0, 12})) << r << "," << c;
  EXPECT_EQ(console.row(), 1);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(ConsoleTest, NumbersCarryTheirOwnBlanks) {
  console.PrintText("For Node #", Ending::Tight);
  console.PrintNumber(std::int16_t{1}, Ending::Tight);
  console.PrintText(" enter up to a 80 character/1 line description or,", Ending::LineEnd);
  EXPECT_EQ(RowTrimmed(1), "For Node # 1  enter up to a 80 character/1 line description or,");
  EXPECT_EQ(console.cell(1, 3), (Cell{'r', 7, 0}));
}

TEST_F(ConsoleTest, FailingStepIsSkippedUnderGeneralTrap) {
  traps.Install(Trap::GeneralTrap);
  console.MoveCursor(5, 5);
  console.MoveCursor(25, 1);
  console.SetColour(16, 0);
  console.PrintText("here", Ending::Tight);
  EXPECT_EQ(StartOf(5, "here"), 5);
  EXPECT_EQ(console.cell(5, 5).foreground, 7);
}

TEST_F(ConsoleTest, FailingStepTravelsUnderCommandTraps) {
  traps.Install(Trap::SaveFailureTrap);
  EXPECT_THROW(console.MoveCursor(0, 1), StepFailure);
  traps.Install(Trap::None);
  EXPECT_THROW(console.SetColour(7, -1), StepFailure);
}

TEST_F(ConsoleTest, ReadLineEchoesCorrectsAndEndsAtTheNextRow) {
  console.MoveCursor(14, 1);
  Type("abX");
  Press(keys::Backspace);
  Type("c");
  Press(keys::Left);
  Press(keys::Function(1));
  Type("\x1b\x03\t");  // Escape, Ctrl-C, Tab: ignored
  Press(keys::Enter);
  EXPECT_EQ(console.ReadLine(), "abc");
  EXPECT_EQ(RowTrimmed(14), "abc");
  EXPECT_EQ(console.row(), 15);
  EXPECT_EQ(console.column(), 1);
}

TEST_F(ConsoleTest, ReadLineAcceptsLongLinesAndBacksUpAcrossTheWrap) {
  console.MoveCursor(10, 1);
  Type(std::string(81, 'q'));
  Press(keys::Backspace);
  Press(keys::Backspace);
  Press(keys::Enter);
  EXPECT_EQ(console.ReadLine(), std::string(79, 'q'));
  EXPECT_EQ(Row(10), std::string(79, 'q') + " ");
  EXPECT_EQ(RowTrimmed(11), "");
  EXPECT_EQ(console.row(), 11);

  console.MoveCursor(1, 1);
  Type(std::string(300, 'r'));
  Press(keys::Enter);
  EXPECT_EQ(console.ReadLine().size(), READ_LINE_LIMIT);
}

TEST_F(ConsoleTest, EmptyScriptFailsTheTestInsteadOfWaiting) {
  console.PrintText("waiting here", Ending::LineEnd);
  try {
    console.WaitKey();
    FAIL() << "no key was scripted";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("waiting here"), std::string::npos);
  }
  EXPECT_EQ(console.PollKey(), "");
}

}  // namespace
}  // namespace korvale
