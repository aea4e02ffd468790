// The path finder: every path from one node to another, shown one at a time.
#pragma once

#include <cstdint>

#include "commands/program.h"

namespace korvale {

// Menu command 16: asks for a From node and a To node and shows the paths between them, again
// and again, until the user answers N to the opening question.
void FindConnectPaths(Program& program);

// Shows the paths from the node of from_value (as typed; the node is its rounded value) to
// to_node one screen at a time, until the user declines another or none is left.
void EnumeratePaths(Program& program, float from_value, std::int16_t to_node);

}  // namespace korvale
