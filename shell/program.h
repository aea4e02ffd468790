// What every command works on: the one console, the one network store and the trap in force.
#pragma once

#include "network/network_store.h"
#include "shell/console.h"
#include "shell/traps.h"

namespace korvale {

struct Program {
  Console& console;
  NetworkStore& store;
  TrapState& traps;
};

// A menu command: runs its whole dialogue over the program and returns.
using Command = void (*)(Program&);

}  // namespace korvale
