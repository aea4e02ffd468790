#include "commands/queries/free_nodes.h"

#include "console/dialogue.h"

namespace korvale {
namespace {

// For a node i in use with status END_MARK: whether no other node in use with a status other than
// END_MARK (status 0 included) holds i in a slot. When so, prints i in the number text form with
// nothing after it.
bool ReportIfFree(Program& program, int i) {
  const Network& network = program.network;
  for (int m : network.NodesInUse())
    if (!network.Status(m).Unlinked() && network.HasTarget(m, i)) return false;
  program.console.PrintNumber(i, Ending::Tight);
  return true;
}

}  // namespace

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

}  // namespace korvale
