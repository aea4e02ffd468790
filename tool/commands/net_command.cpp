#include "tool/commands/net_command.h"

#include <unistd.h>

#include "storage/network_file.h"
#include "tool/block_output.h"

namespace korvale {

Network LoadedNetwork(const std::string& path) {
  try {
    return ReadNetworkFile(path);
  } catch (const NetworkFileFault& fault) {
    throw InputError(path + ": not a network file: " + fault.what());
  } catch (const StepFailure& failure) {
    throw InputError(failure.what());
  }
}

void WriteOut(std::string_view text) {
  BlockOutput out(STDOUT_FILENO);
  out.Append(text);
  out.Flush();
}

}  // namespace korvale
