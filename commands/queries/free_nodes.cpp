#include "commands/queries/free_nodes.h"

#include "console/dialogue.h"

namespace korvale {

void FindFreeNodes(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;
  console.ClearScreen();
  if (NoNodesInSystem(program)) return;
  console.PrintText("Free Node searching in progress..", Ending::LineEnd);
  for (int i : network.NodesInUse())
    if (network.Status(i).Unlinked()) ReportIfFree(program, i);
  PressAnyKey(console);
}

bool ReportIfFree(Program& program, int i) {
  const Network& network = program.network;
  // Only nodes in use whose status is not END_MARK count, status 0 included; i is never one.
  for (int m : network.NodesInUse())
    if (!network.Status(m).Unlinked() && network.HasTarget(m, i)) return false;
  program.console.PrintNumber(i, Ending::Tight);
  return true;
}

}  // namespace korvale
