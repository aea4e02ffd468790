// What every korvale-net command is: a name, its synopsis and help lines, the options it takes, and
// the procedure that runs it on the parsed arguments; and the steps the commands share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "network/network.h"
#include "tool/commands/arguments.h"

namespace korvale {

inline constexpr int EXIT_FAILED = 1;     // the output could not be written
inline constexpr int EXIT_BAD_INPUT = 2;  // a bad command line, an unreadable or refused input

struct NetCommand {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;  // lines after the synopsis, each indented and ended
  std::span<const OptionRule> options;
  // The exit status; failures travel as InputError, UsageError, OutputError or OutputFailure.
  int (*run)(const Arguments& args);
};

extern const NetCommand PATHS_COMMAND;
extern const NetCommand EXPORT_COMMAND;
extern const NetCommand IMPORT_COMMAND;
extern const NetCommand DOT_COMMAND;
extern const NetCommand CHECK_COMMAND;

// A saved file's network, read by the program's own reader (menu command 10). Throws InputError.
Network LoadedNetwork(const std::string& path);

// Writes all of text to standard output; a failed write throws OutputFailure.
void WriteOut(std::string_view text);

}  // namespace korvale
