// Menu command 06: removes one node and every link that points to it.
#pragma once

#include "commands/program.h"

namespace korvale {

// The existence check uses the typed number rounded; the deletion compares with the number as
// typed, so a typed fraction passes the check and deletes nothing (Network::DeleteNodeTypedAs).
// Ends with a cleared screen.
void DeleteNode(Program& program);

}  // namespace korvale
