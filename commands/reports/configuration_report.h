// Menu command 08: the whole network printed as one continuous report.
#pragma once

#include "commands/program.h"

namespace korvale {

// Runs under PrinterFailureTrap from its first step. Recounts TopNode and NodeCount; changes no
// table.
void PrintConfigurationReport(Program& program);

}  // namespace korvale
