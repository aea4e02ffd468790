// The program's main menu: one entry for each command, in the order of their choices. A command is
// added to the menu by its row here; its choice, its place on the screen and the menu's size follow
// from the row's place in the table.
#pragma once

#include <array>

#include "app/main_menu.h"
#include "commands/editing/add_node.h"
#include "commands/editing/change_description.h"
#include "commands/editing/change_link_value.h"
#include "commands/editing/connect_nodes.h"
#include "commands/editing/delete_node.h"
#include "commands/editing/new_session.h"
#include "commands/editing/shut_down.h"
#include "commands/files/network_file_commands.h"
#include "commands/queries/free_nodes.h"
#include "commands/queries/node_information.h"
#include "commands/queries/node_listings.h"
#include "commands/queries/path_finder.h"
#include "commands/reports/configuration_report.h"
#include "commands/reports/sketch_sheets.h"

namespace korvale {

// Labels are padded to 37 characters, those of 05 and 06 to 36, as the menu has always shown them.
inline constexpr auto MENU_ENTRIES = std::to_array<MenuEntry>({
    {"Start a new Network/Session          ", StartNewSession},
    {"Add new neural nodes                 ", AddNode},
    {"Connect node to another node         ", ConnectNodes},
    {"Change node descriptions             ", ChangeDescription},
    {"Change a connections numeric value  ", ChangeLinkValue},
    {"Delete a neural node                ", DeleteNode},
    {"Find any 'free space' nodes          ", FindFreeNodes},
    {"PRINT ALL configuration, on printer  ", PrintConfigurationReport},
    {"Show all currently in use nodes      ", ShowNodesInUse},
    {"Load an old network file             ", LoadNetwork},
    {"Save current network to a file       ", SaveNetwork},
    {"PRINT Node sketch sheets             ", PrintSketchSheets},
    {"Display neural node information      ", ShowNodeInformation},
    {"Temporarily shut down output of node ", ShutDownNode},
    {"Reactivate a shut down node          ", ReactivateNode},
    {"Find 'connect paths'                 ", FindConnectPaths},
    {"Quit                                 ", nullptr},
});
static_assert(MENU_ENTRIES.size() <= MENU_ROOM, "the menu has no room for more entries");

}  // namespace korvale
