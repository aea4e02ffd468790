// What every korvale-net command is: a name, its synopsis and help lines, the options it takes, and
// the procedure that runs it on the parsed arguments; and the steps the commands share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "network/network.h"
#include "storage/network_file.h"
#include "tool/commands/arguments.h"
#include "tool/input_text.h"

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

// Every command, in the order the help lists them.
extern const std::span<const NetCommand* const> NET_COMMANDS;

// FILE's network. A regular file is read by the program's own reader (menu command 10), no
// further than a network file reaches. Standard input («-», or a name of it such as /dev/stdin)
// and a pipe or FIFO (such as the /dev/fd/63 of «<(...)») are read once into memory, no more of
// them than that reader would read of a file, and parsed by the same rules. Anything else (a
// device, a socket, a directory) is refused as the program refuses it. Throws NetworkFileFault
// for the contents, InputError for the rest; InputName (tool/input_text.h) names FILE in messages.
Network ReadNetwork(const std::string& path);

// FILE's network as ReadNetwork reads it, a fault in its contents told as «FILE: not a network
// file: line L: reason». Throws InputError.
Network LoadedNetwork(const std::string& path);

// Writes all of text to standard output; a failed write throws OutputFailure.
void WriteOut(std::string_view text);

}  // namespace korvale
