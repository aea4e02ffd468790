#include "commands/editing/change_description.h"

#include <string>

#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {

void ChangeDescription(Program& program) {
  Console& console = program.console;
  Network& network = program.network;

  if (!ConfirmCommand(console, "Change a node description,",
                      "is that what you want (Y/N)?"))
    return;

  if (NoNodesInSystem(program)) return;

  for (;;) {
    console.ClearScreen();
    console.MoveCursor(12, 1);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);

    console.ClearScreen();
    console.MoveCursor(7, 1);
    PrintPrompt(console, "Enter Node # for which a new description will be used:");
    const float typed = NumberFromText(console.ReadLine());
    // The range is NODE_LIMIT, not the top node: a free number below the limit is "not in
    // configuration".
    if (typed < 1 || typed > NODE_LIMIT) {
      PrintAndPause(console, "Out of range value...");
      continue;
    }
    const int node = *RoundToWhole(typed);
    if (!network.InUse(node)) {
      PrintAndPause(console, "Node not in configuration...");
      continue;
    }

    console.PrintText("", Ending::LineEnd);
    console.PrintText("Description =", Ending::LineEnd);
    console.PrintText(network.DescriptionOf(node), Ending::LineEnd);

    std::string description;
    for (;;) {
      console.PrintText("", Ending::LineEnd);
      PrintPrompt(console, "Enter new, up to 80 character/1 line description:");
      description = console.ReadLine();
      if (description.size() <= ENTRY_LIMIT) break;
      console.PrintText("Greater than one line/80 characters...", Ending::LineEnd);
    }
    network.Describe(node, description);

    console.ClearScreen();
    console.MoveCursor(7, 1);
    PrintPrompt(console, "Another change wanted (Y/N)?");
    if (AskYesNo(console) == 'N') return;
  }
}

}  // namespace korvale
