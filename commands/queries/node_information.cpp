#include "commands/queries/node_information.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// One entry of a list: the node number on its line, its description on the next. A slot entry
// that is no node number has no description: its line stays empty.
void PrintListEntry(Console& console, const Network& network, int node) {
  console.PrintNumber(node, Ending::LineEnd);
  console.PrintText(IsNodeNumber(node) ? network.DescriptionOf(node) : std::string_view(), Ending::LineEnd);
}

// Before each entry: every tenth one starts a new screen.
void PageBefore(Console& console, int counter) {
  if (counter % 10 != 0) return;
  PressAnyKey(console);
  console.ClearScreen();
}

}  // namespace

void ShowNodeInformation(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  if (!ConfirmCommand(console, "Show node information,", "is that what you want (Y/N)?")) return;

  for (;;) {
    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintPrompt(console, "Enter the Node # you wish information on:");
    console.PrintText("(Enter <return/end> to exit)", Ending::LineEnd);
    const std::string line = console.ReadLine();
    if (line.empty()) return;

    if (NoNodesInSystem(program)) return;
    const float typed = NumberFromText(line);
    const std::optional<std::int16_t> rounded = RoundToWhole(typed);
    // The rounded number must also be a node number: no table is read outside its bounds.
    if (typed < 1 || typed > network.TopNode() || !rounded || !IsNodeNumber(*rounded)) {
      PrintAndPause(console, "Invalid entry...");
      continue;
    }
    const int n = *rounded;
    if (!network.InUse(n)) {
      PrintAndPause(console, "Node not in current configuration...");
      continue;
    }

    console.ClearScreen();
    console.SetColour(colours::Prompt);
    console.PrintText("Information on Node #", Ending::Tight);
    console.PrintNumber(typed, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(network.DescriptionOf(n), Ending::LineEnd);
    console.PrintText("connects to node/s:", Ending::LineEnd);
    if (network.Status(n).Unlinked()) {
      console.PrintText("none.", Ending::LineEnd);
    } else {
      int counter = 1;
      for (const auto [slot, target] : network.Targets(n)) {
        PageBefore(console, counter);
        PrintListEntry(console, network, target);
        ++counter;
      }
    }
    PressAnyKey(console);

    console.ClearScreen();
    console.PrintText("'ASSOCIATED WITH' processing...", Ending::LineEnd);
    int counter = 1;
    network.ForEachSourceOf(typed, [&](int source) {
      PageBefore(console, counter);
      PrintListEntry(console, network, source);
      ++counter;
    });
    PressAnyKey(console);
  }
}

}  // namespace korvale
