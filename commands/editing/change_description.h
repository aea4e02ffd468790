// Menu command 04: replaces the description of a node in use.
#pragma once

#include "commands/program.h"

namespace korvale {

// Asks for a node number (1 to NODE_LIMIT as typed, the rounded node must be in use), shows its
// description and stores the new one at once. Repeats while the user wants another change; ends
// without clearing the screen.
void ChangeDescription(Program& program);

}  // namespace korvale
