#include "commands/queries/node_listings.h"

#include <string>

#include "console/dialogue.h"

namespace korvale {

void ShowNodesInUse(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  console.ClearScreen();
  if (NoNodesInSystem(program)) return;
  int counter = 1;
  console.MoveCursor(12, 1);
  console.PrintText("Next screen starts showing all active node numbers, 75-76 nodes per screen:",
                    Ending::LineEnd);
  PressAnyKey(console);
  console.ClearScreen();
  for (int i : network.NodesInUse()) {
    if (counter % 76 == 0) {
      PressAnyKey(console);
      console.ClearScreen();
    }
    console.PrintNumber(i, Ending::NextZone);
    ++counter;
  }
  PressAnyKey(console);
  console.ClearScreen();
  console.MoveCursor(12, 1);
  console.PrintText("Display all node descriptions (Y/N)?", Ending::LineEnd);
  if (AskYesNo(console) == 'Y') ListNodeDescriptions(program);
}

void ListNodeDescriptions(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  console.ClearScreen();
  int counter = 1;
  PrintPrompt(console, "NODE DESCRIPTIONS:");
  console.PrintText(std::string(79, '-'), Ending::LineEnd);
  for (int i : network.NodesInUse()) {
    if (counter % 10 == 0) {
      PressAnyKey(console);
      console.ClearScreen();
    }
    console.PrintText("Node #", Ending::Tight);
    console.PrintNumber(i, Ending::Tight);
    console.PrintText(" is", Ending::LineEnd);
    console.PrintText(network.DescriptionOf(i), Ending::LineEnd);
    ++counter;
  }
  PressAnyKey(console);
}

}  // namespace korvale
