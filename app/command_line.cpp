#include "app/command_line.h"

#include <getopt.h>

#include <string>
#include <string_view>
#include <vector>

#include "korvale_version.h"
#include "text/near_names.h"

namespace korvale {
namespace {

constexpr std::string_view USAGE = "usage: korvale [--help] [--version] [FILE]";

CommandLine Refusal(std::string reason) {
  CommandLine refused;
  refused.action = CommandLine::Action::Refuse;
  refused.refusal = reason.append(" (").append(USAGE).append(")");
  return refused;
}

// «; did you mean '--help'?» for an unknown long option near one of the program's, else "".
std::string Meant(std::string_view argument) {
  constexpr std::string_view OPTIONS[] = {"help", "version"};
  if (!argument.starts_with("--")) return "";
  const std::string_view name = argument.substr(2, argument.substr(2).find('='));
  const std::vector<std::string_view> near = NearNames(name, OPTIONS);
  if (near.empty()) return "";
  std::string meant = "; did you mean '--";
  return meant.append(near.front()).append("'?");
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
  static const option LONG_OPTIONS[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  optind = 0;  // a fresh scan, also when called again
  opterr = 0;  // the refusal below is the only message
  for (;;) {
    const int option = getopt_long(argc, argv, "hV", LONG_OPTIONS, nullptr);
    if (option == -1) break;
    if (option == 'h') return CommandLine{CommandLine::Action::Help, std::nullopt, ""};
    if (option == 'V') return CommandLine{CommandLine::Action::Version, std::nullopt, ""};
    // '?': optopt is the short option not known, the long option given a value, or 0 for a long
    // option not known (the argument just passed).
    const std::string_view argument = argv[optind - 1];
    if (optopt == 0) return Refusal(std::string("unknown option '").append(argument).append("'").append(Meant(argument)));
    if (argument.starts_with("--")) {
      const std::string_view name = argument.substr(0, argument.find('='));
      return Refusal(std::string("option '").append(name).append("' takes no value"));
    }
    return Refusal(std::string("unknown option '-").append(1, static_cast<char>(optopt)).append("'"));
  }
  CommandLine run;
  if (optind < argc) run.file = argv[optind++];
  if (optind < argc) {
    std::string surplus;
    for (; optind < argc; ++optind) surplus.append(surplus.empty() ? "'" : ", '").append(argv[optind]).append("'");
    return Refusal("too many operands: " + surplus + "; one network file at most");
  }
  return run;
}

std::string HelpText() {
  std::string text = R"(Usage: korvale [FILE]
Build, inspect and document a directed network of up to 50 neural nodes: a
full-screen program for a terminal of at least 80 columns by 25 rows.

  FILE           load this network file after the title pages, as menu
                 command 10 does (any path)
  -h, --help     show this help and exit
  -V, --version  show the version and exit

Keys: the space bar passes the two title pages; at the menu type a command's
two digits (they are not echoed); yes/no questions take Y or N; typed lines
end with Enter and take Backspace. 17 and Y quit; nothing is saved unless you
save it with 11. Ctrl-C is an ordinary key.

Files: 11 saves the network and 10 loads it under the name you type, up to
eight characters, taken from the directory korvale was started in unless the
name says otherwise. Nothing else is read or written.

Printing: 08 and 12 hand each report to lp(1) as one job, for the default
destination; LPDEST (or PRINTER) names another. Without lp, or when it fails,
the program shows "Printer problem..." and goes on.

Standard input and output must be a terminal and TERM must name it; otherwise
korvale says what is missing and exits with status 2. korvale-net(1) works on
saved network files without a terminal.

Report problems to )";
  text.append(KORVALE_CONTACT).append(".\n");
  return text;
}

}  // namespace korvale
