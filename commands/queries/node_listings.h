// The node listings: the numbers of all nodes in use, then optionally every description.
#pragma once

#include "commands/program.h"

namespace korvale {

// Menu command 09; also offered by the editing commands. Returns to its caller without clearing.
void ShowNodesInUse(Program& program);

// Every node in use with its description, ten to a screen (nine under the heading).
void ListNodeDescriptions(Program& program);

}  // namespace korvale
