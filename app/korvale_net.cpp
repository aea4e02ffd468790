// korvale-net: queries over a saved network file, its picture and its check, and the network's way
// to and from the formats of other network tools, from the command line.
//
//   korvale-net paths FILE FROM TO [--limit N] [--count] [--format text|tsv|json]
//   korvale-net paths FILE FROM TO --strongest[=K] | --weakest[=K] [--format text|tsv|json]
//   korvale-net export [--format json|graphml|csv|dot] FILE
//   korvale-net import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]
//   korvale-net dot FILE
//   korvale-net check FILE
//   korvale-net --help | --version
//
// This is the dispatcher: each command is a NetCommand of its own file in tool/commands/. Every
// network file is read by the program's own reader (menu command 10) and written as menu command
// 11 writes one. Exit status: 0 when the command ran, 1 when its output could not be written, 2 for
// a bad command line or bad input (a file, a node number).
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <string_view>

#include "korvale_version.h"
#include "text/version_text.h"
#include "tool/block_output.h"
#include "tool/commands/net_command.h"

namespace korvale {
namespace {

const NetCommand* const COMMANDS[] = {&PATHS_COMMAND, &EXPORT_COMMAND, &IMPORT_COMMAND, &DOT_COMMAND, &CHECK_COMMAND};

void PrintHelp() {
  std::fputs("Usage: korvale-net COMMAND ARGUMENTS...\n"
             "Queries, pictures and checks of a network file saved by korvale (menu command 11),\n"
             "and its exchange with other network tools.\n\n"
             "Commands:\n",
             stdout);
  for (const NetCommand* command : COMMANDS)
    std::fprintf(stdout, "  %.*s\n%.*s", static_cast<int>(command->synopsis.size()), command->synopsis.data(),
                 static_cast<int>(command->help.size()), command->help.data());
  std::fputs("  -h, --help\n    Shows this help; after a command, that command's.\n"
             "  -V, --version\n    Shows the version and the licence.\n\n"
             "Options may stand anywhere among the operands, as --format=json or --format json,\n"
             "shortened while they stay unambiguous; -- ends them.\n\n"
             "Exit status: 0 when the command ran, 1 when its output could not be written, 2 for\n"
             "a bad command line, an unreadable or refused file, or a bad node number.\n"
             "See korvale-net(1). Report problems to ",
             stdout);
  std::fprintf(stdout, "%.*s.\n", static_cast<int>(KORVALE_CONTACT.size()), KORVALE_CONTACT.data());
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
    return UsageFault("unknown option " + given.substr(0, given.find('=')), "korvale-net --help");
  }
  if (optind >= argc) {
    std::fputs("Usage: korvale-net COMMAND ARGUMENTS... ('korvale-net --help' lists the commands)\n", stderr);
    return EXIT_BAD_INPUT;
  }
  const std::string_view name = argv[optind];
  for (const NetCommand* found : COMMANDS) {
    const NetCommand& command = *found;
    if (command.name != name) continue;
    const std::string help = "korvale-net " + std::string(name) + " --help";
    try {
      const std::span<char* const> rest(argv + optind + 1, static_cast<std::size_t>(argc - optind - 1));
      const Arguments arguments = ParseArguments("korvale-net " + std::string(name), rest, command.options);
      if (arguments.help) {
        std::fprintf(stdout, "Usage: korvale-net %.*s\n%.*s", static_cast<int>(command.synopsis.size()),
                     command.synopsis.data(), static_cast<int>(command.help.size()), command.help.data());
        return Flushed();
      }
      return command.run(arguments);
    } catch (const UsageError& error) {
      return UsageFault(error.what(), help);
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
  return UsageFault("unknown command '" + std::string(name) + "'", "korvale-net --help");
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
