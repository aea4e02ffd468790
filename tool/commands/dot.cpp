// korvale-net dot: the network of a saved file as a Graphviz graph.
#include "tool/commands/net_command.h"
#include "tool/dot_format.h"

namespace korvale {
namespace {

int RunDot(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("dot needs FILE");
  WriteOut(NetworkDot(LoadedNetwork(args.operands[0])));
  return 0;
}

}  // namespace

const NetCommand DOT_COMMAND = {
    "dot",
    "dot FILE",
    "    Writes the network saved in FILE as a Graphviz graph (DOT), to be drawn with dot:\n"
    "    korvale-net dot NET1 | dot -Tsvg > net1.svg. The nodes in use with their number and\n"
    "    description; links with their values; the kept links of a shut-down node dashed;\n"
    "    a node with link status 0 dotted, marked \"(no links)\".\n",
    {},
    RunDot,
};

}  // namespace korvale
