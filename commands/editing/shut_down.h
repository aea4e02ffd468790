// Menu commands 14 and 15: switch a node's output off and on without touching its targets.
#pragma once

#include "commands/program.h"

namespace korvale {

// Shuts down a node whose links are in force (Network::ShutDown). Typed numbers are checked as
// typed against the top node and the shut-down list, then rounded to the node. Repeats until N to
// the opening question; ends without clearing the screen.
void ShutDownNode(Program& program);

// Returns a listed, shut-down node to normal (Network::Reactivate). The same checks and loop as
// ShutDownNode.
void ReactivateNode(Program& program);

}  // namespace korvale
