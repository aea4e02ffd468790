// Menu command 03: add directed links one at a time, creating a TO node on the spot if needed.
#pragma once

#include "commands/program.h"

namespace korvale {

// Each link goes into the lowest empty slot of the FROM node's row and is stored, with its value, as
// soon as it is accepted. Every refused entry returns to the introduction. Refuses to run on an empty
// store.
void ConnectNodes(Program& program);

}  // namespace korvale
