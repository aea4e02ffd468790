// korvale-net: queries over a saved network file, its picture and its check, and the network's way
// to and from the formats of other network tools, from the command line.
//
//   korvale-net paths FILE FROM TO [--limit N] [--count] [--format text|tsv|json]
//   korvale-net paths FILE FROM TO --strongest[=K] | --weakest[=K] [--format text|tsv|json]
//   korvale-net export [--format json|graphml|csv|dot] FILE [--nodes NODES.csv]
//   korvale-net import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]
//   korvale-net dot FILE
//   korvale-net check FILE
//   korvale-net help [COMMAND]
//   korvale-net --help | --version
//
// This is the dispatcher: each command is a NetCommand of its own file in tool/commands/, its help
// laid out within 80 columns here, its command line checked here against its options and the
// operands its synopsis names. Every network file is read by the program's own reader (menu
// command 10; standard input and pipes by the same rules) and written as menu command 11 writes
// one. Exit status: 0 when the command ran, 1 when its output could not be written, 2 for
// a bad command line or bad input (a file, a node number).
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvale_version.h"
#include "text/version_text.h"
#include "tool/block_output.h"
#include "tool/commands/help_layout.h"
#include "tool/commands/net_command.h"

namespace korvale {
namespace {

// What the help says of every FILE, which each command reads with ReadNetwork.
constexpr std::string_view FILE_HELP =
    "    FILE may be - for standard input, or a pipe (/dev/stdin, <(...)), read once.\n";

// A command's synopsis and help, laid out within 80 columns.
std::string CommandHelp(std::string_view lead, const NetCommand& command) {
  return LaidOutSynopsis(lead, command.synopsis) + LaidOutHelp(command.help);
}

// The help of one command, as --help after it and help COMMAND show it.
void PrintCommandHelp(const NetCommand& command) {
  std::string help = CommandHelp("Usage: korvale-net ", command);
  for (const std::string& operand : SynopsisOperands(command.synopsis))
    if (operand == "FILE") help += FILE_HELP;
  std::fputs(help.c_str(), stdout);
}

void PrintHelp() {
  std::string help =
      "Usage: korvale-net COMMAND ARGUMENTS...\n"
      "Queries, pictures and checks of a network file saved by korvale (menu command\n"
      "11), and its exchange with other network tools.\n\n"
      "Commands:\n";
  for (const NetCommand* command : NET_COMMANDS) help += CommandHelp("  ", *command);
  help += "  help [COMMAND]\n    Shows this help, or COMMAND's (as COMMAND --help does).\n\n"
          "  -h, --help\n    Shows this help; after a command, that command's.\n"
          "  -V, --version\n    Shows the version and the licence.\n\n"
          "Options may stand anywhere among the operands, as --format=json or --format\n"
          "json, shortened while they stay unambiguous; -- ends them. FILE may be - for\n"
          "standard input, or a pipe (/dev/stdin, <(...)).\n\n"
          "Exit status: 0 when the command ran, 1 when its output could not be written,\n"
          "2 for a bad command line, an unreadable or refused file, or a bad node number.\n"
          "See korvale-net(1). Report problems to ";
  help.append(KORVALE_CONTACT).append(".\n");
  std::fputs(help.c_str(), stdout);
}

void PrintVersion() { std::fputs(VersionText("korvale-net").c_str(), stdout); }

// Standard output written whole: status 0, or 1 with a message.
int Flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "korvale-net: cannot write the output: %s\n", std::strerror(errno));
  return EXIT_FAILED;
}

int UsageFault(std::string_view message, std::string_view help) {
  std::fprintf(stderr, "korvale-net: %.*s; '%.*s' shows the usage\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(help.size()), help.data());
  return EXIT_BAD_INPUT;
}

// The command of that name, or a UsageError that names the nearest («did you mean 'paths'?»).
const NetCommand& CommandNamed(std::string_view name) {
  std::vector<std::string_view> names;
  for (const NetCommand* command : NET_COMMANDS) {
    if (command->name == name) return *command;
    names.push_back(command->name);
  }
  names.push_back("help");
  throw UsageError("unknown command '" + std::string(name) + "'" + DidYouMean(name, names, "", "'"));
}

// korvale-net help [COMMAND]: this help (also for help itself), or the command's.
int RunHelp(std::span<char* const> rest) {
  const std::string operands[] = {"COMMAND"};
  const Arguments arguments = ParseArguments("korvale-net help", rest, {}, operands);
  if (arguments.operands.empty() || arguments.operands[0] == "help") {
    PrintHelp();
    return Flushed();
  }
  PrintCommandHelp(CommandNamed(arguments.operands[0]));
  return Flushed();
}

// Runs the named command on the arguments after its name.
int RunCommand(std::string_view name, std::span<char* const> rest) {
  const NetCommand& command = CommandNamed(name);
  const std::string help = "korvale-net " + std::string(name) + " --help";
  try {
    const Arguments arguments = ParseArguments("korvale-net " + std::string(name), rest, command.options,
                                               SynopsisOperands(command.synopsis));
    if (arguments.help) {
      PrintCommandHelp(command);
      return Flushed();
    }
    return command.run(arguments);
  } catch (const UsageError& error) {
    return UsageFault(error.what(), help);
  }
}

int Main(int argc, char** argv) {
  // The options before the command: --help and --version.
  const option longs[] = {{"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  opterr = 0;
  optind = 0;  // a fresh scan
  for (;;) {
    const int code = getopt_long(argc, argv, "+:hV", longs, nullptr);
    if (code == -1) break;
    if (code == 'h') {
      PrintHelp();
      return Flushed();
    }
    if (code == 'V') {
      PrintVersion();
      return Flushed();
    }
    const std::string given = argv[optind - 1];
    const std::string name = given.substr(0, given.find('='));
    constexpr std::string_view OPTIONS[] = {"help", "version"};
    const std::string meant = name.starts_with("--") ? DidYouMean(name.substr(2), OPTIONS, "--", "") : "";
    return UsageFault("unknown option " + name + meant, "korvale-net --help");
  }
  if (optind >= argc) {
    std::fputs("Usage: korvale-net COMMAND ARGUMENTS... ('korvale-net --help' lists the commands)\n", stderr);
    return EXIT_BAD_INPUT;
  }
  const std::string_view name = argv[optind];
  const std::span<char* const> rest(argv + optind + 1, static_cast<std::size_t>(argc - optind - 1));
  try {
    if (name == "help") return RunHelp(rest);
    return RunCommand(name, rest);
  } catch (const UsageError& error) {
    return UsageFault(error.what(), "korvale-net --help");
  } catch (const OutputError& error) {
    std::fprintf(stderr, "korvale-net: %s\n", error.what());
    return EXIT_FAILED;
  } catch (const InputError& error) {
    std::fprintf(stderr, "korvale-net: %s\n", error.what());
    return EXIT_BAD_INPUT;
  } catch (const OutputFailure& failure) {
    std::fprintf(stderr, "korvale-net: %s\n", failure.what());
    return EXIT_FAILED;
  }
}

}  // namespace
}  // namespace korvale

int main(int argc, char** argv) {
  try {
    return korvale::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "korvale-net: %s\n", failure.what());
    return korvale::EXIT_FAILED;
  }
}
