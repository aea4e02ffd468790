#include "commands/editing/add_node.h"

#include <cstdint>
#include <optional>
#include <string>

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// The user's number: asked again below after "Too large or too small..." until it lies in 1 to
// NODE_LIMIT as typed.
int ReadNodeToAdd(Console& console) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "Enter Node # to be added:");
    const float typed = NumberFromText(console.ReadLine());
    if (typed >= 1 && typed <= NODE_LIMIT) return *RoundToWhole(typed);
    console.PrintText("Too large or too small...", Ending::LineEnd);
  }
}

std::string ReadNewDescription(Console& console) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "Enter its 80 character/1 line description:");
    std::string line = console.ReadLine();
    if (line.size() <= ENTRY_LIMIT) return line;
    console.PrintText("Too long...", Ending::LineEnd);
  }
}

}  // namespace

void AddNode(Program& program) {
  Console& console = program.console;
  Network& network = program.network;

  if (!ConfirmCommand(console, "Add a node to the configuration,",
                      "is that what you want (Y/N)?"))
    return;

  if (network.TopNode() == 0) {
    PrintAndPause(console, "No nodes in the system...");
    return;
  }

  for (;;) {
    console.ClearScreen();
    console.MoveCursor(7, 1);
    PrintPrompt(console, "Do you want system to find an unused node for you (Y/N)?");
    int n = 0;
    if (AskYesNo(console) == 'Y') {
      const std::optional<int> free = network.LowestFreeNode();
      if (!free) {
        PrintAndPause(console, "All nodes in use...");
        return;
      }
      n = *free;
      console.PrintText("", Ending::LineEnd);
      console.PrintText("System selected node #", Ending::Tight);
      console.PrintNumber(n, Ending::Tight);
      PrintAndPause(console, " for you.");
    } else {
      n = ReadNodeToAdd(console);
      if (network.InUse(n)) {
        PrintAndPause(console, "Already in use...");
        continue;
      }
    }

    const std::string description = ReadNewDescription(console);
    network.PutInUse(n);
    network.Describe(n, description);

    console.ClearScreen();
    console.MoveCursor(7, 1);
    console.PrintText("Add another (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'N') return;
  }
}

}  // namespace korvale
