// korvale-net: queries over a saved network file, its picture and its check, from the command line.
//
//   korvale-net paths FILE FROM TO [--limit N] [--count]
//   korvale-net dot FILE
//   korvale-net check FILE
//   korvale-net --help
//
// Each subcommand is an entry of COMMANDS: its name, its synopsis and help lines, the options it
// takes, and the procedure that runs it on the parsed arguments. Every file is read by the
// program's own reader (menu command 10). Exit status: 0 when the command ran, 1 when it could not
// be carried out (the output could not be written), 2 for a bad command line, file or node number.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/network_store.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "text/code_page_437.h"
#include "text/number_text.h"

namespace korvale {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

// Input the query cannot run on (a file that cannot be read or is no network file, a node not in
// use): the message names what is wrong.
class InputError : public std::exception {
 public:
  explicit InputError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A command line that does not fit the command: reported with the command's synopsis.
class UsageError : public InputError {
 public:
  using InputError::InputError;
};

struct OptionRule {
  std::string_view name;  // with its dashes: «--limit»
  bool takes_value;
};

struct Arguments {
  std::vector<std::string> operands;
  std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""

  bool Has(std::string_view option) const { return options.find(option) != options.end(); }
};

// Splits the arguments after the subcommand into operands and options («--limit N»,
// «--limit=N», flags). «--» ends the options; a lone «-» is an operand.
Arguments Parse(std::span<char* const> args, std::span<const OptionRule> rules) {
  Arguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const OptionRule& candidate : rules)
      if (candidate.name == name) rule = &candidate;
    if (rule == nullptr) throw UsageError("unknown option " + std::string(name));
    std::string value;
    if (rule->takes_value) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw UsageError(std::string(name) + " needs a value");
      }
    } else if (equals != std::string_view::npos) {
      throw UsageError(std::string(name) + " takes no value");
    }
    parsed.options[std::string(name)] = value;
  }
  return parsed;
}

// A whole decimal number without sign, at most max.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t max) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(ch - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

int NodeOperand(std::string_view name, std::string_view text) {
  const std::optional<std::uint64_t> node = WholeNumber(text, NODE_LIMIT);
  if (!node || *node < 1)
    throw UsageError(std::string(name) + " must be a node number from 1 to 50, not '" + std::string(text) + "'");
  return static_cast<int>(*node);
}

// The network of a saved file, read by the program's own reader.
NetworkStore LoadedNetwork(const std::string& path) {
  try {
    NetworkStore store;
    ApplyTables(ReadNetworkFile(path), store);
    store.RecountNodes();
    return store;
  } catch (const NetworkFileFault& fault) {
    throw InputError(path + ": not a network file: " + fault.what());
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
}

// Standard output; Finish tells whether every line was written.
class Output {
 public:
  void Line(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fputc('\n', stdout) == EOF)
      failed_ = true;
  }
  bool Finish() { return std::fflush(stdout) == 0 && !failed_ && !std::ferror(stdout); }

 private:
  bool failed_ = false;
};

// The exit status of a command whose output is complete.
int Finished(Output& out) {
  if (!out.Finish()) {
    std::fprintf(stderr, "korvale-net: cannot write the output: %s\n", std::strerror(errno));
    return EXIT_FAILED;
  }
  return 0;
}

int RunPaths(const Arguments& args) {
  if (args.operands.size() != 3) throw UsageError("paths needs FILE FROM TO");
  const std::string& path = args.operands[0];
  const int from = NodeOperand("FROM", args.operands[1]);
  const int to = NodeOperand("TO", args.operands[2]);
  std::uint64_t limit = UINT64_MAX;
  if (args.Has("--limit")) {
    const std::string& text = args.options.find("--limit")->second;
    const std::optional<std::uint64_t> value = WholeNumber(text, UINT64_MAX);
    if (!value) throw UsageError("--limit must be a whole number of paths, not '" + text + "'");
    limit = *value;
  }
  const bool count_only = args.Has("--count");
  if (from == to) throw UsageError("FROM and TO are the same node");

  const NetworkStore store = LoadedNetwork(path);
  for (const int node : {from, to})
    if (store.NodeTable[node] == 0)
      throw InputError("node " + std::to_string(node) + " is not in use in " + path);

  // Paths exactly as the program's path finder shows them, one at a time.
  PathEnumerator paths(store, from, to);
  Output out;
  std::uint64_t found = 0;
  std::string line;
  while (found < limit && paths.Next()) {
    ++found;
    if (count_only) continue;
    line.clear();
    for (const std::int16_t node : paths.PathList()) {
      if (!line.empty()) line += ' ';
      line += std::to_string(node);
    }
    line += "  links=" + std::to_string(paths.Links()) + "  sum=" + BareNumberText(paths.PathSum());
    out.Line(line);
  }
  const bool cut_short = found == limit && paths.Next();
  out.Line(std::to_string(found) + (found == 1 ? " path" : " paths") + (cut_short ? " (limit reached)" : ""));
  return Finished(out);
}

// A text as a DOT quoted string that Graphviz shows as it stands: a quote or backslash is escaped
// (a backslash would start an escape such as \N), & is written &amp; (Graphviz reads character
// entities in labels), and a line feed becomes the line break \n.
std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (ch == '&') {
      quoted += "&amp;";
    } else if (ch == '\n') {
      quoted += "\\n";
    } else {
      quoted += ch;
    }
  }
  return quoted + '"';
}

// A node's description as it shows on the screen, in UTF-8, without its trailing blanks.
std::string ShownDescription(const NetworkStore& store, int node) {
  std::string text = Cp437ToUtf8(store.DescriptionOf(node));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether a node's links are in force, as the path finder takes them: a status other than 0 and
// END_MARK.
bool LinksInForce(std::int16_t status) { return status != 0 && status != END_MARK; }

bool HasTargets(const NetworkStore& store, int node) {
  for (int slot = 1; slot <= NODE_LIMIT; ++slot)
    if (store.LinkTable[node][slot] != 0) return true;
  return false;
}

// The network as a Graphviz digraph: the nodes in use in number order, each labelled «n:
// description», then every node's targets in slot order, each link labelled with its value. Links
// in force are solid; the kept targets of a node with status END_MARK (shut down) or 0 are dashed.
// A node with status 0 has a dotted outline and "(no links)" under its description. A target that
// is no node in use (a shut-down node keeps its target when that node is deleted) is drawn as a
// plain «n (not in use)».
int RunDot(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("dot needs FILE");
  const NetworkStore store = LoadedNetwork(args.operands[0]);

  std::array<bool, NODE_LIMIT + 1> targeted{};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (store.NodeTable[n] == 0) continue;
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) targeted[static_cast<std::size_t>(store.LinkTable[n][slot])] = true;
  }

  Output out;
  out.Line("digraph network {");
  out.Line("  node [shape=box];");
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    const std::string id = std::to_string(n);
    if (store.NodeTable[n] == 0) {
      if (targeted[static_cast<std::size_t>(n)])
        out.Line("  " + id + " [label=" + DotString(id + " (not in use)") + ", shape=plaintext];");
      continue;
    }
    const std::string description = ShownDescription(store, n);
    std::string label = description.empty() ? id : id + ": " + description;
    std::string marks;
    const std::int16_t status = store.LinkTable[n][0];
    if (status == 0) {
      label += "\n(no links)";
      marks = ", style=dotted, tooltip=\"link status 0\"";
    } else if (status == END_MARK && HasTargets(store, n)) {
      marks = ", tooltip=\"output shut down\"";
    }
    out.Line("  " + id + " [label=" + DotString(label) + marks + "];");
  }
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (store.NodeTable[n] == 0) continue;
    const std::string style = LinksInForce(store.LinkTable[n][0]) ? "" : ", style=dashed";
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) {
      const std::int16_t target = store.LinkTable[n][slot];  // the reader keeps it within 0 to 50
      if (target == 0) continue;
      out.Line("  " + std::to_string(n) + " -> " + std::to_string(target) + " [label=" +
               DotString(BareNumberText(store.ValueTable[n][target])) + style + "];");
    }
  }
  out.Line("}");
  return Finished(out);
}

// Reads the file as menu command 10 does. A fault in its contents is told as «FILE: line L:
// reason» on standard error, with status 2.
int RunCheck(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("check needs FILE");
  const std::string& path = args.operands[0];
  NetworkStore store;
  try {
    ApplyTables(ReadNetworkFile(path), store);
  } catch (const NetworkFileFault& fault) {
    std::fprintf(stderr, "%s: line %d: %s\n", path.c_str(), fault.line(), fault.reason().c_str());
    return EXIT_BAD_INPUT;
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
  store.RecountNodes();
  Output out;
  out.Line(path + ": a network of " + std::to_string(store.NodeCount) + (store.NodeCount == 1 ? " node" : " nodes"));
  return Finished(out);
}

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;  // lines after the synopsis
  std::span<const OptionRule> options;
  int (*run)(const Arguments&);
};

constexpr OptionRule PATHS_OPTIONS[] = {{"--limit", true}, {"--count", false}};

constexpr Command COMMANDS[] = {
    {"paths", "paths FILE FROM TO [--limit N] [--count]",
     "    Lists the paths from node FROM to node TO of the network saved in FILE, in the\n"
     "    order the path finder (menu command 16) shows them, one a line: the nodes, the\n"
     "    number of links and the Path Sum (\"1 3 4  links=2  sum=.5\"); then the number of\n"
     "    paths.\n"
     "    --limit N   list at most N paths\n"
     "    --count     print only the number of paths\n",
     PATHS_OPTIONS, RunPaths},
    {"dot", "dot FILE",
     "    Writes the network saved in FILE as a Graphviz graph (DOT), to be drawn with dot:\n"
     "    korvale-net dot NET1 | dot -Tsvg > net1.svg. The nodes in use with their number and\n"
     "    description; links with their values; the kept links of a shut-down node dashed;\n"
     "    a node with link status 0 dotted, marked \"(no links)\".\n",
     {}, RunDot},
    {"check", "check FILE",
     "    Reads FILE as menu command 10 would. Prints \"FILE: a network of N nodes\" when it\n"
     "    reads, or names the first fault as \"FILE: line L: reason\" (exit status 2).\n",
     {}, RunCheck},
};

void PrintHelp(std::FILE* stream) {
  std::fputs("Usage: korvale-net COMMAND ARGUMENTS...\n"
             "Queries, pictures and checks of a network file saved by korvale (menu command 11).\n\n"
             "Commands:\n",
             stream);
  for (const Command& command : COMMANDS)
    std::fprintf(stream, "  %.*s\n%.*s", static_cast<int>(command.synopsis.size()), command.synopsis.data(),
                 static_cast<int>(command.help.size()), command.help.data());
  std::fputs("  --help\n    Shows this help.\n\n"
             "Exit status: 0 when the command ran, 1 when it could not be carried out (its output\n"
             "could not be written), 2 for a bad command line, an unreadable or faulty file, or a\n"
             "bad node number.\n",
             stream);
}

int Main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  if (args.empty()) {
    PrintHelp(stderr);
    return EXIT_BAD_INPUT;
  }
  const std::string_view name = args[0];
  if (name == "--help" || name == "-h") {
    PrintHelp(stdout);
    return std::fflush(stdout) == 0 ? 0 : EXIT_FAILED;
  }
  for (const Command& command : COMMANDS) {
    if (command.name != name) continue;
    const std::span<char* const> rest = args.subspan(1);
    for (const std::string_view arg : rest) {
      if (arg == "--") break;
      if (arg == "--help") {
        std::fprintf(stdout, "Usage: korvale-net %.*s\n%.*s", static_cast<int>(command.synopsis.size()),
                     command.synopsis.data(), static_cast<int>(command.help.size()), command.help.data());
        return 0;
      }
    }
    try {
      return command.run(Parse(rest, command.options));
    } catch (const UsageError& error) {
      std::fprintf(stderr, "korvale-net: %s\nUsage: korvale-net %.*s\n", error.what(),
                   static_cast<int>(command.synopsis.size()), command.synopsis.data());
      return EXIT_BAD_INPUT;
    } catch (const InputError& error) {
      std::fprintf(stderr, "korvale-net: %s\n", error.what());
      return EXIT_BAD_INPUT;
    }
  }
  std::fprintf(stderr, "korvale-net: unknown command '%.*s'; korvale-net --help lists the commands\n",
               static_cast<int>(name.size()), name.data());
  return EXIT_BAD_INPUT;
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
