// The menu's choices as the tests type them, taken from the program's table.
#pragma once

#include <string>

#include "app/menu_commands.h"

namespace korvale {

// The two keys of the quit entry, the last of the menu.
inline std::string QuitChoice() { return MenuChoice(MENU_ENTRIES.size() - 1); }

}  // namespace korvale
