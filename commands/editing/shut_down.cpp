#include "commands/editing/shut_down.h"

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {

namespace {

// Whether some entry of ShutDownList equals the number as typed: a fraction matches none.
bool IsListed(const NetworkStore& store, float typed) {
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if (store.ShutDownList[n] == typed) return true;
  return false;
}

// "Shut down node list is...", then the listed numbers in node-number order, each bringing its own
// blanks, then the pause.
void ShowShutDownList(Program& program) {
  Console& console = program.console;
  const auto& list = program.store.ShutDownList;
  console.ClearScreen();
  console.PrintText("Shut down node list is...", Ending::LineEnd);
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if (list[n] != 0) console.PrintNumber(list[n], Ending::Tight);
  PressAnyKey(console);
}

}  // namespace

void ShutDownNode(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  for (;;) {
    if (!ConfirmCommand(console, "Temporarily 'shut down' a nodes output,",
                        "is that what you want to do (Y/N)?"))
      return;

    console.ClearScreen();
    if (NoNodesInSystem(program)) return;

    console.MoveCursor(12, 1);
    console.PrintText("Display node 'shut down' list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowShutDownList(program);

    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintPrompt(console, "Enter node # to be temporarily shut down:");
    const float typed = NumberFromText(console.ReadLine());
    if (typed < 1 || typed > store.LastNode()) {
      console.PrintText("Invalid...", Ending::LineEnd);
    } else if (IsListed(store, typed)) {
      console.PrintText("Already shut down...", Ending::LineEnd);
    } else {
      const int node = *RoundToWhole(typed);
      const std::int16_t status = store.LinkTable[node][0];
      if (store.NodeTable[node] == 0) {
        console.PrintText("No such active node...", Ending::LineEnd);
      } else if (status == END_MARK || status == 0) {
        console.PrintText("Can't shutdown, doesn't connect to anything...", Ending::LineEnd);
      } else {
        store.ShutDownList[node] = static_cast<std::int16_t>(node);
        store.LinkTable[node][0] = END_MARK;
      }
    }
    PressAnyKey(console);
  }
}

void ReactivateNode(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  for (;;) {
    if (!ConfirmCommand(console, "Reactivate 'shut down' nodes,",
                        "is that what you want to do (Y/N)?"))
      return;

    console.ClearScreen();
    if (NoNodesInSystem(program)) return;

    console.MoveCursor(12, 1);
    console.PrintText("Display node 'shut down' list (Y/N)?", Ending::LineEnd);
    // Either answer pauses: the list brings its own pause, N pauses below the question.
    if (AskYesNo(console) == 'Y')
      ShowShutDownList(program);
    else
      PressAnyKey(console);

    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintPrompt(console, "Enter node # to be returned to normal:");
    const float typed = NumberFromText(console.ReadLine());
    if (typed < 1 || typed > store.LastNode()) {
      console.PrintText("Invalid...", Ending::LineEnd);
    } else if (!IsListed(store, typed)) {
      console.PrintText("Node not found in 'turned off' list...", Ending::LineEnd);
    } else {
      const int node = *RoundToWhole(typed);
      const std::int16_t status = store.LinkTable[node][0];
      if (store.NodeTable[node] == 0) {
        console.PrintText("No such active node...", Ending::LineEnd);
      } else if (status == 1 || status == 0) {
        console.PrintText("Either non-existant or already 'normal'...", Ending::LineEnd);
      } else {
        store.ShutDownList[node] = 0;
        store.LinkTable[node][0] = 1;
      }
    }
    PressAnyKey(console);
  }
}

}  // namespace korvale
