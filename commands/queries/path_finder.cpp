#include "commands/queries/path_finder.h"

#include <memory>
#include <optional>
#include <string_view>

#include "console/dialogue.h"
#include "network/path_enumerator.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// A typed node number rounded; nullopt when the rounded value is no node number.
std::optional<std::int16_t> NodeOf(float value) {
  const std::optional<std::int16_t> node = RoundToWhole(value);
  if (!node || !IsNodeNumber(*node)) return std::nullopt;
  return node;
}

void ShowPath(Console& console, const PathEnumerator& paths, float from_value, std::int16_t to_node,
              int path_number) {
  console.ClearScreen();
  console.SetColour(colours::MenuEntry);
  console.PrintText("For Node #", Ending::Tight);
  console.PrintNumber(from_value, Ending::Tight);
  console.PrintText(" to Node #", Ending::Tight);
  console.PrintNumber(to_node, Ending::LineEnd);
  console.PrintText("Path Number:", Ending::Tight);
  // In the number text form of a single, which stays exact far beyond any count of Y answers.
  console.PrintNumber(static_cast<float>(path_number), Ending::Tight);
  console.PrintText(" -> ", Ending::LineEnd);
  console.SetColour(colours::Ordinary);
  for (std::int16_t node : paths.PathList()) console.PrintNumber(node, Ending::Tight);
  console.SetColour(colours::Prompt);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Node connections required =", Ending::Tight);
  console.PrintNumber(paths.Links(), Ending::LineEnd);
  console.PrintText("Path Sum= ", Ending::NextZone);
  console.PrintNumber(paths.PathSum(), Ending::LineEnd);
  console.SetColour(colours::Ordinary);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Find another path (Y/N)?", Ending::LineEnd);
}

// The search runs without reading the keyboard; the screen is shown before it starts.
void ShowSearching(Console& console) {
  console.MoveCursor(12, 27);
  console.PrintText("PROCESSING...", Ending::LineEnd);
  console.Present();
}

}  // namespace

void EnumeratePaths(Program& program, float from_value, std::int16_t to_node) {
  Console& console = program.console;
  const auto paths = std::make_unique<PathEnumerator>(program.network, RoundToWhole(from_value).value_or(0),
                                                      to_node);
  ShowSearching(console);
  int path_number = 0;
  while (paths->Next()) {
    ++path_number;
    ShowPath(console, *paths, from_value, to_node, path_number);
    if (AskYesNo(console) == 'N') return;
    console.ClearScreen();
    ShowSearching(console);
  }
  console.ClearScreen();
  console.MoveCursor(12, 1);
  PrintAndPause(console, "No path, or further paths, found...");
}

void FindConnectPaths(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  for (;;) {
    if (!ConfirmCommand(console, "Find route between two nodes,",
                        "is that what you want (Y/N)?"))
      return;

    console.ClearScreen();
    console.MoveCursor(10, 1);
    PrintPrompt(console, "Enter 'From Node' node #:");
    const float from_value = NumberFromText(console.ReadLine());
    const std::optional<std::int16_t> from_node = NodeOf(from_value);
    if (from_value < 1 || from_value > network.TopNode() || !from_node) {
      PrintAndPause(console, "Invalid node...");
      continue;
    }
    if (!network.InUse(*from_node)) {
      PrintAndPause(console, "Not in configuration...");
      continue;
    }
    if (network.Status(*from_node).Unlinked()) {
      PrintAndPause(console, "It doesn't connect TO any other nodes...");
      continue;
    }

    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "Enter 'To Node' node #:");
    const std::optional<std::int16_t> to_node = NodeOf(NumberFromText(console.ReadLine()));
    if (!to_node || *to_node > network.TopNode()) {
      PrintAndPause(console, "Invalid node...");
      continue;
    }
    if (!network.InUse(*to_node)) {
      PrintAndPause(console, "Not in configuration...");
      continue;
    }
    if (from_value == static_cast<float>(*to_node)) {
      PrintAndPause(console, "Duplicate...");
      continue;
    }

    PressAnyKey(console);
    console.ClearScreen();
    console.SetColour(colours::Prompt);
    console.PrintText("Processing any paths from node ", Ending::Tight);
    console.PrintNumber(from_value, Ending::Tight);
    console.PrintText(" to node ", Ending::Tight);
    console.PrintNumber(*to_node, Ending::Tight);
    console.PrintText("...", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    EnumeratePaths(program, from_value, *to_node);
  }
}

}  // namespace korvale
