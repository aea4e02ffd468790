// The free node search: nodes in use that take no live part in the network.
#pragma once

#include "commands/program.h"

namespace korvale {

// Menu command 07: lists, on one line, every node in use whose status is END_MARK and that no node
// with a live output links to.
void FindFreeNodes(Program& program);

}  // namespace korvale
