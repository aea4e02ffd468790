#include "commands/queries/free_nodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/network_builder.h"
#include "support/program_fixture.h"

namespace korvale::testing {
namespace {

class FreeNodesTest : public ProgramFixture {
 protected:
  void RunUntilKeysRunOut(std::string_view script) {
    Type(script);
    EXPECT_THROW(Run(FindFreeNodes), ScriptExhausted);
  }
};

// Nodes 1 to 4 in use; 1 links to 2; 3 and 4 have no links.
void BuildChain(Network& network) {
  LinkNodes(network, 1, 1, 2);
  UseNodes(network, {3, 4});
}

TEST_F(FreeNodesTest, ListsNodesThatTakeNoLivePart) {
  struct Case {
    const char* name;
    std::function<void(Network&)> build;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"linked and linking nodes are not free", BuildChain, " 3  4"},
      {"links from a shut-down node do not count",
       [](Network& n) { BuildChain(n); n.ShutDown(1); }, " 1  2  3  4"},
      {"a status-0 node is never free, and its links count",
       [](Network& n) { BuildChain(n); Link(n, 1, 3); SetLinkStatus(n, 1, 0); }, " 4"},
      {"a status of 1 is no link to node 1",
       [](Network& n) { UseNode(n, 1); LinkNodes(n, 2, 1, 3); }, " 1"},
      {"a node not in use links to nothing",
       [](Network& n) { BuildChain(n); Link(n, 5, 3); }, " 3  4"},
      {"no free node", [](Network& n) { LinkNodes(n, 1, 1, 2); LinkNodes(n, 2, 1, 1); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    network = Network{};
    c.build(network);
    RunUntilKeysRunOut("");
    EXPECT_EQ(RowTrimmed(1), "Free Node searching in progress..");
    EXPECT_EQ(RowTrimmed(2), c.line) << Dump();
    EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  }
}

TEST_F(FreeNodesTest, FreeNodesWrapAtTheScreenEdge) {
  UseNodes(network, 1, 50);
  RunUntilKeysRunOut("");
  // A number that does not fit in what is left of a row starts the next one.
  const auto numbers = [](int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) text += " " + std::to_string(n) + " ";
    return text.substr(0, text.size() - 1);
  };
  EXPECT_EQ(RowTrimmed(2), numbers(1, 22)) << Dump();
  EXPECT_EQ(RowTrimmed(3), numbers(23, 42));
  EXPECT_EQ(RowTrimmed(4), numbers(43, 50));
  EXPECT_EQ(RowTrimmed(5), "Press any key to continue...");
}

TEST_F(FreeNodesTest, EmptyNetworkSaysSo) {
  RunUntilKeysRunOut("");
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  Type(" ");
  Run(FindFreeNodes);
  EXPECT_EQ(device.keys_left(), 0u);
}

}  // namespace
}  // namespace korvale::testing
