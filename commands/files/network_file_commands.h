// Menu commands 10 and 11: loading a network from a file and saving it to one.
#pragma once

#include <string>

#include "commands/program.h"

namespace korvale {

// Menu command 11. Writes the network to the file the user names; a failure leaves a file of that
// name as it was and shows "Retry-problem with saving...".
void SaveNetwork(Program& program);

// Menu command 10. Replaces the network with the one in the file the user names, all but the
// shut-down list, only once the whole file has been read and checked; a failure changes nothing
// and shows "Retry-problem with loading...".
void LoadNetwork(Program& program);

// The network file named on the program's command line, loaded after the title pages as menu
// command 10 loads a file once its name is typed: the same trap, checks, screens and pause, on a
// screen cleared for it. The path is any path, taken as given; the screen shows it in code page 437.
void LoadNetworkAtStart(Program& program, const std::string& path);

}  // namespace korvale
