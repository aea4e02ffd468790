// Menu command 12: worksheets with a numbered box for every node in use, to sketch the network on.
#pragma once

#include "commands/program.h"

namespace korvale {

// Asks for the paper before it looks at the store; PrinterFailureTrap is in force only from the
// printing on. Recounts TopNode and NodeCount; changes no table.
void PrintSketchSheets(Program& program);

}  // namespace korvale
