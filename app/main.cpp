// korvale: builds, inspects and documents a directed network of up to 50 neural nodes.
//
//   korvale [FILE]     the full-screen program; FILE is loaded after the title pages
//   korvale --help     usage, keys, files and printing, on standard output
//   korvale --version
//
// Exit status: 0 after the user quits (and for --help and --version), 1 when the terminal's input
// ends or the program cannot go on, 2 for a bad command line or no usable terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "app/title_screen.h"
#include "commands/files/network_file_commands.h"
#include "commands/reports/print_spooler.h"
#include "commands/traps.h"
#include "console/console.h"
#include "network/network.h"
#include "terminal/terminal_check.h"
#include "terminal/terminal_device.h"
#include "text/version_text.h"

namespace {

// Writes a text of --help or --version; a failed write is reported and ends with status 1.
int PrintOut(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "korvale: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace korvale;
  const CommandLine command_line = ParseCommandLine(argc, argv);
  switch (command_line.action) {
    case CommandLine::Action::Help: return PrintOut(HelpText());
    case CommandLine::Action::Version: return PrintOut(VersionText("korvale"));
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "korvale: %s\n", command_line.refusal.c_str());
      return EXIT_USAGE;
    case CommandLine::Action::Run: break;
  }
  // Nothing is shown before the terminal is known to be there and able.
  if (const auto missing = MissingTerminal()) {
    std::fprintf(stderr, "korvale: %s\n", missing->c_str());
    return EXIT_USAGE;
  }

  try {
    static Network network;  // nothing in use
    TerminalDevice terminal;
    Console console(terminal);
    TrapState traps;
    console.set_failure_handler(&traps);
    SpoolerDestination spooler;
    Program program{console, network, traps, spooler};
    // No trap is in force yet: a failure on the title pages ends the program with its report.
    ShowTitleScreen(console);
    if (command_line.file)
      RunUnderTrap(program, [&](Program& p) { LoadNetworkAtStart(p, *command_line.file); });
    MainMenu(program, MENU_ENTRIES);
    // The farewell screen stays in view, the shell's prompt below it.
    terminal.Finish(console.screen(), console.row(), console.column());
    return 0;
  } catch (const InputClosed&) {
    RestoreTerminal();
    return 1;
  } catch (const std::exception& failure) {
    RestoreTerminal();
    std::fprintf(stderr, "korvale: %s\n", failure.what());
    return 1;
  }
}
