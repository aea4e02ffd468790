// korvale-net export: the network of a saved file in a form other network tools read.
#include <sys/stat.h>

#include "storage/disk_file.h"
#include "tool/commands/net_command.h"
#include "tool/csv_format.h"
#include "tool/exchange_formats.h"

namespace korvale {
namespace {

// Whether two names lead to one file (both existing).
bool SameFile(const std::string& one, const std::string& other) {
  struct stat a {}, b {};
  return ::stat(one.c_str(), &a) == 0 && ::stat(other.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Writes the node list of an edge list to its own file, as a save puts a file in place.
void WriteNodeList(const std::string& path, const Network& network) {
  try {
    ReplacementFile file(path);
    file.Write(NodeListCsv(DocumentOfNetwork(network)));
    file.Commit();
  } catch (const FileError& error) {
    throw OutputError(error.what());
  }
}

int RunExport(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("export needs FILE");
  const ExchangeFormat* format = ExchangeFormatNamed("json");
  if (args.Has("format")) {
    format = ExchangeFormatNamed(args.Value("format"));
    if (format == nullptr)
      throw UsageError("--format must be " + ExchangeFormatNames(false) + ", not '" + args.Value("format") + "'");
  }
  if (args.Has("nodes")) {
    if (!format->takes_node_list) throw UsageError("--nodes goes with an edge list (--format csv)");
    if (args.Value("nodes") == "-") throw UsageError("--nodes needs a file: standard output takes the edge list");
    if (SameFile(args.Value("nodes"), args.operands[0]))
      throw UsageError("--nodes " + args.Value("nodes") + " is FILE itself");
  }
  const Network network = LoadedNetwork(args.operands[0]);
  if (args.Has("nodes")) WriteNodeList(args.Value("nodes"), network);
  WriteOut(format->write(network));
  return 0;
}

constexpr OptionRule EXPORT_OPTIONS[] = {{"format", required_argument}, {"nodes", required_argument}};

}  // namespace

const NetCommand EXPORT_COMMAND = {
    "export",
    "export [--format json|graphml|csv|dot] FILE [--nodes NODES.csv]",
    "    Writes the network saved in FILE in a form other network tools read: json (the\n"
    "    default; nodes, links and all else the file holds), graphml (for networkx,\n"
    "    igraph, Gephi, Cytoscape), csv (the links as from,to,value) or dot (Graphviz, as\n"
    "    the dot command writes it). With csv, --nodes writes the nodes to NODES.csv as\n"
    "    number,description, the node list import --nodes reads.\n",
    EXPORT_OPTIONS,
    RunExport,
};

}  // namespace korvale
