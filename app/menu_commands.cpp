#include "app/menu_commands.h"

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

// Entry texts are padded to 41 characters, 05 and 06 to 40.
const std::array<MenuEntry, 17> MENU_ENTRIES = {{
    {"01", "01. Start a new Network/Session          ", StartNewSession},
    {"02", "02. Add new neural nodes                 ", AddNode},
    {"03", "03. Connect node to another node         ", ConnectNodes},
    {"04", "04. Change node descriptions             ", ChangeDescription},
    {"05", "05. Change a connections numeric value  ", ChangeLinkValue},
    {"06", "06. Delete a neural node                ", DeleteNode},
    {"07", "07. Find any 'free space' nodes          ", FindFreeNodes},
    {"08", "08. PRINT ALL configuration, on printer  ", PrintConfigurationReport},
    {"09", "09. Show all currently in use nodes      ", ShowNodesInUse},
    {"10", "10. Load an old network file             ", LoadNetwork},
    {"11", "11. Save current network to a file       ", SaveNetwork},
    {"12", "12. PRINT Node sketch sheets             ", PrintSketchSheets},
    {"13", "13. Display neural node information      ", ShowNodeInformation},
    {"14", "14. Temporarily shut down output of node ", ShutDownNode},
    {"15", "15. Reactivate a shut down node          ", ReactivateNode},
    {"16", "16. Find 'connect paths'                 ", FindConnectPaths},
    {"17", "17. Quit                                 ", nullptr},
}};

}  // namespace korvale
