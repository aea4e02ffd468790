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
  const NetworkTables tables = ParseNetworkFile(bytes);
  EXPECT_EQ(NetworkFileBytes(tables), bytes);

  NetworkStore store;
  ApplyTables(tables, store);
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 12);
  EXPECT_EQ(store.NodeCount, 12);
  EXPECT_EQ(store.LinkTable[4][0], END_MARK);
  EXPECT_EQ(store.LinkTable[4][1], 7);
  EXPECT_EQ(store.LinkTable[12][0], END_MARK);
  EXPECT_EQ(store.LinkTable[1][0], 1);
  EXPECT_EQ(store.ValueTable[5][8], 1.25f);
}

}  // namespace
}  // namespace korvale
