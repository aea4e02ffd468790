// korvale's command line, GNU style: «korvale [FILE]», «--help», «--version».
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvale {

inline constexpr int EXIT_USAGE = 2;  // a bad command line, or no terminal to run on

struct CommandLine {
  enum class Action { Run, Help, Version, Refuse };
  Action action = Action::Run;
  std::optional<std::string> file;  // Run: the network file to load after the title pages
  std::string refusal;              // Refuse: one line without the program's name
};

// Reads the arguments after the program's name. Options may be abbreviated (--vers) and stand
// anywhere; «--» ends them. One FILE at most. A refused long option near one of the program's
// names it («did you mean '--help'?»); surplus operands are named as too many.
CommandLine ParseCommandLine(int argc, char* argv[]);

// The text of --help, ending with a line end. --version shows VersionText("korvale")
// (text/version_text.h).
std::string HelpText();

}  // namespace korvale
