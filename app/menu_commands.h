// The program's main menu: the 17 entries, each with its two digits, its text and its command.
#pragma once

#include <array>

#include "app/main_menu.h"

namespace korvale {

extern const std::array<MenuEntry, 17> MENU_ENTRIES;

}  // namespace korvale
