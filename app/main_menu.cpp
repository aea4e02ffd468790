#include "app/main_menu.h"

#include <string>

#include "app/title_screen.h"
#include "console/dialogue.h"

namespace korvale {
namespace {

std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace

std::string MenuChoice(std::size_t index) {
  std::string choice(index + 1 < 10 ? 1 : 0, '0');
  return choice.append(std::to_string(index + 1));
}

std::string MenuEntryText(MenuEntries entries, std::size_t index) {
  return MenuChoice(index).append(". ").append(entries[index].label);
}

void DrawMenu(Console& console, MenuEntries entries) {
  console.ClearScreen();
  console.MoveCursor(2, 26);
  console.SetColour(colours::Banner);
  console.PrintText("KORVALE", Ending::LineEnd);
  console.MoveCursor(3, 40);
  console.PrintText("By", Ending::LineEnd);
  console.MoveCursor(4, 26);
  console.PrintText("     QUILLSTAR       ", Ending::LineEnd);
  console.SetColour(colours::MenuRule);
  console.PrintText(std::string(80, '^'), Ending::LineEnd);
  console.SetColour(colours::MenuEntry);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    console.MoveCursor(6 + static_cast<int>(i), 21);
    console.PrintText(MenuEntryText(entries, i), Ending::LineEnd);
  }
  console.SetColour(colours::Pause);
  console.MoveCursor(24, 21);
  // The line end on row 24 scrolls the menu up one row into its final place.
  console.PrintText("Enter desired TWO digit number...", Ending::LineEnd);
  console.SetColour(colours::Ordinary);
}

void ShowFarewell(Console& console) {
  console.ClearScreen();
  console.SetColour(colours::Banner);
  console.PrintText(PadRight("Have a productive day with QUILLSTAR!", 56), Ending::LineEnd);
  console.PrintText(PadRight("A larger version of this program called 'VANTREL'", 56), Ending::LineEnd);
  console.PrintText(PadRight("will handle 200 neural nodes with a +40,000 combination ", 56), Ending::LineEnd);
  console.PrintText(PadRight("fast CPU's recommended - call " + std::string(MAKER_TELEPHONE) + ".", 56), Ending::LineEnd);
  console.SetColour(colours::Ordinary);
}

bool ConfirmQuit(Console& console) {
  for (;;) {
    console.ClearScreen();
    console.MoveCursor(12, 1);
    console.SetColour(colours::Prompt);
    console.PrintText("Quit program (have you saved/resaved your work?)", Ending::LineEnd);
    console.SetColour(colours::MenuEntry);
    console.PrintText("Are you sure you want to quit (Y/N)?", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    const Key key = UpperKey(console.WaitKey());
    if (key == " " || key == "Y") {
      ShowFarewell(console);
      return true;
    }
    if (key == "N") return false;
  }
}

void RunUnderTrap(Program& program, const std::function<void(Program&)>& command) {
  try {
    command(program);
  } catch (const StepFailure&) {
    const Trap trap = program.traps.InForce();
    if (trap == Trap::None) throw;
    if (trap == Trap::GeneralTrap) return;  // a failure no step could skip: the command ends
    // The network file, if open, was closed as the failure left the command.
    program.console.PrintText(TrapMessage(trap), Ending::LineEnd);
    PressAnyKey(program.console);
  }
}

bool MenuPass(Program& program, MenuEntries entries) {
  program.traps.Install(Trap::GeneralTrap);
  DrawMenu(program.console, entries);
  std::string choice = program.console.WaitKey();
  // A cursor or function key is no command: a new pass starts at once, without a second key.
  if (choice.size() != 1) return true;
  choice += program.console.WaitKey();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (MenuChoice(i) != choice) continue;
    if (entries[i].command == nullptr) return !ConfirmQuit(program.console);
    RunUnderTrap(program, entries[i].command);
    break;
  }
  return true;
}

void MainMenu(Program& program, MenuEntries entries) {
  while (MenuPass(program, entries)) {
  }
}

}  // namespace korvale
