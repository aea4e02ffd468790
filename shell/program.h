// What every command works on: the one console, the one network store and the trap in force.
#pragma once

#include "network/network_store.h"
#include "shell/console.h"
#include "shell/traps.h"

namespace korvale {

class PrinterDestination;  // reports/printer_destination.h

struct Program {
  Console& console;
  NetworkStore& store;
  TrapState& traps;
  // Where printed reports go; nullptr is the system print spooler.
  PrinterDestination* printer = nullptr;
};

// A menu command: runs its whole dialogue over the program and returns.
using Command = void (*)(Program&);

}  // namespace korvale
