#include "commands/editing/interconnection.h"

#include <optional>

#include "commands/editing/link_dialogue.h"
#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

enum class Visit { NextNode, EndProcess };

// The "connect TO another node" question, asked again after any key but Y or N.
bool WantsAnotherLink(Console& console, const Network& network, int n) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Does Node #", Ending::Tight);
    console.PrintNumber(n, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(network.DescriptionOf(n), Ending::LineEnd);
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
  const Network& network = program.network;
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Connect node #", Ending::Tight);
    console.PrintNumber(n, Ending::Tight);
    console.PrintText(" TO what other node number?", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(network.DescriptionOf(n), Ending::LineEnd);
    const float target = NumberFromText(console.ReadLine());

    const TargetCheck check = CheckTarget(program, static_cast<float>(n), n, target, "Not valid...");
    if (check == TargetCheck::OutOfRange) return std::nullopt;
    if (check != TargetCheck::Accepted) continue;
    // With distinct targets other than n a visit stores at most 49 links; the bound guards the
    // slot index all the same.
    if (k == NODE_LIMIT) {
      ShowSlotLimit(console, static_cast<float>(n));
      return std::nullopt;
    }
    return target;
  }
}

// One visit of node n: whether it connects to another node, and after each Y its TO node, the link
// and its value.
Visit VisitNode(Program& program, int n) {
  Console& console = program.console;
  Network& network = program.network;
  int k = 0;
  console.ClearScreen();
  console.MoveCursor(12, 1);
  for (;;) {
    if (!network.InUse(n)) return Visit::NextNode;
    if (!WantsAnotherLink(console, network, n)) {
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
    network.LinkInSlot(n, k, t);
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
  // The nodes in use as the process starts: a TO node it creates above them is not visited.
  const int last = program.network.TopNode();
  for (int n = 1; n <= last; ++n)
    if (VisitNode(program, n) == Visit::EndProcess) return;
}

}  // namespace korvale
