// korvale-net's command lines: the failures a command reports, and a command's arguments split
// into operands and options, GNU style (getopt_long): options anywhere among the operands,
// «--format=json» or «--format json», any unambiguous abbreviation, «--» ending them.
#pragma once

#include <getopt.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/failures.h"

namespace korvale {

// Input the command cannot run on (a file that cannot be read or is refused, a node not in use):
// the message names what is wrong. Exit status 2.
class InputError : public Failure {
 public:
  using Failure::Failure;
};

// A command line that does not fit the command: reported with a pointer to the command's help.
class UsageError : public InputError {
 public:
  using InputError::InputError;
};

// An output that could not be written (an OUTPUT file of import): status 1.
class OutputError : public InputError {
 public:
  using InputError::InputError;
};

struct OptionRule {
  const char* name;  // without its dashes: «limit»
  int value;         // as getopt_long takes it: no_argument, required_argument or optional_argument
};

struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""
  // An option of optional value given without one («--strongest 3»): the place in operands of the
  // operand right after it, which the command may take for the value.
  std::map<std::string, std::size_t, std::less<>> followed_by;
  bool help = false;

  bool Has(std::string_view option) const { return options.find(option) != options.end(); }
  const std::string& Value(std::string_view option) const { return options.find(option)->second; }
};

// Splits a command's arguments into operands and options, in order, whatever POSIXLY_CORRECT says;
// -h and --help set help. A fault is a UsageError naming the option, and an unknown long option
// near one of the command's says which («unknown option --limt (did you mean --limit?)»).
// operands names those the command takes («FILE», «FROM», «TO»); more are refused as too many,
// naming the surplus, unless each extra one follows an option of optional value (followed_by),
// which the command may take for its value, or help is asked for.
Arguments ParseArguments(std::string_view command, std::span<char* const> args, std::span<const OptionRule> rules,
                         std::span<const std::string> operands);

// « (did you mean 'paths'?)», « (did you mean --count or --limit?)» for a name near some of
// names (text/near_names.h), each written as prefix and the name; else "".
std::string DidYouMean(std::string_view given, std::span<const std::string_view> names, std::string_view prefix,
                       std::string_view quote);

// A whole decimal number without sign, at most max.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t max);

// A node number operand (FROM, TO), 1 to 50; otherwise a UsageError naming it.
int NodeOperand(std::string_view name, std::string_view text);

}  // namespace korvale
