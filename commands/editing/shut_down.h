// Menu commands 14 and 15: switch a node's output off and on without touching its targets.
#pragma once

#include "commands/program.h"

namespace korvale {

// Shuts down a node with links: ShutDownList(n) = n and its link status END_MARK. Typed numbers are
// checked as typed against TopNode and the list, then rounded to the node. Repeats until N to the
// opening question; ends without clearing the screen.
void ShutDownNode(Program& program);

// Returns a listed, shut-down node to normal: ShutDownList(n) = 0 and its link status 1. The same
// checks and loop as ShutDownNode.
void ReactivateNode(Program& program);

}  // namespace korvale
