#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/menu_commands.h"
#include "console/dialogue.h"
#include "support/program_fixture.h"

namespace korvale {
namespace {

using testing::ProgramFixture;

class MainMenuTest : public ProgramFixture {
 protected:
  void ExpectRun(int row, int column, std::string_view text, int fg, int bg) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Cell& c = console.cell(row, column + static_cast<int>(i));
      ASSERT_EQ(c.ch, static_cast<unsigned char>(text[i])) << "row " << row << "\n" << Dump();
      ASSERT_EQ(c.foreground, fg) << "row " << row << " column " << column + i;
      ASSERT_EQ(c.background, bg) << "row " << row << " column " << column + i;
    }
  }

  void ExpectMenuShown() {
    EXPECT_EQ(RowTrimmed(1), std::string(25, ' ') + "KORVALE") << Dump();
    EXPECT_EQ(RowTrimmed(23), std::string(20, ' ') + "Enter desired TWO digit number...") << Dump();
  }
};

TEST_F(MainMenuTest, FinishedMenuStandsOneRowHigher) {
  DrawMenu(console, MENU_ENTRIES);
  ExpectRun(1, 26, "KORVALE", 0, 12);
  ExpectRun(2, 40, "By", 0, 12);
  ExpectRun(3, 26, "     QUILLSTAR       ", 0, 12);
  ExpectRun(4, 1, std::string(80, '^'), 1, 0);
  int row = 5;
  for (const MenuEntry& entry : MENU_ENTRIES) ExpectRun(row++, 21, entry.text, 14, 0);
  EXPECT_EQ(MENU_ENTRIES[4].text.size(), 40u);
  EXPECT_EQ(MENU_ENTRIES[5].text.size(), 40u);
  EXPECT_EQ(MENU_ENTRIES[16].text.size(), 41u);
  EXPECT_EQ(RowTrimmed(5), std::string(20, ' ') + "01. Start a new Network/Session");
  EXPECT_EQ(RowTrimmed(21), std::string(20, ' ') + "17. Quit");
  EXPECT_EQ(RowTrimmed(22), "");
  ExpectRun(23, 21, "Enter desired TWO digit number...", 4, 0);
  EXPECT_EQ(RowTrimmed(24), "");
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 7, 0}));
}

TEST_F(MainMenuTest, InvalidChoicesDrawTheMenuAgain) {
  const Key choices[][2] = {{"1", keys::Enter}, {"1", "8"},      {"0", "0"},         {"0", "A"},
                            {"1", keys::Up},    {"1", " "},      {"\x03", "\x03"}};
  for (const auto& choice : choices) {
    Press(choice[0]);
    Press(choice[1]);
    EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
    ExpectMenuShown();
    EXPECT_EQ(device.keys_left(), 0u);
  }
}

TEST_F(MainMenuTest, CursorOrFunctionKeyStartsANewPassWithoutTakingAnotherKey) {
  for (const Key& key : {keys::Up, keys::PageDown, keys::Delete, keys::Function(1), keys::Function(10)}) {
    device = HeadlessDevice{};
    Press(key);
    Type("17Y");
    EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
    ExpectMenuShown();
    EXPECT_EQ(device.keys_left(), 3u);
    EXPECT_FALSE(MenuPass(program, MENU_ENTRIES)) << "17 after the key quits";
  }
}

TEST_F(MainMenuTest, ChoosingACommandRunsItAndTheNextPassRedrawsTheMenu) {
  Type("09");  // the node listing of an empty store: its message and pause
  Type("x");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...");
  EXPECT_EQ(traps.InForce(), Trap::General);
}

TEST_F(MainMenuTest, QuitWithYOrTheSpaceBarShowsTheFarewellBand) {
  for (const char* key : {"Y", "y", " "}) {
    Type("17");
    Type(key);
    EXPECT_FALSE(MenuPass(program, MENU_ENTRIES)) << key;
    const std::string band[] = {
        "Have a productive day with QUILLSTAR!",
        "A larger version of this program called 'VANTREL'",
        "will handle 200 neural nodes with a +40,000 combination ",
        "fast CPU's recommended - call (555) 014-2290.",
    };
    for (int r = 1; r <= 4; ++r) {
      std::string padded = band[r - 1];
      padded.resize(56, ' ');
      ExpectRun(r, 1, padded, 0, 12);
      EXPECT_EQ(console.cell(r, 57), (Cell{' ', 7, 0}));
    }
    EXPECT_EQ(RowTrimmed(5), "");
    EXPECT_EQ(console.colour(), colours::Ordinary);
  }
}

TEST_F(MainMenuTest, QuitQuestionAsksAgainOnOtherKeysAndNReturnsToTheMenu) {
  Type("17");
  Type("x");
  Press(keys::Enter);
  Type("n");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(RowTrimmed(12), "Quit program (have you saved/resaved your work?)");
  ExpectRun(12, 1, "Quit program", 12, 0);
  ExpectRun(13, 1, "Are you sure you want to quit (Y/N)?", 14, 0);
  EXPECT_EQ(RowTrimmed(14), "");
  EXPECT_EQ(device.keys_left(), 0u);

  Type("17Y");
  MainMenu(program, MENU_ENTRIES);  // returns once the user has quit
  EXPECT_EQ(RowTrimmed(1), "Have a productive day with QUILLSTAR!");
}

// A command whose third step fails while the given trap is in force.
template <Trap trap>
void FailingCommand(Program& program) {
  if (trap != Trap::General) program.traps.Install(trap);
  program.console.ClearScreen();
  program.console.MoveCursor(12, 1);
  program.console.SetColour(12, 0);
  program.console.PrintText("SAVING...", Ending::LineEnd);
  throw StepFailure("the disk is full");
}

TEST_F(MainMenuTest, CommandTrapsPrintTheirMessageAtThePrintPositionThenPause) {
  const struct { Command command; const char* message; } cases[] = {
      {FailingCommand<Trap::SaveFailure>, "Retry-problem with saving..."},
      {FailingCommand<Trap::LoadFailure>, "Retry-problem with loading..."},
      {FailingCommand<Trap::PrinterFailure>, "Printer problem..."},
  };
  for (const auto& c : cases) {
    Type("k");
    Run(c.command);
    EXPECT_EQ(RowTrimmed(13), c.message) << Dump();
    EXPECT_EQ(console.cell(13, 1).foreground, 12);  // the colour of the moment of failure
    EXPECT_EQ(RowTrimmed(15), "Press any key to continue...");
    EXPECT_EQ(console.cell(15, 1).foreground, 4);
    EXPECT_EQ(device.keys_left(), 0u);
    // The next pass installs GeneralTrap again and draws the menu.
    Type("1\r");
    EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
    EXPECT_EQ(traps.InForce(), Trap::General);
  }
}

TEST_F(MainMenuTest, FailureThatNoStepCanSkipEndsTheCommandSilentlyUnderGeneralTrap) {
  Run(FailingCommand<Trap::General>);
  EXPECT_EQ(RowTrimmed(12), "SAVING...");
  EXPECT_EQ(RowTrimmed(13), "");
}

TEST_F(MainMenuTest, FailureBeforeAnyTrapEndsTheProgram) {
  traps.Install(Trap::None);
  EXPECT_THROW(RunUnderTrap(program, FailingCommand<Trap::General>), StepFailure);
}

TEST(Dialogue, YesNoQuestionTakesOnlyYOrNAndShowsNothing) {
  HeadlessDevice device;
  Console console(device);
  device.Type("7");
  device.Press(keys::Enter);
  device.Press(keys::Down);
  device.Type("y");
  EXPECT_EQ(AskYesNo(console), 'Y');
  EXPECT_EQ(console.row_text(1), std::string(80, ' '));
  device.Type("qn");
  EXPECT_EQ(AskYesNo(console), 'N');
  int reprints = 0;
  device.Type("abN");
  EXPECT_EQ(AskYesNo(console, [&] { ++reprints; }), 'N');
  EXPECT_EQ(reprints, 2);
}

TEST(Dialogue, PressAnyKeyPauseInRedThenWhite) {
  HeadlessDevice device;
  Console console(device);
  console.MoveCursor(12, 1);
  console.PrintText("Not valid...", Ending::LineEnd);
  device.Press(keys::Function(3));
  PressAnyKey(console);
  EXPECT_EQ(console.row_text(14).substr(0, 28), "Press any key to continue...");
  EXPECT_EQ(console.cell(14, 1).foreground, 4);
  EXPECT_EQ(console.row(), 15);
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(device.keys_left(), 0u);
}

}  // namespace
}  // namespace korvale
