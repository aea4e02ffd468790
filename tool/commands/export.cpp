// korvale-net export: the network of a saved file in a form other network tools read.
#include "tool/commands/net_command.h"
#include "tool/exchange_formats.h"

namespace korvale {
namespace {

int RunExport(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("export needs FILE");
  const ExchangeFormat* format = ExchangeFormatNamed("json");
  if (args.Has("format")) {
    format = ExchangeFormatNamed(args.Value("format"));
    if (format == nullptr)
      throw UsageError("--format must be " + ExchangeFormatNames(false) + ", not '" + args.Value("format") + "'");
  }
  WriteOut(format->write(LoadedNetwork(args.operands[0])));
  return 0;
}

constexpr OptionRule EXPORT_OPTIONS[] = {{"format", required_argument}};

}  // namespace

const NetCommand EXPORT_COMMAND = {
    "export",
    "export [--format json|graphml|csv|dot] FILE",
    "    Writes the network saved in FILE in a form other network tools read: json (the\n"
    "    default; nodes, links and all else the file holds), graphml (for networkx,\n"
    "    igraph, Gephi, Cytoscape), csv (the links as from,to,value) or dot (Graphviz, as\n"
    "    the dot command writes it).\n",
    EXPORT_OPTIONS,
    RunExport,
};

}  // namespace korvale
