#include "commands/editing/delete_node.h"

#include <algorithm>
#include <optional>

#include "commands/queries/node_listings.h"
#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// Removes node x (as typed) from the rows 1 to top: its own row is cleared, and every slot naming it
// in a row with links in force is emptied in place. Rows past the tables are never reached, whatever
// NodeTable entry TopNode was taken from.
void RemoveNode(NetworkStore& store, int top, float x) {
  for (int i = 1; i <= std::min(top, NODE_LIMIT); ++i) {
    if (store.NodeTable[i] == 0) continue;
    auto& row = store.LinkTable[i];
    if (store.NodeTable[i] == x) {
      store.NodeTable[i] = 0;
      row.fill(0);
      continue;
    }
    if (row[0] == END_MARK) continue;
    for (int s = 1; s <= NODE_LIMIT; ++s) {
      if (row[s] != x) continue;
      int targets = 0;
      for (int k = 1; k <= NODE_LIMIT; ++k)
        if (row[k] > 0) ++targets;
      row[s] = 0;
      if (targets == 1) row[0] = 0;
    }
  }
}

}  // namespace

void DeleteNode(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;

  float typed = 0;
  int top = 0;
  for (;;) {
    if (!ConfirmCommand(console, "Delete a node is that what", "you want to do (Y/N)?")) {
      console.ClearScreen();
      return;
    }

    console.ClearScreen();
    if (NoNodesInSystem(program)) {
      console.ClearScreen();
      return;
    }
    top = store.TopNode;

    console.MoveCursor(12, 1);
    console.PrintText("Display current node list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y') ShowNodesInUse(program);

    console.ClearScreen();
    console.MoveCursor(7, 1);
    PrintPrompt(console, "Enter node # to be deleted:");
    typed = NumberFromText(console.ReadLine());
    const std::optional<std::int16_t> node = RoundToWhole(typed);
    if (node && IsNodeNumber(*node) && store.NodeTable[*node] != 0) break;
    PrintAndPause(console, "Not in system...");
  }

  console.ClearScreen();
  console.MoveCursor(12, 36);
  PrintPrompt(console, "PROCESSING!");
  RemoveNode(store, top, typed);
  console.ClearScreen();
}

}  // namespace korvale
