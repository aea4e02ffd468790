#include "commands/editing/connect_nodes.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "commands/editing/link_dialogue.h"
#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

enum class Next { Introduction, End };

enum class Answer { AnotherTarget, NextFrom, Finished };

// Step 4, another TO node for this FROM node, and on N the closing question.
Answer AskAnotherTarget(Console& console, const NetworkStore& store, float typed_from, int f) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Does Node #", Ending::Tight);
    console.PrintNumber(typed_from, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText(store.DescriptionOf(f), Ending::LineEnd);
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

// Steps 3 to 8: FROM nodes and their TO nodes until an entry is refused or the user finishes.
// repeat is the command's repeat flag.
Next ConnectFromNodes(Program& program, bool& repeat) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  for (;;) {
    store.RecountNodes();
    console.PrintText("", Ending::LineEnd);
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);
    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "Enter the FROM node:");
    const float typed_from = NumberFromText(console.ReadLine());
    if (typed_from < 1 || typed_from > store.LastNode()) {
      PrintAndPause(console, "Invalid node...");
      return Next::Introduction;
    }
    const int f = *RoundToWhole(typed_from);
    if (store.NodeTable[f] == 0) {
      PrintAndPause(console, "Not in your configuration...");
      return Next::Introduction;
    }

    // Once a TO prompt has been shown in this run, a new FROM node is confirmed first.
    bool confirm = repeat;
    if (repeat) {
      repeat = false;
      console.ClearScreen();
      console.MoveCursor(12, 1);
    }
    for (;;) {
      if (confirm) {
        const Answer answer = AskAnotherTarget(console, store, typed_from, f);
        if (answer == Answer::Finished) return Next::End;
        if (answer == Answer::NextFrom) break;
      }
      confirm = true;

      store.RecountNodes();
      repeat = true;
      console.PrintText("", Ending::LineEnd);
      console.SetColour(colours::Prompt);
      console.PrintText("Connect node#", Ending::Tight);
      console.PrintNumber(typed_from, Ending::Tight);
      console.PrintText(" TO what node number?", Ending::LineEnd);
      console.SetColour(colours::Ordinary);
      console.PrintText(store.DescriptionOf(f), Ending::LineEnd);
      const float typed_to = NumberFromText(console.ReadLine());

      if (typed_to == typed_from) {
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
      if (t == f) {
        PrintAndPause(console, "You entered the original node...");
        return Next::Introduction;
      }
      if (store.NodeTable[f] < 1 || store.NodeTable[f] > store.TopNode) {
        PrintAndPause(console, "Not valid...");
        return Next::Introduction;
      }
      auto& row = store.LinkTable[f];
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
        console.PrintNumber(typed_from, Ending::Tight);
        console.PrintText(" has used its limit of", Ending::Tight);
        console.PrintNumber(static_cast<std::int16_t>(NODE_LIMIT), Ending::Tight);
        PrintAndPause(console, " links to it.");
        return Next::End;
      }

      row[0] = 1;
      *free_slot = static_cast<std::int16_t>(t);
      DescribeTargetNode(program, typed_to, t);
      EnterLinkValue(program, typed_from, f, typed_to, t);
    }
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
  bool repeat = false;
  for (;;) {
    if (!ConfirmCommand(console, "Connect nodes to nodes,", "Is this what you want (Y/N)?")) return;
    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintAndPause(console, "You will be asked for a FROM node and a TO node for connecting.");
    console.ClearScreen();
    if (ConnectFromNodes(program, repeat) == Next::End) return;
  }
}

}  // namespace korvale
