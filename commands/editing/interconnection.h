// The interconnection process: the second half of a new session, which links the new nodes.
#pragma once

#include "commands/program.h"

namespace korvale {

// Visits nodes 1 to the top node in order and, for each node in use, stores the links and values
// the user gives, the k-th link of a visit in slot k. Each entry is stored as soon as it is
// accepted. Returns after the last node or when the user says the process is complete.
void RunInterconnectionProcess(Program& program);

}  // namespace korvale
