#include "shell/main_menu.h"

#include <string>

#include "network/add_node.h"
#include "network/change_description.h"
#include "network/change_link_value.h"
#include "network/connect_nodes.h"
#include "network/delete_node.h"
#include "network/new_session.h"
#include "network/shut_down.h"
#include "query/free_nodes.h"
#include "query/node_information.h"
#include "query/node_listings.h"
#include "query/path_finder.h"
#include "reports/configuration_report.h"
#include "reports/sketch_sheets.h"
#include "shell/dialogue.h"
#include "shell/title_screen.h"
#include "storage/network_file_commands.h"

namespace korvale {
namespace {

std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace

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

void DrawMenu(Console& console) {
  console.ClearScreen();
  console.MoveCursor(2, 26);
  console.SetColour(0, 12);
  console.PrintText("KORVALE", Ending::LineEnd);
  console.MoveCursor(3, 40);
  console.PrintText("By", Ending::LineEnd);
  console.MoveCursor(4, 26);
  console.PrintText("     QUILLSTAR       ", Ending::LineEnd);
  console.SetColour(1, 0);
  console.PrintText(std::string(80, '^'), Ending::LineEnd);
  console.SetColour(colours::MenuEntry);
  int row = 6;
  for (const MenuEntry& entry : MENU_ENTRIES) {
    console.MoveCursor(row++, 21);
    console.PrintText(entry.text, Ending::LineEnd);
  }
  console.SetColour(colours::Pause);
  console.MoveCursor(24, 21);
  // The line end on row 24 scrolls the menu up one row into its final place.
  console.PrintText("Enter desired TWO digit number...", Ending::LineEnd);
  console.SetColour(colours::Ordinary);
}

void ShowFarewell(Console& console) {
  console.ClearScreen();
  console.SetColour(0, 12);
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

void RunUnderTrap(Program& program, Command command) {
  try {
    command(program);
  } catch (const StepFailure&) {
    const Trap trap = program.traps.InForce();
    if (trap == Trap::None) throw;
    if (trap == Trap::General) return;  // a failure no step could skip: the command ends
    // The network file, if open, was closed as the failure left the command.
    program.console.PrintText(TrapMessage(trap), Ending::LineEnd);
    PressAnyKey(program.console);
  }
}

bool MenuPass(Program& program) {
  program.traps.Install(Trap::General);
  DrawMenu(program.console);
  std::string choice = program.console.WaitKey();
  // A cursor or function key is no command: a new pass starts at once, without a second key.
  if (choice.size() != 1) return true;
  choice += program.console.WaitKey();
  if (choice == "17") return !ConfirmQuit(program.console);
  for (const MenuEntry& entry : MENU_ENTRIES)
    if (entry.choice == choice && entry.command != nullptr) RunUnderTrap(program, entry.command);
  return true;
}

void MainMenu(Program& program) {
  while (MenuPass(program)) {
  }
}

}  // namespace korvale
