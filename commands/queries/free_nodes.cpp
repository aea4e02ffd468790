#include "commands/queries/free_nodes.h"

#include "console/dialogue.h"

namespace korvale {

void FindFreeNodes(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  console.ClearScreen();
  if (NoNodesInSystem(program)) return;
  console.PrintText("Free Node searching in progress..", Ending::LineEnd);
  for (int i = 1; i <= store.LastNode(); ++i)
    if (store.NodeTable[i] != 0 && store.LinkTable[i][0] == END_MARK) ReportIfFree(program, i);
  PressAnyKey(console);
}

bool ReportIfFree(Program& program, int i) {
  const NetworkStore& store = program.store;
  for (int m = 1; m <= store.LastNode(); ++m) {
    // Only nodes in use with a live output count; i, at END_MARK, is never one of them.
    if (store.NodeTable[m] == 0 || store.LinkTable[m][0] == END_MARK) continue;
    // Slot 0 is the status, never a target.
    for (int s = 1; s <= NODE_LIMIT; ++s)
      if (store.LinkTable[m][s] == i) return false;
  }
  program.console.PrintNumber(i, Ending::Tight);
  return true;
}

}  // namespace korvale
