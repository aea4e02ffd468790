// Feeds arbitrary bytes to the network file reader. Refused bytes must name a line of the file (or
// the one after its last) and a reason; accepted bytes must save again to a file that reads back to
// the same tables and saves to the same bytes, and that reads the same with its numbers laid out
// anew. Any other outcome, like a crash or a sanitizer report, ends the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>

#include "storage/network_file.h"
#include "storage/network_file_samples.h"

namespace {

void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "network file fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvale;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  NetworkTables tables;
  try {
    tables = ParseNetworkFile(bytes).Tables();
  } catch (const NetworkFileFault& fault) {
    const std::string_view read = bytes.substr(0, bytes.find(END_OF_FILE_BYTE));
    const auto lines = std::count(read.begin(), read.end(), '\n') + (read.empty() || read.back() == '\n' ? 0 : 1);
    Require(fault.line() >= 1 && fault.line() <= lines + 1, "a fault outside the file's lines");
    Require(!fault.reason().empty(), "a fault without a reason");
    return 0;
  }

  for (int n = 1; n <= NODE_LIMIT; ++n) {
    Require(tables.NodeTable[n] == 0 || tables.NodeTable[n] == n, "a node table entry of another node");
    for (int s = 1; s <= NODE_LIMIT; ++s)
      Require(tables.LinkTable[n][s] >= 0 && tables.LinkTable[n][s] <= NODE_LIMIT, "a target outside 0 to 50");
  }

  const std::string saved = NetworkFileBytes(Network::FromTables(tables));
  NetworkTables again;
  try {
    again = ParseNetworkFile(saved).Tables();
  } catch (const NetworkFileFault& fault) {
    std::fprintf(stderr, "%s\n", fault.what());
    Require(false, "an accepted file saved to one that is refused");
  }
  Require(again.NodeTable == tables.NodeTable, "node table changed by saving");
  Require(again.LinkTable == tables.LinkTable, "link table changed by saving");
  Require(again.DescriptionTable == tables.DescriptionTable, "descriptions changed by saving");
  Require(NetworkFileBytes(Network::FromTables(again)) == saved, "values changed by saving");
  Require(bytes != saved || again == tables, "a saved file read back differently");
  const std::size_t per_line = 1 + size % 13;
  try {
    Require(ParseNetworkFile(testing::Reflowed(saved, per_line)).Tables() == again, "a layout of the numbers read differently");
  } catch (const NetworkFileFault& fault) {
    std::fprintf(stderr, "%s\n", fault.what());
    Require(false, "a layout of the numbers of a saved file is refused");
  }
  return 0;
}
