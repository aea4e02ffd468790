// korvale-net check: whether a file reads as a network file, and where it does not.
#include <cstdio>
#include <string>

#include "storage/network_file.h"
#include "tool/commands/net_command.h"

namespace korvale {
namespace {

// Reads the file as menu command 10 does. A fault in its contents is told as «FILE: line L:
// reason» on standard error, with status 2.
int RunCheck(const Arguments& args) {
  if (args.operands.size() != 1) throw UsageError("check needs FILE");
  const std::string& path = args.operands[0];
  Network network;
  try {
    network = ReadNetworkFile(path);
  } catch (const NetworkFileFault& fault) {
    std::fprintf(stderr, "%s: line %d: %s\n", path.c_str(), fault.line(), fault.reason().c_str());
    return EXIT_BAD_INPUT;
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
  const int count = network.NodeCount();
  WriteOut(path + ": a network of " + std::to_string(count) + (count == 1 ? " node\n" : " nodes\n"));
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
