#include "network/network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

TEST(NetworkStore, StartsEmptyWithDescriptionsOfCodeZero) {
  NetworkStore store;
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 0);
  EXPECT_EQ(store.NodeCount, 0);
  EXPECT_EQ(store.DescriptionOf(7), std::string(80, '\0'));
  EXPECT_EQ(store.LinkTable[50][50], 0);
  EXPECT_EQ(store.ValueTable[50][50], 0.0f);
}

TEST(NetworkStore, RecountNodesFindsTheHighestNodeAndCountsGaps) {
  const struct { std::vector<int> nodes; int top; int count; } cases[] = {
      {{1, 2, 5}, 5, 3}, {{50}, 50, 1}, {{1, 2}, 2, 2}, {{}, 0, 0},
  };
  for (const auto& c : cases) {
    NetworkStore store;
    for (int n : c.nodes) store.NodeTable[n] = static_cast<std::int16_t>(n);
    store.RecountNodes();
    EXPECT_EQ(store.TopNode, c.top);
    EXPECT_EQ(store.NodeCount, c.count);
  }
}

TEST(NetworkStore, CountersWaitForTheNextRecount) {
  NetworkStore store;
  for (int n : {1, 2, 5}) store.NodeTable[n] = static_cast<std::int16_t>(n);
  store.RecountNodes();
  store.NodeTable[5] = 0;
  EXPECT_EQ(store.TopNode, 5);
  EXPECT_EQ(store.NodeCount, 3);
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 2);
  EXPECT_EQ(store.NodeCount, 2);
}

TEST(NetworkStore, NegativeEntriesAreNeverTakenAsTheTop) {
  NetworkStore store;
  store.NodeTable[3] = 3;
  store.NodeTable[4] = -9;
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 3);
  EXPECT_EQ(store.NodeCount, 1);
}

TEST(NetworkStore, DescriptionsArePaddedOrCutToEighty) {
  NetworkStore store;
  store.StoreDescription(3, "abc");
  EXPECT_EQ(store.DescriptionOf(3), "abc" + std::string(77, ' '));
  store.StoreDescription(4, std::string(90, 'x'));
  EXPECT_EQ(store.DescriptionOf(4), std::string(80, 'x'));
  store.StoreDescription(5, "");
  EXPECT_EQ(store.DescriptionOf(5), std::string(80, ' '));
}

}  // namespace
}  // namespace korvale
