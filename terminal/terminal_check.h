// Whether the program has a terminal it can run on, asked before anything is shown.
#pragma once

#include <optional>
#include <string>

namespace korvale {

// What is missing for the full-screen program, as one line without the program's name («standard
// output is not a terminal», «the terminal TERM=dumb cannot move the cursor»), or nullopt when
// standard input and output are terminals and TERM names one whose cursor can be addressed.
// Writes nothing and leaves no terminal description set up.
std::optional<std::string> MissingTerminal();

}  // namespace korvale
