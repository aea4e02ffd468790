// Menu command 05: replaces the value of an existing link.
#pragma once

#include "commands/program.h"

namespace korvale {

// Asks for a FROM node (checked as typed against the top node, then rounded) and a TO node (rounded
// at once, checked rounded); when a slot of the FROM row holds the TO node, stores each typed value
// as the link's value at once and confirms it. Repeats until N to the opening question; ends without
// clearing the screen.
void ChangeLinkValue(Program& program);

}  // namespace korvale
