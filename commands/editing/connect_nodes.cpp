#include "commands/editing/connect_nodes.h"

#include <optional>

#include "commands/editing/link_dialogue.h"
#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// A FROM node: as typed, which the prompts show, and the node it designates.
struct FromNode {
  float typed;
  int node;
};

// The FROM node, after the offer of the node list; nothing when the entry is refused.
std::optional<FromNode> EnterFromNode(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
  if (AskYesNo(console) == 'Y') ShowNodesInUse(program);
  console.PrintText("", Ending::LineEnd);
  PrintPrompt(console, "Enter the FROM node:");
  const float typed = NumberFromText(console.ReadLine());
  if (typed < 1 || typed > network.TopNode()) {
    PrintAndPause(console, "Invalid node...");
    return std::nullopt;
  }
  const int node = *RoundToWhole(typed);
  if (!network.InUse(node)) {
    PrintAndPause(console, "Not in your configuration...");
    return std::nullopt;
  }
  return FromNode{typed, node};
}

enum class Answer { AnotherTarget, NextFrom, Finished };

// Whether the FROM node connects to another TO node; on N, the closing question decides between
// the next FROM node and the end of the command.
Answer AskAnotherTarget(Console& console, const Network& network, const FromNode& from) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Does Node #", Ending::Tight);
    console.PrintNumber(from.typed, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(network.DescriptionOf(from.node), Ending::LineEnd);
    console.PrintText("connect TO ANOTHER node (Y/N)?", Ending::LineEnd);
    const Key key = UpperKey(console.WaitKey());
    if (key == "Y") return Answer::AnotherTarget;
    if (key == "N") break;
  }
  const auto ask_complete = [&] {
    PrintPrompt(console, "Have you now completed the entire interconnection process (Y/N)?");
  };
  ask_complete();
  return AskYesNo(console, ask_complete) == 'Y' ? Answer::Finished : Answer::NextFrom;
}

enum class Next { AnotherFrom, Introduction, End };

// The TO nodes of one FROM node: each link is stored in the lowest empty slot of the FROM node's
// row, with its value, as soon as it is accepted; then the user is asked about another one. A
// refused entry goes back to the introduction; a full row ends the command.
Next ConnectTargets(Program& program, const FromNode& from) {
  Console& console = program.console;
  Network& network = program.network;
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Connect node#", Ending::Tight);
    console.PrintNumber(from.typed, Ending::Tight);
    console.PrintText(" TO what node number?", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(network.DescriptionOf(from.node), Ending::LineEnd);
    const float typed_to = NumberFromText(console.ReadLine());

    // The FROM node was accepted in use and nothing takes it out of use meanwhile: this guards
    // the row all the same, and no refusal below depends on it.
    if (!network.InUse(from.node)) {
      PrintAndPause(console, "Not valid...");
      return Next::Introduction;
    }
    if (CheckTarget(program, from.typed, from.node, typed_to, "Invaid number...") != TargetCheck::Accepted)
      return Next::Introduction;
    const int t = *RoundToWhole(typed_to);
    if (!network.LinkInLowestEmptySlot(from.node, t)) {
      ShowSlotLimit(console, from.typed);
      return Next::End;
    }
    DescribeTargetNode(program, typed_to, t);
    EnterLinkValue(program, from.typed, from.node, typed_to, t);

    const Answer answer = AskAnotherTarget(console, network, from);
    if (answer == Answer::Finished) return Next::End;
    if (answer == Answer::NextFrom) return Next::AnotherFrom;
  }
}

}  // namespace

void ConnectNodes(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  console.ClearScreen();
  if (network.TopNode() == 0) {
    PrintAndPause(console, "No nodes in the system...");
    return;
  }
  // Whether a TO node has been asked for since a FROM node was last accepted: the next FROM node
  // accepted is then first asked about another TO node, on a cleared screen.
  bool target_asked = false;
  for (;;) {
    if (!ConfirmCommand(console, "Connect nodes to nodes,", "Is this what you want (Y/N)?")) return;
    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintAndPause(console, "You will be asked for a FROM node and a TO node for connecting.");
    console.ClearScreen();

    // FROM nodes and their TO nodes until an entry is refused: then the introduction again.
    for (;;) {
      const std::optional<FromNode> from = EnterFromNode(program);
      if (!from) break;
      if (target_asked) {
        target_asked = false;
        console.ClearScreen();
        console.MoveCursor(12, 1);
        const Answer answer = AskAnotherTarget(console, network, *from);
        if (answer == Answer::Finished) return;
        if (answer == Answer::NextFrom) continue;
      }
      target_asked = true;
      const Next next = ConnectTargets(program, *from);
      if (next == Next::End) return;
      if (next == Next::Introduction) break;
    }
  }
}

}  // namespace korvale
