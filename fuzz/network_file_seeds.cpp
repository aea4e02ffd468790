// Writes the seed corpus of the network file fuzzer: files saved from a few networks, and a few
// that other writers might produce. Usage: network_file_seeds SEED_DIRECTORY WORK_DIRECTORY; both
// are made empty first.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/network_file.h"
#include "storage/network_file_samples.h"

namespace {

using namespace korvale;

// Every node in use, each linked to the next ten with values of every form.
Network FullNetwork() {
  NetworkTables tables;
  const float values[] = {0.5f, -0.25f, 1e7f, 1.234e-5f, -32768.0f, 22222.0f, 3.5f, -1e-30f, 1e30f, 0.0f};
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    testing::Describe(tables, n, "Node " + std::to_string(n) + ", \"full\" \xDB\xB2\xB1\xB0");
    tables.LinkTable[n][0] = n % 7 == 0 ? END_MARK : 1;
    for (int k = 1; k <= 10; ++k) {
      const int target = (n + k - 1) % NODE_LIMIT + 1;
      tables.LinkTable[n][2 * k] = static_cast<std::int16_t>(target);
      tables.ValueTable[n][target] = values[(n + k) % 10];
    }
  }
  return Network::FromTables(tables);
}

std::string LfOnly(const std::string& file) {
  std::string lf;
  for (std::size_t i = 0; i < file.size(); ++i)
    if (!(file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n')) lf += file[i];
  return lf;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: network_file_seeds SEED_DIRECTORY WORK_DIRECTORY\n");
    return 2;
  }
  for (const char* directory : {argv[1], argv[2]}) {
    fs::remove_all(directory);
    fs::create_directories(directory);
  }

  using testing::UpToLine;
  using testing::WithLine;
  const std::string small = NetworkFileBytes(testing::SmallNetwork());
  const std::vector<std::string> seeds = {
      NetworkFileBytes(Network{}),
      small,
      NetworkFileBytes(testing::SampleNetwork()),
      NetworkFileBytes(FullNetwork()),
      LfOnly(small),
      WithLine(WithLine(small, 51, " +1 ,0E0,&H2,.0,0,5D-1,&4,-0,2.0E+0,-2.5e-1"), 561, "&O1,&h2,0,4,0"),
      UpToLine(small, 569) + "0,0,0,0,0",
      UpToLine(small, 300),
      testing::Reflowed(small, 3),
      testing::Reflowed(NetworkFileBytes(testing::SampleNetwork()), 12),
      WithLine(small, 51, "1,0,2,0,0\r\n.5,4,0,0,-.25"),
      WithLine(small, 61, "0,0,22222,0,0,0,0,0,0"),
  };
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    std::ofstream out(fs::path(argv[1]) / ("seed" + std::to_string(i)), std::ios::binary);
    out << seeds[i];
    if (!out) return 1;
  }
  return 0;
}
