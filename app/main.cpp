// korvale: builds, inspects and documents a directed network of up to 50 neural nodes.
// No command-line argument is read.
#include <cstdio>
#include <exception>

#include "network/network_store.h"
#include "shell/console.h"
#include "shell/main_menu.h"
#include "shell/terminal_device.h"
#include "shell/title_screen.h"
#include "shell/traps.h"

int main() {
  using namespace korvale;
  try {
    static NetworkStore store;  // all tables zero
    TerminalDevice terminal;
    Console console(terminal);
    TrapState traps;
    console.set_failure_handler(&traps);
    Program program{console, store, traps};
    // No trap is in force yet: a failure on the title pages ends the program with its report.
    ShowTitleScreen(console);
    MainMenu(program);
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
