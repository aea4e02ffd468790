// The title screen shown once at start-up, before the first main menu: the maker's emblem, the
// product title, the equipment page and the thanks page with the maker's address.
#pragma once

#include <string_view>

#include "console/console.h"

namespace korvale {

// The maker's telephone number, on the thanks page and the farewell screen (fictional).
inline constexpr std::string_view MAKER_TELEPHONE = "(555) 014-2290";

// Shows the four pages in order: the emblem for about two seconds, the title for about three, then
// the equipment and thanks pages, each until the space bar. Keys typed during the timed pages stay
// queued for the equipment page. Ends on a cleared screen in 7 on 0. Installs no trap and touches
// nothing of the network.
void ShowTitleScreen(Console& console);

// Waits until the seconds of the clock's time of day have advanced by at least seconds (counted
// across the turn of a minute), sleeping between readings. The wait ends on the first reading that
// many clock seconds on: between seconds - 1 and seconds real seconds. For seconds below 60.
void WaitSeconds(Console& console, int seconds);

// Prints the light grey "Hit Space Bar To Continue" bar at the print position, takes keys until one
// is the space bar (every other key, Enter included, is taken and ignored), then clears the screen
// in 7 on 0.
void WaitForSpaceBar(Console& console);

}  // namespace korvale
