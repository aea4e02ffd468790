// Menu command 06: removes one node and every link that points to it.
#pragma once

#include "commands/program.h"

namespace korvale {

// The existence check uses the typed number rounded; the removal compares stored numbers with the
// number as typed, so a typed fraction passes the check and removes nothing. Emptied slots stay
// where they are; a row that loses its only target gets status 0. Rows at END_MARK (shut-down
// nodes among them) keep their targets; ValueTable, DescriptionTable and ShutDownList stay as they
// are, and TopNode and NodeCount wait for the next RecountNodes. Ends with a cleared screen.
void DeleteNode(Program& program);

}  // namespace korvale
