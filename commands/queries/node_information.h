// Node information: one node's description, the nodes it connects to and the nodes linked to it.
#pragma once

#include "commands/program.h"

namespace korvale {

// Menu command 13: shows node after node, as the user chooses, until an empty entry.
void ShowNodeInformation(Program& program);

}  // namespace korvale
