// Menu command 02: add nodes, one at a time, to a network that already holds nodes.
#pragma once

#include "commands/program.h"

namespace korvale {

// Each node gets the user's number or the lowest free one, a description and status END_MARK; it is
// stored before "Add another (Y/N)?". Refuses to run on an empty store.
void AddNode(Program& program);

}  // namespace korvale
