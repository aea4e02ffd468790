#include "commands/editing/delete_node.h"

#include <optional>

#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {

void DeleteNode(Program& program) {
  Console& console = program.console;
  Network& network = program.network;

  float typed = 0;
  for (;;) {
    if (!ConfirmCommand(console, "Delete a node is that what", "you want to do (Y/N)?")) {
      console.ClearScreen();
      return;
    }

    console.ClearScreen();
    if (NoNodesInSystem(program)) {
      console.ClearScreen();
      return;
    }

    console.MoveCursor(12, 1);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);

    console.ClearScreen();
    console.MoveCursor(7, 1);
    PrintPrompt(console, "Enter node # to be deleted:");
    typed = NumberFromText(console.ReadLine());
    const std::optional<std::int16_t> node = RoundToWhole(typed);
    if (node && network.InUse(*node)) break;
    PrintAndPause(console, "Not in system...");
  }

  console.ClearScreen();
  console.MoveCursor(12, 36);
  PrintPrompt(console, "PROCESSING!");
  network.DeleteNodeTypedAs(typed);
  console.ClearScreen();
}

}  // namespace korvale
