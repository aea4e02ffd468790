// The free node search: nodes in use that take no live part in the network.
#pragma once

#include "commands/program.h"

namespace korvale {

// Menu command 07: lists, on one line, every node in use whose status is END_MARK and that no node
// with a live output links to.
void FindFreeNodes(Program& program);

// For a node i in use with status END_MARK: whether no other node in use with a status other than
// END_MARK holds i in a slot. When so, prints i in the number text form with nothing after it.
bool ReportIfFree(Program& program, int i);

}  // namespace korvale
