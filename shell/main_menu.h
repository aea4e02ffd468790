// The main menu: the program's only loop, its 17 commands, the quit question and the farewell.
#pragma once

#include <array>
#include <string_view>

#include "shell/program.h"

namespace korvale {

struct MenuEntry {
  std::string_view choice;  // the two keys that choose it
  std::string_view text;    // as drawn, padded with blanks
  Command command;          // nullptr for ConfirmQuit, which the menu runs itself
};

extern const std::array<MenuEntry, 17> MENU_ENTRIES;

// Runs menu passes until the user quits through ConfirmQuit and the farewell screen; returns then
// (the program ends with a normal exit).
void MainMenu(Program& program);

// One pass: installs GeneralTrap, draws the menu, reads the choice and runs its command under the
// trap in force. Returns false when the user has quit.
bool MenuPass(Program& program);

// Runs a command; a failure under a command trap prints the trap's message and pauses. Under
// GeneralTrap a failure that reaches here ends the command silently.
void RunUnderTrap(Program& program, Command command);

// Draws the finished menu (rows 1 to 23 after its final scroll).
void DrawMenu(Console& console);

// The quit question; returns true when the user quits (after the farewell screen).
bool ConfirmQuit(Console& console);

void ShowFarewell(Console& console);

}  // namespace korvale
