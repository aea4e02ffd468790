// Menu command 01: erase the network, describe new nodes 1, 2, 3 ..., then interconnect them.
#pragma once

#include "commands/program.h"

namespace korvale {

// After a confirmation, erases the network (Network::EraseForNewSession), defines nodes from 1 up
// until ENDX or NODE_LIMIT, then runs the interconnection process.
void StartNewSession(Program& program);

}  // namespace korvale
