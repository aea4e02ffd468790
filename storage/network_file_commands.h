// Menu commands 10 and 11: loading a network from a file and saving it to one.
#pragma once

#include "shell/program.h"

namespace korvale {

// Menu command 11. Writes the network to the file the user names; a failure leaves a file of that
// name as it was and shows "Retry-problem with saving...".
void SaveNetwork(Program& program);

// Menu command 10. Replaces DescriptionTable, LinkTable, ValueTable and NodeTable with those of the
// file the user names, only once the whole file has been read and checked; a failure changes
// nothing and shows "Retry-problem with loading...".
void LoadNetwork(Program& program);

}  // namespace korvale
