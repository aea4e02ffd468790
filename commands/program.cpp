#include "commands/program.h"

#include "console/dialogue.h"

namespace korvale {

bool NoNodesInSystem(Program& program) {
  program.store.RecountNodes();
  if (program.store.TopNode != 0) return false;
  PrintAndPause(program.console, "No nodes in system...");
  return true;
}

}  // namespace korvale
