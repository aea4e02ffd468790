#include "commands/program.h"

#include "console/dialogue.h"

namespace korvale {

bool NoNodesInSystem(Program& program) {
  if (program.network.TopNode() != 0) return false;
  PrintAndPause(program.console, "No nodes in system...");
  return true;
}

}  // namespace korvale
