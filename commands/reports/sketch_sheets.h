// Menu command 12: worksheets with a numbered box for every node in use, to sketch the network on.
#pragma once

#include "commands/program.h"

namespace korvale {

// Asks for the paper before it looks at the network; Trap::PrinterFailureTrap is in force only from
// the printing on. Changes nothing.
void PrintSketchSheets(Program& program);

}  // namespace korvale
