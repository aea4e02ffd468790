// The environment a program under test starts with: built up from nothing, so that nothing of the
// person running the tests (their printer settings, terminal, locale, home and its files) can
// change what the program does.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvale::e2e {

using EnvironmentEntries = std::vector<std::pair<std::string, std::string>>;

// LANG=C.UTF-8 and, taken from the tests' own environment, PATH, TMPDIR, TZ (a test compares the
// program's clock with its own) and the sanitizers' settings; then the entries, each replacing one
// of those or added. HOME, TERM, LC_*, LPDEST,
// PRINTER, CUPS_SERVER, TERMINFO and the rest are not passed on unless an entry sets them.
std::vector<std::string> IsolatedEnvironment(const EnvironmentEntries& entries);

// Pointers to the strings, ending with nullptr, as exec and spawn take them.
std::vector<char*> Pointers(std::vector<std::string>& strings);

}  // namespace korvale::e2e
