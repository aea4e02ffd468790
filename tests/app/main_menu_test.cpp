#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "app/menu_commands.h"
#include "console/dialogue.h"
#include "support/menu_keys.h"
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
  for (std::size_t i = 0; i < MENU_ENTRIES.size(); ++i)
    ExpectRun(5 + static_cast<int>(i), 21, MenuEntryText(MENU_ENTRIES, i), 14, 0);
  EXPECT_EQ(MenuEntryText(MENU_ENTRIES, 4).size(), 40u);
  EXPECT_EQ(MenuEntryText(MENU_ENTRIES, 5).size(), 40u);
  EXPECT_EQ(MenuEntryText(MENU_ENTRIES, 16).size(), 41u);
  EXPECT_EQ(RowTrimmed(5), std::string(20, ' ') + "01. Start a new Network/Session");
  EXPECT_EQ(RowTrimmed(21), std::string(20, ' ') + "17. Quit");
  EXPECT_EQ(RowTrimmed(22), "");
  ExpectRun(23, 21, "Enter desired TWO digit number...", 4, 0);
  EXPECT_EQ(RowTrimmed(24), "");
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(console.cell(1, 1), (Cell{' ', 7, 0}));
}

TEST(MenuTable, EntriesAreChosenByTheirPlaceAndOnlyTheLastQuits) {
  EXPECT_EQ(MenuChoice(0), "01");
  EXPECT_EQ(MenuChoice(8), "09");
  EXPECT_EQ(MenuChoice(9), "10");
  EXPECT_EQ(MenuChoice(16), "17");
  for (std::size_t i = 0; i + 1 < MENU_ENTRIES.size(); ++i) EXPECT_NE(MENU_ENTRIES[i].command, nullptr) << i;
  EXPECT_EQ(MENU_ENTRIES.back().command, nullptr);
}

TEST_F(MainMenuTest, EveryEntryRunsItsOwnCommand) {
  // Each command's first question, or its refusal of an empty network, under its own choice.
  const struct { const char* choice; const char* row; int at; } cases[] = {
      {"01", "This is start of a NEW session and definitions,", 12},
      {"02", "Add a node to the configuration,", 12},
      {"03", "No nodes in the system...", 1},
      {"04", "Change a node description,", 12},
      {"05", "Change a numeric value between two nodes,", 12},
      {"06", "Delete a node is that what", 12},
      {"07", "No nodes in system...", 1},
      {"08", "No nodes in system...", 21},  // below the menu, which it does not clear
      {"09", "No nodes in system...", 1},
      {"10", "Load a 'previously saved' file,", 12},
      {"11", "Save current configuration to disk,", 12},
      {"12", "PRINT node sketch sheets,", 12},
      {"13", "Show node information,", 12},
      {"14", "Temporarily 'shut down' a nodes output,", 12},
      {"15", "Reactivate 'shut down' nodes,", 12},
      {"16", "Find route between two nodes,", 12},
  };
  ASSERT_EQ(std::size(cases), MENU_ENTRIES.size() - 1);
  for (const auto& c : cases) {
    Type(c.choice);
    EXPECT_THROW(MenuPass(program, MENU_ENTRIES), ScriptExhausted) << c.choice;
    EXPECT_EQ(RowTrimmed(c.at), c.row) << c.choice << "\n" << Dump();
  }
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
    Type(QuitChoice() + "Y");
    EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
    ExpectMenuShown();
    EXPECT_EQ(device.keys_left(), 3u);
    EXPECT_FALSE(MenuPass(program, MENU_ENTRIES)) << "17 after the key quits";
  }
}

TEST_F(MainMenuTest, ChoosingACommandRunsItAndTheNextPassRedrawsTheMenu) {
  Type("09");  // the node listing of an empty network: its message and pause
  Type("x");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...");
  EXPECT_EQ(traps.InForce(), Trap::GeneralTrap);
}

TEST_F(MainMenuTest, QuitWithYOrTheSpaceBarShowsTheFarewellBand) {
  for (const char* key : {"Y", "y", " "}) {
    Type(QuitChoice());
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
  Type(QuitChoice());
  Type("x");
  Press(keys::Enter);
  Type("n");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(RowTrimmed(12), "Quit program (have you saved/resaved your work?)");
  ExpectRun(12, 1, "Quit program", 12, 0);
  ExpectRun(13, 1, "Are you sure you want to quit (Y/N)?", 14, 0);
  EXPECT_EQ(RowTrimmed(14), "");
  EXPECT_EQ(device.keys_left(), 0u);

  Type(QuitChoice() + "Y");
  MainMenu(program, MENU_ENTRIES);  // returns once the user has quit
  EXPECT_EQ(RowTrimmed(1), "Have a productive day with QUILLSTAR!");
}

// A command whose third step fails while the given trap is in force.
template <Trap trap>
void FailingCommand(Program& program) {
  if (trap != Trap::GeneralTrap) program.traps.Install(trap);
  program.console.ClearScreen();
  program.console.MoveCursor(12, 1);
  program.console.SetColour(12, 0);
  program.console.PrintText("SAVING...", Ending::LineEnd);
  throw StepFailure("the disk is full");
}

TEST_F(MainMenuTest, CommandTrapsPrintTheirMessageAtThePrintPositionThenPause) {
  const struct { Command command; const char* message; } cases[] = {
      {FailingCommand<Trap::SaveFailureTrap>, "Retry-problem with saving..."},
      {FailingCommand<Trap::LoadFailureTrap>, "Retry-problem with loading..."},
      {FailingCommand<Trap::PrinterFailureTrap>, "Printer problem..."},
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
    EXPECT_EQ(traps.InForce(), Trap::GeneralTrap);
  }
}

TEST_F(MainMenuTest, FailureThatNoStepCanSkipEndsTheCommandSilentlyUnderGeneralTrap) {
  Run(FailingCommand<Trap::GeneralTrap>);
  EXPECT_EQ(RowTrimmed(12), "SAVING...");
  EXPECT_EQ(RowTrimmed(13), "");
}

TEST_F(MainMenuTest, FailureBeforeAnyTrapEndsTheProgram) {
  traps.Install(Trap::None);
  EXPECT_THROW(RunUnderTrap(program, FailingCommand<Trap::GeneralTrap>), StepFailure);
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
