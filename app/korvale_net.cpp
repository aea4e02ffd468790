// korvale-net: queries over a saved network file, its picture and its check, and the network's way
// to and from the formats of other network tools, from the command line.
//
//   korvale-net paths FILE FROM TO [--limit N] [--count] [--format text|tsv|json]
//   korvale-net paths FILE FROM TO --strongest[=K] | --weakest[=K] [--format text|tsv|json]
//   korvale-net export [--format json|graphml|csv] FILE
//   korvale-net import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]
//   korvale-net dot FILE
//   korvale-net check FILE
//   korvale-net --help | --version
//
// Each subcommand is an entry of COMMANDS: its name, its synopsis and help lines, the options it
// takes, and the procedure that runs it on the parsed arguments. Options are GNU style (getopt_long):
// anywhere among the operands, «--format=json» or «--format json», any unambiguous abbreviation,
// «--» ending them. Every network file is read by the program's own reader (menu command 10) and
// written as menu command 11 writes one. Exit status: 0 when the command ran, 1 when its output
// could not be written, 2 for a bad command line or bad input (a file, a node number).
#include <getopt.h>
#include <unistd.h>

#include <array>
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

#include "app/command_line.h"
#include "counting/path_count.h"
#include "counting/path_ranking.h"
#include "korvale_version.h"
#include "network/network_store.h"
#include "network/path_enumerator.h"
#include "storage/disk_file.h"
#include "storage/network_file.h"
#include "text/code_page_437.h"
#include "text/number_text.h"
#include "tool/block_output.h"
#include "tool/csv_format.h"
#include "tool/graphml_format.h"
#include "tool/input_text.h"
#include "tool/json_format.h"
#include "tool/network_document.h"
#include "tool/path_forms.h"
#include "tool/progress_line.h"

namespace korvale {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_BAD_INPUT = 2;

// Input the command cannot run on (a file that cannot be read or is refused, a node not in use):
// the message names what is wrong.
class InputError : public std::exception {
 public:
  explicit InputError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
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

// Long option values above any character, so that none is taken for a short option or for the
// operand code 1 of getopt_long's in-order mode.
constexpr int FIRST_RULE = 256;

// Splits a command's arguments into operands and options with getopt_long, in order, whatever
// POSIXLY_CORRECT says. A fault is a UsageError naming the option.
Arguments Parse(std::string_view command, std::span<char* const> args, std::span<const OptionRule> rules) {
  std::vector<option> longs;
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
    const int code = getopt_long(argc, argv.data(), "-:h", longs.data(), nullptr);
    if (code == -1) break;
    const std::string given = argv[static_cast<std::size_t>(optind - 1)];
    const std::string name = given.substr(0, given.find('='));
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
      std::string matches;
      const std::string_view stem = std::string_view(name).substr(2);
      for (const option& rule : longs)
        if (rule.name != nullptr && std::string_view(rule.name).starts_with(stem))
          matches += (matches.empty() ? "--" : ", --") + std::string(rule.name);
      if (matches.find(',') != std::string::npos) throw UsageError("option " + name + " is ambiguous: " + matches);
      throw UsageError("unknown option " + name);
    }
  }
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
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

// The tables of a saved file, read by the program's own reader.
NetworkTables LoadedTables(const std::string& path) {
  try {
    return ReadNetworkFile(path);
  } catch (const NetworkFileFault& fault) {
    throw InputError(path + ": not a network file: " + fault.what());
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
}

NetworkStore LoadedNetwork(const std::string& path) {
  NetworkStore store;
  ApplyTables(LoadedTables(path), store);
  store.RecountNodes();
  return store;
}

// Writes all of text to standard output; a failed write throws OutputFailure.
void WriteOut(std::string_view text) {
  BlockOutput out(STDOUT_FILENO);
  out.Append(text);
  out.Flush();
}

// The limits of a count or a ranking: while paths are listed one by one (where the network's
// components do not help), or while a ranking weighs the beginnings of many paths, the progress
// line shows, and Ctrl-C ends the run with the count so far; the listing stops once more than
// limit paths are found.
PathSearchLimits Watched(std::optional<ProgressLine>& progress, std::uint64_t limit) {
  const auto shown = [&progress](std::uint64_t found) {
    if (progress && ProgressLine::Pending()) {
      if (ProgressLine::Interrupted()) progress->EndInterrupted(found);
      progress->Show(found);
    }
  };
  return {.component_work = COMPONENT_WORK,
          .watch =
              [shown, limit](std::uint64_t found) {
                shown(found);
                return found <= limit;
              },
          .weighing =
              [shown](std::uint64_t weighed) {
                shown(weighed);
                return true;
              }};
}

// How many paths there are, without listing them where the network's components allow.
void CountOnly(const NetworkStore& store, int from, int to, std::uint64_t limit, PathForm form) {
  std::optional<ProgressLine> progress(std::in_place, STDERR_FILENO);
  const PathCount count = CountPaths(store, from, to, Watched(progress, limit));
  progress.reset();
  const bool cut_short = count.paths > limit;
  const std::string shown = cut_short ? std::to_string(limit) : count.paths.get_str();
  WriteOut(form != PathForm::Text       ? shown + "\n"
           : shown == "1"               ? shown + " path" + (cut_short ? " (limit reached)\n" : "\n")
                                        : shown + " paths" + (cut_short ? " (limit reached)\n" : "\n"));
}

// The best paths by Path Sum, each with its number in the path finder's order; in the text form
// then how many they are of how many.
void RankedOnly(const NetworkStore& store, int from, int to, std::size_t best, PathRanking ranking, PathForm form) {
  std::optional<ProgressLine> progress(std::in_place, STDERR_FILENO);
  const RankedPaths ranked = RankPaths(store, from, to, best, ranking, Watched(progress, UINT64_MAX));
  progress.reset();
  BlockOutput out(STDOUT_FILENO);
  PathWriter writer(form, out);
  writer.Begin();
  for (const RankedPath& path : ranked.paths) writer.WriteNumbered(path.number.get_str(), path.nodes, path.sum);
  if (form == PathForm::Text) {
    const std::string of = ranked.paths.empty()   ? ""
                           : ranking == PathRanking::Strongest ? std::to_string(ranked.paths.size()) + " strongest of "
                                                               : std::to_string(ranked.paths.size()) + " weakest of ";
    out.Append(of + ranked.paths_found.get_str() + (ranked.paths_found == 1 ? " path\n" : " paths\n"));
  }
  out.Flush();
}

int RunPaths(const Arguments& args) {
  std::vector<std::string> operands = args.operands;
  // --strongest and --weakest take K attached («--strongest=3»), or as the next argument where that
  // cannot be an operand, FILE FROM TO standing beside it («--strongest 3»).
  std::optional<PathRanking> ranking;
  std::size_t best = 1;
  for (const auto& [option, kind] : {std::pair{"strongest", PathRanking::Strongest}, std::pair{"weakest", PathRanking::Weakest}}) {
    if (!args.Has(option)) continue;
    if (ranking) throw UsageError("--strongest and --weakest exclude each other");
    ranking = kind;
    std::string text = args.Value(option);
    const auto followed = args.followed_by.find(option);
    if (text.empty() && followed != args.followed_by.end() && operands.size() == 4) {
      text = operands[followed->second];
      operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(followed->second));
    }
    if (text.empty()) continue;
    const std::optional<std::uint64_t> value = WholeNumber(text, SIZE_MAX);
    if (!value || *value == 0)
      throw UsageError("--" + std::string(option) + " must be a whole number of paths from 1, not '" + text + "'");
    best = static_cast<std::size_t>(*value);
  }
  if (operands.size() != 3) throw UsageError("paths needs FILE FROM TO");
  const std::string& path = operands[0];
  const int from = NodeOperand("FROM", operands[1]);
  const int to = NodeOperand("TO", operands[2]);
  std::uint64_t limit = UINT64_MAX;
  if (args.Has("limit")) {
    const std::string& text = args.Value("limit");
    const std::optional<std::uint64_t> value = WholeNumber(text, UINT64_MAX);
    if (!value) throw UsageError("--limit must be a whole number of paths, not '" + text + "'");
    limit = *value;
  }
  PathForm form = PathForm::Text;
  if (args.Has("format")) {
    const std::optional<PathForm> named = PathFormNamed(args.Value("format"));
    if (!named) throw UsageError("--format must be text, tsv or json, not '" + args.Value("format") + "'");
    form = *named;
  }
  const bool count_only = args.Has("count");
  if (ranking && (count_only || args.Has("limit")))
    throw UsageError(std::string(count_only ? "--count" : "--limit") + " goes with neither --strongest nor --weakest");
  if (from == to) throw UsageError("FROM and TO are the same node");

  const NetworkStore store = LoadedNetwork(path);
  for (const int node : {from, to})
    if (store.NodeTable[node] == 0)
      throw InputError("node " + std::to_string(node) + " is not in use in " + path);
  if (count_only) {
    CountOnly(store, from, to, limit, form);
    return 0;
  }
  if (ranking) {
    RankedOnly(store, from, to, best, *ranking, form);
    return 0;
  }

  // Paths exactly as the program's path finder shows them, one at a time. A listing that goes to
  // the terminal shows by itself that it runs: the progress line is for the other cases.
  const bool listing_to_terminal = ::isatty(STDOUT_FILENO) == 1;
  std::optional<ProgressLine> progress;
  if (!listing_to_terminal) progress.emplace(STDERR_FILENO);
  BlockOutput out(STDOUT_FILENO, ProgressLine::GiveUp());
  PathWriter writer(form, out);
  PathEnumerator paths(store, from, to);
  std::uint64_t found = 0;
  try {
    writer.Begin();
    while (found < limit && paths.Next()) {
      ++found;
      writer.Write(found, paths.PathList(), paths.PathSum());
      if (progress && ProgressLine::Pending()) {
        if (ProgressLine::Interrupted()) {
          out.Flush();
          progress->EndInterrupted(found);
        }
        progress->Show(found);
      }
    }
    const bool cut_short = found == limit && paths.Next();
    progress.reset();  // its line cleared before the count is written
    if (form == PathForm::Text)
      out.Append(std::to_string(found) + (found == 1 ? " path" : " paths") + (cut_short ? " (limit reached)" : "") + "\n");
    out.Flush();
  } catch (const OutputInterrupted&) {
    if (progress) progress->EndInterrupted(found, true);  // a blocked write given up at a second Ctrl-C
  }
  return 0;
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

// Whether a node's links are in force, as the path finder takes them: a status other than 0 and
// END_MARK.
bool LinksInForce(std::int16_t status) { return status != 0 && status != END_MARK; }

bool HasTargets(const NetworkStore& store, int node) {
  for (int slot = 1; slot <= NODE_LIMIT; ++slot)
    if (store.LinkTable[node][slot] != 0) return true;
  return false;
}

// Up to this many links dot's layered drawing takes well under a second; beyond, its time grows
// so fast (minutes at a few hundred links) that the picture is left to sfdp, which draws even a
// network of 2,500 links in a second or two.
constexpr int LAYERED_DRAWING_LINKS = 100;

// The network as a Graphviz digraph: the nodes in use in number order, each labelled «n:
// description», then every node's targets in slot order, each link labelled with its value. Links
// in force are solid; the kept targets of a node with status END_MARK (shut down) or 0 are dashed.
// A node with status 0 has a dotted outline and "(no links)" under its description. A target that
// is no node in use (a shut-down node keeps its target when that node is deleted) is drawn as a
// plain «n (not in use)». The graph names its layout engine, so that `dot -Tsvg` finishes for a
// dense network too.
int RunDot(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("dot needs FILE");
  const NetworkStore store = LoadedNetwork(args.operands[0]);

  std::array<bool, NODE_LIMIT + 1> targeted{};
  int links = 0;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (store.NodeTable[n] == 0) continue;
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) {
      const std::int16_t target = store.LinkTable[n][slot];  // the reader keeps it within 0 to 50
      targeted[static_cast<std::size_t>(target)] = true;
      if (target != 0) ++links;
    }
  }

  std::string out = "digraph network {\n";
  out += links <= LAYERED_DRAWING_LINKS ? "  graph [layout=dot];\n" : "  graph [layout=sfdp, overlap=prism];\n";
  out += "  node [shape=box];\n";
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    const std::string id = std::to_string(n);
    if (store.NodeTable[n] == 0) {
      if (targeted[static_cast<std::size_t>(n)])
        out += "  " + id + " [label=" + DotString(id + " (not in use)") + ", shape=plaintext];\n";
      continue;
    }
    const std::string description = ShownDescriptionText(store.DescriptionOf(n));
    std::string label = description.empty() ? id : id + ": " + description;
    std::string marks;
    const std::int16_t status = store.LinkTable[n][0];
    if (status == 0) {
      label += "\n(no links)";
      marks = ", style=dotted, tooltip=\"link status 0\"";
    } else if (status == END_MARK && HasTargets(store, n)) {
      marks = ", tooltip=\"output shut down\"";
    }
    out += "  " + id + " [label=" + DotString(label) + marks + "];\n";
  }
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (store.NodeTable[n] == 0) continue;
    const std::string style = LinksInForce(store.LinkTable[n][0]) ? "" : ", style=dashed";
    for (int slot = 1; slot <= NODE_LIMIT; ++slot) {
      const std::int16_t target = store.LinkTable[n][slot];
      if (target == 0) continue;
      out += "  " + std::to_string(n) + " -> " + std::to_string(target) + " [label=" +
             DotString(BareNumberText(store.ValueTable[n][target])) + style + "];\n";
    }
  }
  out += "}\n";
  WriteOut(out);
  return 0;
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
  WriteOut(path + ": a network of " + std::to_string(store.NodeCount) + (store.NodeCount == 1 ? " node\n" : " nodes\n"));
  return 0;
}

enum class Exchange { Json, Graphml, Csv };

std::optional<Exchange> ExchangeNamed(std::string_view name) {
  if (name == "json") return Exchange::Json;
  if (name == "graphml") return Exchange::Graphml;
  if (name == "csv") return Exchange::Csv;
  return std::nullopt;
}

Exchange FormatOption(const Arguments& args, Exchange otherwise) {
  if (!args.Has("format")) return otherwise;
  const std::optional<Exchange> named = ExchangeNamed(args.Value("format"));
  if (!named) throw UsageError("--format must be json, graphml or csv, not '" + args.Value("format") + "'");
  return *named;
}

int RunExport(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("export needs FILE");
  const Exchange format = FormatOption(args, Exchange::Json);
  const NetworkDocument document = DocumentOfTables(LoadedTables(args.operands[0]));
  switch (format) {
    case Exchange::Json: WriteOut(NetworkJson(document)); break;
    case Exchange::Graphml: WriteOut(NetworkGraphml(document)); break;
    case Exchange::Csv: WriteOut(EdgeListCsv(document)); break;
  }
  return 0;
}

bool EndsWith(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char ch = text[text.size() - ending.size() + i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != ending[i]) return false;
  }
  return true;
}

std::string InputText(const std::string& path) {
  try {
    return ReadInputText(path);
  } catch (const InputTextError& error) {
    throw InputError(error.what());
  }
}

// Builds the network file OUTPUT from INPUT, after every check; a refused input writes nothing.
int RunImport(const Arguments& args) {
  if (args.operands.size() != 2) throw UsageError("import needs INPUT OUTPUT");
  const std::string& input = args.operands[0];
  const std::string& output = args.operands[1];
  const Exchange guessed = EndsWith(input, ".graphml") || EndsWith(input, ".xml") ? Exchange::Graphml
                           : EndsWith(input, ".csv")                              ? Exchange::Csv
                                                                                  : Exchange::Json;
  const Exchange format = FormatOption(args, guessed);
  if (args.Has("nodes") && format != Exchange::Csv) throw UsageError("--nodes goes with an edge list (--format csv)");

  NetworkTables tables;
  try {
    const std::string text = InputText(input);
    if (format == Exchange::Csv) {
      std::optional<CsvInput> nodes;
      std::string nodes_text;
      if (args.Has("nodes")) {
        nodes_text = InputText(args.Value("nodes"));
        nodes = CsvInput{nodes_text, InputName(args.Value("nodes"))};
      }
      tables = TablesOfDocument(DocumentOfCsv(CsvInput{text, InputName(input)}, nodes));
    } else {
      try {
        tables = TablesOfDocument(format == Exchange::Json ? DocumentOfJson(text) : DocumentOfGraphml(text));
      } catch (const ImportRefusal& refusal) {
        throw InputError(InputName(input) + ": " + refusal.what());
      }
    }
  } catch (const ImportRefusal& refusal) {
    throw InputError(refusal.what());
  }

  if (output == "-") {
    WriteOut(NetworkFileBytes(tables));
    return 0;
  }
  try {
    WriteNetworkFile(output, tables);
  } catch (const FileError& error) {
    throw OutputError(error.what());
  }
  return 0;
}

struct Command {
  std::string_view name;
  std::string_view synopsis;
  std::string_view help;  // lines after the synopsis
  std::span<const OptionRule> options;
  int (*run)(const Arguments&);
};

constexpr OptionRule PATHS_OPTIONS[] = {{"limit", required_argument},     {"count", no_argument},
                                        {"format", required_argument},    {"strongest", optional_argument},
                                        {"weakest", optional_argument}};
constexpr OptionRule EXPORT_OPTIONS[] = {{"format", required_argument}};
constexpr OptionRule IMPORT_OPTIONS[] = {{"format", required_argument}, {"nodes", required_argument}};

constexpr Command COMMANDS[] = {
    {"paths", "paths FILE FROM TO [--limit N] [--count] [--strongest[=K] | --weakest[=K]] [--format F]",
     "    Lists the paths from node FROM to node TO of the network saved in FILE, in the\n"
     "    order the path finder (menu command 16) shows them, one a line: the nodes, the\n"
     "    number of links and the Path Sum (\"1 3 4  links=2  sum=.5\"); then the number of\n"
     "    paths.\n"
     "    --format F  text (as above), tsv (a header, then number, nodes, links and sum a\n"
     "                row) or json (JSON Lines: {\"number\":1,\"nodes\":[1,3,4],\"links\":2,\n"
     "                \"sum\":0.5}); tsv and json hold the paths alone, without the count\n"
     "    --limit N   list at most N paths\n"
     "    --count     print only the number of paths (in tsv and json the bare number),\n"
     "                exact however many, counted without listing them where the\n"
     "                network's loops are small\n"
     "    --strongest[=K], --weakest[=K]\n"
     "                only the K paths (1 unless given) of the greatest or the smallest\n"
     "                Path Sum, best first, each with its number in the path finder's order\n"
     "                (\"1 2 4  links=2  sum=3.5  number=2\"); equal sums in that order\n",
     PATHS_OPTIONS, RunPaths},
    {"export", "export [--format json|graphml|csv] FILE",
     "    Writes the network saved in FILE in a form other network tools read: json (the\n"
     "    default; nodes, links and all else the file holds), graphml (for networkx,\n"
     "    igraph, Gephi, Cytoscape) or csv (the links as from,to,value).\n",
     EXPORT_OPTIONS, RunExport},
    {"import", "import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]",
     "    Builds the network file OUTPUT (as menu command 11 saves one) from INPUT, - for\n"
     "    standard input. The format is json unless --format or INPUT's ending (.graphml,\n"
     "    .xml, .csv) says otherwise. --nodes gives an edge list the descriptions of its\n"
     "    nodes (number,description). Input that is no network is refused with its place;\n"
     "    then nothing is written.\n",
     IMPORT_OPTIONS, RunImport},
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

void PrintHelp() {
  std::fputs("Usage: korvale-net COMMAND ARGUMENTS...\n"
             "Queries, pictures and checks of a network file saved by korvale (menu command 11),\n"
             "and its exchange with other network tools.\n\n"
             "Commands:\n",
             stdout);
  for (const Command& command : COMMANDS)
    std::fprintf(stdout, "  %.*s\n%.*s", static_cast<int>(command.synopsis.size()), command.synopsis.data(),
                 static_cast<int>(command.help.size()), command.help.data());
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
  for (const Command& command : COMMANDS) {
    if (command.name != name) continue;
    const std::string help = "korvale-net " + std::string(name) + " --help";
    try {
      const std::span<char* const> rest(argv + optind + 1, static_cast<std::size_t>(argc - optind - 1));
      const Arguments arguments = Parse("korvale-net " + std::string(name), rest, command.options);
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
