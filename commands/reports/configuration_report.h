// Menu command 08: the whole network printed as one continuous report.
#pragma once

#include "commands/program.h"

namespace korvale {

// Runs under Trap::PrinterFailureTrap from its first step; changes nothing.
void PrintConfigurationReport(Program& program);

}  // namespace korvale
