// What every command works on: the one console, the one network, the trap in force and the printer
// the reports go to.
#pragma once

#include "commands/traps.h"
#include "console/console.h"
#include "network/network.h"

namespace korvale {

class PrinterDestination;  // commands/reports/printer_destination.h

struct Program {
  Console& console;
  Network& network;
  TrapState& traps;
  // Where printed reports go: the system print spooler in the program, a capture in tests.
  PrinterDestination& printer;
};

// A menu command: runs its whole dialogue over the program and returns.
using Command = void (*)(Program&);

// Where no node is in use, says "No nodes in system..." with a pause and answers true, and the
// command ends.
bool NoNodesInSystem(Program& program);

}  // namespace korvale
