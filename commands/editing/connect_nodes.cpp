#include "commands/editing/connect_nodes.h"

#include <algorithm>
#include <cstdint>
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
  NetworkStore& store = program.store;
  store.RecountNodes();
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
  if (AskYesNo(console) == 'Y') ShowNodesInUse(program);
  console.PrintText("", Ending::LineEnd);
  PrintPrompt(console, "Enter the FROM node:");
  const float typed = NumberFromText(console.ReadLine());
  if (typed < 1 || typed > store.LastNode()) {
    PrintAndPause(console, "Invalid node...");
    return std::nullopt;
  }
  const int node = *RoundToWhole(typed);
  if (store.NodeTable[node] == 0) {
    PrintAndPause(console, "Not in your configuration...");
    return std::nullopt;
  }
  return FromNode{typed, node};
}

enum class Answer { AnotherTarget, NextFrom, Finished };

// Whether the FROM node connects to another TO node; on N, the closing question decides between
// the next FROM node and the end of the command.
Answer AskAnotherTarget(Console& console, const NetworkStore& store, const FromNode& from) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Does Node #", Ending::Tight);
    console.PrintNumber(from.typed, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(store.DescriptionOf(from.node), Ending::LineEnd);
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
  NetworkStore& store = program.store;
  for (;;) {
    store.RecountNodes();
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Connect node#", Ending::Tight);
    console.PrintNumber(from.typed, Ending::Tight);
    console.PrintText(" TO what node number?", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(store.DescriptionOf(from.node), Ending::LineEnd);
    const float typed_to = NumberFromText(console.ReadLine());

    if (typed_to == from.typed) {
      PrintAndPause(console, "You entered the original node...");
      return Next::Introduction;
    }
    if (typed_to < 1 || typed_to > store.LastNode()) {
      PrintAndPause(console, "Invaid number...");
      return Next::Introduction;
    }
    // The node the typed value designates: a value that rounds onto the FROM node or onto a
    // target already in the row is refused like the node itself.
    const int t = *RoundToWhole(typed_to);
    if (t == from.node) {
      PrintAndPause(console, "You entered the original node...");
      return Next::Introduction;
    }
    if (store.NodeTable[from.node] < 1 || store.NodeTable[from.node] > store.TopNode) {
      PrintAndPause(console, "Not valid...");
      return Next::Introduction;
    }
    const auto& row = store.LinkTable[from.node];
    const std::int16_t status = row[0];
    if (status != 0 && status != END_MARK && std::find(row.begin() + 1, row.end(), t) != row.end()) {
      console.PrintText("", Ending::LineEnd);
      PrintPrompt(console, "It is already connected.");
      PressAnyKey(console);
      return Next::Introduction;
    }
    const auto free_slot = std::find(row.begin() + 1, row.end(), std::int16_t{0});
    if (free_slot == row.end()) {
      console.PrintText("Node ", Ending::Tight);
      console.PrintNumber(from.typed, Ending::Tight);
      console.PrintText(" has used its limit of", Ending::Tight);
      console.PrintNumber(NODE_LIMIT, Ending::Tight);
      PrintAndPause(console, " links to it.");
      return Next::End;
    }

    store.StoreLink(from.node, static_cast<int>(free_slot - row.begin()), t);
    DescribeTargetNode(program, typed_to, t);
    EnterLinkValue(program, from.typed, from.node, typed_to, t);

    const Answer answer = AskAnotherTarget(console, store, from);
    if (answer == Answer::Finished) return Next::End;
    if (answer == Answer::NextFrom) return Next::AnotherFrom;
  }
}

}  // namespace

void ConnectNodes(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  console.ClearScreen();
  store.RecountNodes();
  if (store.TopNode == 0) {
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
        const Answer answer = AskAnotherTarget(console, store, *from);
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
