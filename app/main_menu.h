// The main menu: the program's only loop over a table of commands, the quit question and the
// farewell. The table itself belongs to the program (app/menu_commands.h), which hands it over.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "commands/program.h"

namespace korvale {

// One command of the menu. The entry at index i (from 0) is chosen with i + 1 in two digits and
// drawn as «nn. label».
struct MenuEntry {
  std::string_view label;  // as drawn after «nn. », padded with blanks
  Command command;         // nullptr for ConfirmQuit, which the menu runs itself
};

using MenuEntries = std::span<const MenuEntry>;

// How many entries the menu has room for: rows 6 to 23, between the heading and the prompt.
inline constexpr std::size_t MENU_ROOM = 18;

// The two keys that choose the entry at index (from 0): «01», «02» ...
std::string MenuChoice(std::size_t index);

// The entry at index as the menu draws it: its choice, «. » and its label.
std::string MenuEntryText(MenuEntries entries, std::size_t index);

// Runs menu passes until the user quits through ConfirmQuit and the farewell screen; returns then
// (the program ends with a normal exit).
void MainMenu(Program& program, MenuEntries entries);

// One pass: installs Trap::GeneralTrap, draws the menu, reads the choice and runs its command under
// the trap in force. Returns false when the user has quit.
bool MenuPass(Program& program, MenuEntries entries);

// Runs a command (or any step that installs a command trap first); a failure under a command trap
// prints the trap's message and pauses. Under Trap::GeneralTrap a failure that reaches here ends
// the command silently.
void RunUnderTrap(Program& program, const std::function<void(Program&)>& command);

// Draws the finished menu (rows 1 to 23 after its final scroll): the entries from row 5 down.
void DrawMenu(Console& console, MenuEntries entries);

// The quit question; returns true when the user quits (after the farewell screen).
bool ConfirmQuit(Console& console);

void ShowFarewell(Console& console);

}  // namespace korvale
