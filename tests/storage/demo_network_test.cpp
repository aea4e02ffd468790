#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "storage/network_file.h"

namespace korvale {
namespace {

// The sample network that `make demo` offers: a dozen nodes with links and values, node 4's
// output shut down (its link to 7 kept), node 12 not wired in.
TEST(DemoNetwork, IsAFileTheProgramWritesAndReadsBack) {
  std::ifstream file(KORVALE_DEMO_NETWORK, std::ios::binary);
  ASSERT_TRUE(file) << "the sample network is missing";
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const Network network = ParseNetworkFile(bytes);
  EXPECT_EQ(NetworkFileBytes(network), bytes);

  EXPECT_EQ(network.TopNode(), 12);
  EXPECT_EQ(network.NodeCount(), 12);
  const NetworkTables tables = network.Tables();
  EXPECT_EQ(tables.LinkTable[4][0], END_MARK);
  EXPECT_EQ(tables.LinkTable[4][1], 7);
  EXPECT_EQ(tables.LinkTable[12][0], END_MARK);
  EXPECT_EQ(tables.LinkTable[1][0], 1);
  EXPECT_EQ(tables.ValueTable[5][8], 1.25f);
}

}  // namespace
}  // namespace korvale
