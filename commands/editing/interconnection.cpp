#include "commands/editing/interconnection.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "commands/editing/link_dialogue.h"
#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

enum class Visit { NextNode, EndProcess };

// The "connect TO another node" question, asked again after any key but Y or N.
bool WantsAnotherLink(Console& console, const NetworkStore& store, int n) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Does Node #", Ending::Tight);
    console.PrintNumber(n, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(store.DescriptionOf(n), Ending::LineEnd);
    console.PrintText("connect TO another node (Y/N)?", Ending::LineEnd);
    const Key key = UpperKey(console.WaitKey());
    if (key == "Y") return true;
    if (key == "N") return false;
  }
}

// The TO node of the next link of node n, after the offer of the node list: the accepted target as
// typed, or nothing when the entry is refused and the visit asks again whether n connects to
// another node. k is the number of links stored during this visit.
std::optional<float> AskTarget(Program& program, int n, int k) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);
    store.RecountNodes();
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Connect node #", Ending::Tight);
    console.PrintNumber(n, Ending::Tight);
    console.PrintText(" TO what other node number?", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(store.DescriptionOf(n), Ending::LineEnd);
    const float target = NumberFromText(console.ReadLine());

    // The range check uses the value as typed; the node it designates is its rounding, and a
    // value that rounds onto n or onto a target already in the row is refused like the node itself.
    if (target == static_cast<float>(n)) {
      PrintAndPause(console, "You entered the original node...");
      continue;
    }
    if (target < 1 || target > store.LastNode()) {
      PrintAndPause(console, "Not valid...");
      return std::nullopt;
    }
    const int t = *RoundToWhole(target);
    if (t == n) {
      PrintAndPause(console, "You entered the original node...");
      continue;
    }
    const auto& row = store.LinkTable[n];
    if (row[0] != 0 && row[0] != END_MARK && std::find(row.begin() + 1, row.end(), t) != row.end()) {
      console.PrintText("", Ending::LineEnd);
      PrintPrompt(console, "It is already connected.");
      PressAnyKey(console);
      continue;
    }
    // With distinct targets other than n a visit stores at most 49 links; the bound guards the
    // slot index all the same.
    if (k == NODE_LIMIT) {
      console.PrintText("Node ", Ending::Tight);
      console.PrintNumber(n, Ending::Tight);
      console.PrintText(" has used its limit of", Ending::Tight);
      console.PrintNumber(NODE_LIMIT, Ending::Tight);
      PrintAndPause(console, " links to it.");
      return std::nullopt;
    }
    return target;
  }
}

// One visit of node n: whether it connects to another node, and after each Y its TO node, the link
// and its value.
Visit VisitNode(Program& program, int n) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  int k = 0;
  console.ClearScreen();
  console.MoveCursor(12, 1);
  for (;;) {
    store.RecountNodes();
    if (store.NodeTable[n] == 0) return Visit::NextNode;
    if (!WantsAnotherLink(console, store, n)) {
      const auto ask_complete = [&] {
        PrintPrompt(console, "Have you now completed entire interconnection process (Y/N)?");
      };
      ask_complete();
      return AskYesNo(console, ask_complete) == 'Y' ? Visit::EndProcess : Visit::NextNode;
    }
    const std::optional<float> target = AskTarget(program, n, k);
    if (!target) continue;
    const int t = *RoundToWhole(*target);
    ++k;
    store.StoreLink(n, k, t);
    DescribeTargetNode(program, *target, t);
    EnterLinkValue(program, static_cast<float>(n), n, *target, t);
  }
}

}  // namespace

void RunInterconnectionProcess(Program& program) {
  Console& console = program.console;
  console.ClearScreen();
  console.MoveCursor(12, 1);
  PrintPrompt(console, "Interconnection process will now start.");
  PressAnyKey(console);
  program.store.RecountNodes();
  const int last = program.store.LastNode();
  for (int n = 1; n <= last; ++n)
    if (VisitNode(program, n) == Visit::EndProcess) return;
}

}  // namespace korvale
