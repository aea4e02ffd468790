/*
 * Splits a command's raw arguments with getopt_long and turns the faults it reports into
 * UsageError. ParseArguments builds the option table from the command's rules, scans in order,
 * then checks the number of operands; DidYouMean adds near names to the message for an unknown
 * option. NodeOperand reads a number through WholeNumber. The scan runs on getopt's global state,
 * so two scans must not overlap.
 */
#include "tool/commands/arguments.h"

#include <utility>

#include "network/network.h"
#include "text/near_names.h"

namespace korvale {
namespace {

// Long option values above any character, so that none is taken for a short option or for the
// operand code 1 of getopt_long's in-order mode.
constexpr int FIRST_RULE = 256;

}  // namespace

Arguments ParseArguments(std::string_view command, std::span<char* const> args, std::span<const OptionRule> rules,
                         std::span<const std::string> operands) {
  std::vector<option> longs;
  // A long option comes back as 256 plus its place in rules, which is how the scan finds its rule
  // again: the second rule returns 257.
  for (std::size_t i = 0; i < rules.size(); ++i)
    longs.push_back({rules[i].name, rules[i].value, nullptr, FIRST_RULE + static_cast<int>(i)});
  longs.push_back({"help", no_argument, nullptr, 'h'});
  longs.push_back({nullptr, 0, nullptr, 0});

  std::string program(command);
  std::vector<char*> argv{program.data()};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size()) - 1;

  Arguments parsed;
  opterr = 0;
  optind = 0;  // a fresh scan
  const char* without_value = nullptr;  // the option just before, when it has an optional value and got none
  for (;;) {
    // The leading - returns operands in place as code 1 instead of moving them to the end, and the
    // : tells a missing value apart from an unknown option.
    const int code = getopt_long(argc, argv.data(), "-:h", longs.data(), nullptr);
    if (code == -1) break;
    const std::string given = argv[static_cast<std::size_t>(optind - 1)];
    const std::string name = given.substr(0, given.find('='));
    // Taken and cleared on each turn, so only an operand directly after the option counts: FILE
    // --strongest 3 records 1 for strongest, the place that 3 is about to take in operands.
    const char* before = std::exchange(without_value, nullptr);
    if (code == 1) {
      if (before != nullptr) parsed.followed_by[before] = parsed.operands.size();
      parsed.operands.emplace_back(optarg);
    } else if (code == 'h') {
      parsed.help = true;
    } else if (code >= FIRST_RULE) {
      const OptionRule& rule = rules[static_cast<std::size_t>(code - FIRST_RULE)];
      parsed.options[rule.name] = optarg != nullptr ? optarg : "";
      if (rule.value == optional_argument && optarg == nullptr) without_value = rule.name;
    } else if (code == ':') {
      throw UsageError(name + " needs a value");
    } else if (optopt >= FIRST_RULE) {
      throw UsageError("--" + std::string(rules[static_cast<std::size_t>(optopt - FIRST_RULE)].name) + " takes no value");
    } else if (optopt != 0) {
      throw UsageError("unknown option -" + std::string(1, static_cast<char>(optopt)));
    } else {
      // optopt is 0 for a long option that is unknown or an ambiguous abbreviation. A comma in
      // matches means that two or more names start with the stem: --li fits both limit and list.
      std::string matches;
      const std::string_view stem = std::string_view(name).substr(2);
      for (const option& rule : longs)
        if (rule.name != nullptr && std::string_view(rule.name).starts_with(stem))
          matches += (matches.empty() ? "--" : ", --") + std::string(rule.name);
      if (matches.find(',') != std::string::npos) throw UsageError("option " + name + " is ambiguous: " + matches);
      std::vector<std::string_view> names;
      for (const option& rule : longs)
        if (rule.name != nullptr) names.emplace_back(rule.name);
      throw UsageError("unknown option " + name + DidYouMean(stem, names, "--", ""));
    }
  }
  // The scan stops after --, and what follows is taken as operands even when it starts with a
  // dash.
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);

  const std::size_t allowed = operands.size() + parsed.followed_by.size();
  if (parsed.operands.size() > allowed && !parsed.help) {
    std::string surplus, taken;
    for (std::size_t i = allowed; i < parsed.operands.size(); ++i)
      surplus += (surplus.empty() ? "'" : ", '") + parsed.operands[i] + "'";
    for (const std::string& operand : operands) taken += (taken.empty() ? "" : " ") + operand;
    const std::string_view name = command.substr(command.rfind(' ') + 1);
    throw UsageError("too many operands: " + surplus + " (" + std::string(name) + " takes " +
                     (taken.empty() ? "none" : taken) + ")");
  }
  return parsed;
}

std::string DidYouMean(std::string_view given, std::span<const std::string_view> names, std::string_view prefix,
                       std::string_view quote) {
  const std::vector<std::string_view> near = NearNames(given, names);
  if (near.empty()) return "";
  std::string meant = " (did you mean ";
  for (std::size_t i = 0; i < near.size(); ++i)
    meant.append(i == 0 ? "" : i + 1 == near.size() ? " or " : ", ").append(quote).append(prefix).append(near[i]).append(quote);
  return meant + "?)";
}

std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t max) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    // Tested before the multiplication, not on its result, which could have wrapped. With max 50
    // and value 5, digit 0 gives 50 / 10 = 5 and passes, while digit 1 gives 49 / 10 = 4 and is
    // refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

int NodeOperand(std::string_view name, std::string_view text) {
  // WholeNumber turns away text that is no number or is beyond NODE_LIMIT; 0 gets through it and
  // is refused below.
  const std::optional<std::uint64_t> node = WholeNumber(text, NODE_LIMIT);
  if (!node || *node < 1)
    throw UsageError(std::string(name) + " must be a node number from 1 to 50, not '" + std::string(text) + "'");
  return static_cast<int>(*node);
}

}  // namespace korvale
