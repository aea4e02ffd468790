#include "terminal/terminal_check.h"

#include <unistd.h>

#include <cstdlib>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>  // last: its capability macros would clash with ordinary names

namespace korvale {

std::optional<std::string> MissingTerminal() {
  if (isatty(STDIN_FILENO) == 0) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal is unknown";
  const std::string value = std::string("TERM=") + term;

  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    if (status < 0) return "the terminal database is missing, so " + value + " is unknown";
    return "the terminal " + value + " is unknown";
  }
  const char* address = tigetstr("cup");
  const bool addressable = address != nullptr && address != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return "the terminal " + value + " cannot move the cursor";
  return std::nullopt;
}

}  // namespace korvale
