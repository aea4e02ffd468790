// korvale-net check: whether a file reads as a network file, and where it does not.
#include <cstdio>
#include <string>

#include "tool/commands/net_command.h"

namespace korvale {
namespace {

// Reads FILE as menu command 10 does (standard input and pipes as ReadNetwork reads them). A fault
// in its contents is told as «FILE: line L: reason» on standard error, with status 2.
int RunCheck(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("check needs FILE");
  const std::string& path = args.operands[0];
  Network network;
  try {
    network = ReadNetwork(path);
  } catch (const NetworkFileFault& fault) {
    std::fprintf(stderr, "%s: line %d: %s\n", InputName(path).c_str(), fault.line(), fault.reason().c_str());
    return EXIT_BAD_INPUT;
  }
  const int count = network.NodeCount();
  WriteOut(InputName(path) + ": a network of " + std::to_string(count) + (count == 1 ? " node\n" : " nodes\n"));
  return 0;
}

}  // namespace

const NetCommand CHECK_COMMAND = {
    "check",
    "check FILE",
    "    Reads FILE as menu command 10 would. Prints \"FILE: a network of N nodes\" when it\n"
    "    reads, or names the first fault as \"FILE: line L: reason\" (exit status 2).\n",
    {},
    RunCheck,
};

}  // namespace korvale
