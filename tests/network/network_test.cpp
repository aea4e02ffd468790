/*
 * Exercises a network of numbered nodes through its public calls: which nodes are in use, their
 * link rows and values, their descriptions and the list of shut-down nodes. The usual course is to
 * build a small network with the helpers, apply one change, then read the result back as rows,
 * tables or a whole-network comparison. Table-driven tests build a new network or copy for each
 * changing case, so no case inherits another's state. Numbers reach deletion and lookup as floats,
 * and several tests pin down that a fraction is matched exactly and not rounded.
 */
#include "network/network.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/network_builder.h"

namespace korvale::testing {
namespace {

// Copies the nodes in the order the list yields them, so comparisons with a plain vector check
// order as well as membership.
std::vector<int> Listed(NodeList nodes) {
  std::vector<int> listed;
  for (int n : nodes) listed.push_back(n);
  return listed;
}

TEST(Network, StartsEmptyWithDescriptionsOfCodeZero) {
  const Network network;
  EXPECT_EQ(network.TopNode(), 0);
  EXPECT_EQ(network.NodeCount(), 0);
  EXPECT_TRUE(network.NodesInUse().empty());
  EXPECT_EQ(network.LowestFreeNode(), 1);
  // Eighty zero codes mark a description never written; describing a node with empty text, or
  // erasing it, leaves eighty spaces instead.
  EXPECT_EQ(network.DescriptionOf(7), std::string(80, '\0'));
  EXPECT_EQ(RowOf(network, 50), Row({}));
  EXPECT_EQ(network.Value(50, 50), 0.0f);
  EXPECT_TRUE(network.ShutDownNodes().empty());
}

// Nothing recounts: after every change the counters already follow the nodes in use.
TEST(Network, CountersAreTrueAfterEveryChange) {
  // The change is a plain function pointer, so the lambdas must capture nothing. in_use has to be
  // in ascending order, because its last element is taken as the expected top node.
  const struct {
    const char* name;
    void (*change)(Network&);
    std::vector<int> in_use;
  } cases[] = {
      {"nodes 1, 2 and 5 put into use", [](Network& n) { UseNodes(n, {1, 2, 5}); }, {1, 2, 5}},
      {"node 50 alone", [](Network& n) { UseNode(n, 50); }, {50}},
      {"a node put into use twice", [](Network& n) { UseNodes(n, {3, 3}); }, {3}},
      {"the top node deleted",
       [](Network& n) {
         UseNodes(n, {1, 2, 5});
         n.DeleteNodeTypedAs(5);
       },
       {1, 2}},
      {"a node below the top deleted",
       [](Network& n) {
         UseNodes(n, {1, 2, 5});
         n.DeleteNodeTypedAs(2);
       },
       {1, 5}},
      {"a typed fraction deleted",
       [](Network& n) {
         UseNodes(n, {1, 2, 5});
         // 4.6 is not rounded to 5: node 5 stays, and the count remains 3.
         n.DeleteNodeTypedAs(4.6f);
       },
       {1, 2, 5}},
      {"the only node deleted",
       [](Network& n) {
         UseNode(n, 7);
         n.DeleteNodeTypedAs(7);
       },
       {}},
      {"a link to a number not in use",
       [](Network& n) {
         UseNode(n, 1);
         // Being named as a target does not put 9 into use, so the top node stays 1.
         Link(n, 1, 9);
       },
       {1}},
      {"shut down and reactivated",
       [](Network& n) {
         UseNodes(n, 1, 2);
         Link(n, 1, 2);
         n.ShutDown(1);
         n.Reactivate(1);
       },
       {1, 2}},
      {"erased for a new session",
       [](Network& n) {
         UseNodes(n, {1, 2, 5});
         n.EraseForNewSession();
       },
       {}},
      {"erased, then nodes defined again",
       [](Network& n) {
         UseNodes(n, 1, 20);
         n.EraseForNewSession();
         // Two plain numbers give a range, here 1, 2 and 3, where braces give a list. The top node
         // must now be 3, with nothing left of the earlier 20.
         UseNodes(n, 1, 3);
       },
       {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Network network;
    c.change(network);
    // The empty case is split off because back() on an empty vector is undefined.
    EXPECT_EQ(network.TopNode(), c.in_use.empty() ? 0 : c.in_use.back());
    EXPECT_EQ(network.NodeCount(), static_cast<int>(c.in_use.size()));
    EXPECT_EQ(Listed(network.NodesInUse()), c.in_use);
  }
}

TEST(Network, LowestFreeNode) {
  Network network;
  UseNodes(network, {1, 2, 4});
  EXPECT_EQ(network.LowestFreeNode(), 3);
  // Covers numbers already in use as well, filling the table so that no free node is left to
  // return.
  UseNodes(network, 1, NODE_LIMIT);
  EXPECT_EQ(network.LowestFreeNode(), std::nullopt);
  // The highest number is the only free one now, so the search has to include the last entry.
  network.DeleteNodeTypedAs(NODE_LIMIT);
  EXPECT_EQ(network.LowestFreeNode(), NODE_LIMIT);
}

TEST(Network, DescriptionsArePaddedOrCutToEighty) {
  const struct {
    std::string text;
    std::string stored;
  } cases[] = {
      {"abc", "abc" + std::string(77, ' ')},
      {std::string(90, 'x'), std::string(80, 'x')},
      {std::string(80, 'e'), std::string(80, 'e')},
      {"", std::string(80, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Network network;
    network.Describe(3, std::string(80, 'o'));  // a longer old text leaves nothing behind
    network.Describe(3, c.text);
    EXPECT_EQ(network.DescriptionOf(3), c.stored);
  }
}

// Statuses no command writes (0 on a node in use, 7), a hole, a row of a number not in use and
// column 0 of the values, which the network file carries: all come back cell for cell.
TEST(Network, TablesComeBackCellForCell) {
  NetworkTables tables;
  for (int n : {1, 2, 4}) tables.NodeTable[n] = static_cast<std::int16_t>(n);
  // The first element is the status and the rest are slots: slot 1 names 2, slot 2 is the hole,
  // slot 3 names 4.
  tables.LinkTable[1] = Row({1, 2, 0, 4});
  tables.LinkTable[2] = Row({0, 4});
  tables.LinkTable[4] = Row({7, 1});
  tables.LinkTable[9] = Row({1, 2});
  tables.ValueTable[1][2] = 0.5f;
  tables.ValueTable[1][0] = 3;
  tables.ValueTable[9][2] = -1;
  tables.DescriptionTable[1].fill('a');
  tables.DescriptionTable[3].fill('c');

  const Network network = Network::FromTables(tables);
  EXPECT_EQ(network.Tables(), tables);
  EXPECT_EQ(Listed(network.NodesInUse()), (std::vector<int>{1, 2, 4}));
  // A status of 0 reads as cleared, yet the target in the row is still found: status and slots are
  // independent.
  EXPECT_TRUE(network.Status(2).Cleared());
  EXPECT_TRUE(network.HasTarget(2, 4));
  // Status 7 counts as in force but not as linked, so the two questions are not interchangeable.
  EXPECT_TRUE(network.Status(4).InForce());
  EXPECT_FALSE(network.Status(4).Linked());
  EXPECT_FALSE(network.InUse(9));
  EXPECT_EQ(network.Value(9, 2), -1.0f);
}

// A NodeTable entry other than 0 puts its own number into use, whatever it holds: the counters
// never reach past the tables, and the entry comes back as the number.
TEST(Network, AnyNodeTableEntryPutsItsOwnNumberIntoUse) {
  const struct {
    int n;
    std::int16_t entry;
  } cases[] = {{1, -1}, {2, 99}, {2, 300}, {4, -9}, {5, 2}, {NODE_LIMIT, NODE_LIMIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " holding " + std::to_string(c.entry));
    NetworkTables tables;
    tables.NodeTable[c.n] = c.entry;
    const Network network = Network::FromTables(tables);
    EXPECT_EQ(Listed(network.NodesInUse()), std::vector<int>{c.n});
    EXPECT_EQ(network.TopNode(), c.n);
    // The index decides, not the content: 99 stored at entry 2 puts node 2 into use and is written
    // back as 2.
    EXPECT_EQ(network.Tables().NodeTable[c.n], c.n);
  }
}

// No file carries the shut-down list: the tables leave it out and a load keeps the list in force.
TEST(Network, ShutDownListIsNoCellAndOutlivesALoad) {
  Network network;
  UseNodes(network, 1, 3);
  Link(network, 2, 3, 1.5f);
  network.ShutDown(2);

  const Network copy = Network::FromTables(network.Tables());
  EXPECT_EQ(copy.Tables(), network.Tables());
  EXPECT_TRUE(copy.ShutDownNodes().empty());
  // The row still carries the shut-down status, though the copy's list is empty; the two records
  // can disagree after a round trip.
  EXPECT_TRUE(copy.Status(2).Unlinked());

  Network loaded;
  UseNodes(loaded, {1, 4});
  Link(loaded, 1, 4, 2);
  network.LoadKeepingShutDownList(loaded);
  EXPECT_EQ(network.Tables(), loaded.Tables());
  // The list still holds 2 although the loaded network has only nodes 1 and 4, so a listed number
  // need not be in use.
  EXPECT_EQ(Listed(network.ShutDownNodes()), std::vector<int>{2});
  EXPECT_FALSE(network.InUse(2));
}

// 1 names 3; 2 names it twice; 4 is shut down and keeps it; 5's row is cleared (status 0, as a
// file may hold it) but still names it; 6 names 1; 40, not in use and above the top node, names 3.
TEST(Network, SourcesAreFoundByTheTargetAsTyped) {
  Network network;
  UseNodes(network, 1, 6);
  Link(network, 1, 3);
  Link(network, 2, 3, 0, 1);
  // Slots 2 and 3 stay empty between the two links, so a search that stopped at the first empty
  // slot would report node 2 once instead of twice.
  Link(network, 2, 3, 0, 4);
  Link(network, 4, 3);
  network.ShutDown(4);
  Link(network, 5, 3);
  Link(network, 5, 1);
  // Done after the links, since linking a fresh row sets its status to 1. Cleared, node 5 is no
  // source of 3 or of 1, which leaves only 6 for the latter.
  SetLinkStatus(network, 5, 0);
  Link(network, 6, 1);
  Link(network, 40, 3);

  const struct {
    float typed;
    std::vector<int> sources;
  } cases[] = {
      {3, {1, 2, 2, 4}}, {1, {6}}, {3.4f, {}}, {2.5f, {}}, {3.0001f, {}}, {-3, {}}, {40, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<int> sources;
    // The callback runs once per slot naming the target, not once per node, hence 2 appearing
    // twice for target 3.
    network.ForEachSourceOf(c.typed, [&](int source) { sources.push_back(source); });
    EXPECT_EQ(sources, c.sources);
  }
}

// Only the exact number matches: with 4 on the list, neither 4.4 nor 3.6 is taken for it.
TEST(Network, ShutDownListIsComparedAsTyped) {
  Network network;
  UseNodes(network, 1, 4);
  Link(network, 4, 1);
  network.ShutDown(4);
  const struct {
    float typed;
    bool holds;
  } cases[] = {{4, true}, {4.4f, false}, {3.6f, false}, {1, false}, {0, false}, {-4, false}};
  for (const auto& c : cases) EXPECT_EQ(network.ShutDownListHolds(c.typed), c.holds) << c.typed;
}

// 1 -> 3; 2 -> 3 and 4; 3 -> 4.
TEST(Network, DeletingATypedNumberThatNamesNoNodeChangesNothing) {
  Network network;
  UseNodes(network, 1, 4);
  Link(network, 1, 3, 1);
  Link(network, 2, 3, 2);
  Link(network, 2, 4, 3);
  Link(network, 3, 4, 4);
  const Network before = network;
  // Fractions near node 3, a negative number, and whole numbers not in use; each is tried on its
  // own copy, so one wrong deletion cannot hide another.
  for (float typed : {3.4f, 2.5f, 3.0001f, -3.0f, 9.0f, 51.0f}) {
    Network changed = before;
    changed.DeleteNodeTypedAs(typed);
    EXPECT_TRUE(changed == before) << typed;
  }

  network.DeleteNodeTypedAs(3.0f);
  EXPECT_FALSE(network.InUse(3));
  EXPECT_EQ(RowOf(network, 3), Row({}));
  // Node 1 had 3 as its only target, so its status falls to 0 along with the slot.
  EXPECT_EQ(RowOf(network, 1), Row({0}));
  // Node 2 still names 4, so its status stays 1. The freed slot 1 becomes a hole and 4 is not
  // moved down.
  EXPECT_EQ(RowOf(network, 2), Row({1, 0, 4}));
  // Deletion leaves the values and the description in place; only the rows and the node's use
  // change.
  EXPECT_EQ(network.Value(1, 3), 1.0f);
  EXPECT_EQ(network.Value(3, 4), 4.0f);
  EXPECT_EQ(network.DescriptionOf(3).substr(0, 7), "Node 3 ");
}

TEST(Network, ShutDownNodeKeepsItsTargetsThroughADelete) {
  Network network;
  UseNodes(network, 1, 4);
  Link(network, 2, 3, 0.5f);
  Link(network, 2, 4, -2);
  network.ShutDown(2);
  EXPECT_EQ(RowOf(network, 2), Row({END_MARK, 3, 4}));
  EXPECT_FALSE(network.LinksInForce(2));
  EXPECT_TRUE(network.IsShutDown(2));

  network.DeleteNodeTypedAs(3);
  // An active node would have lost target 3 here, but the row of a shut-down node is passed over.
  EXPECT_EQ(RowOf(network, 2), Row({END_MARK, 3, 4}));
  network.Reactivate(2);
  EXPECT_EQ(RowOf(network, 2), Row({1, 3, 4}));  // still names the deleted number
  EXPECT_EQ(network.Value(2, 3), 0.5f);
  EXPECT_EQ(network.Value(2, 4), -2.0f);
  EXPECT_FALSE(network.IsShutDown(2));
}

// Counting from slot 1, the first empty one is taken, even when a later slot is filled: with slot
// 50 alone in use, the answer is 1. The range 0 to -1 fills nothing.
TEST(Network, LinkInLowestEmptySlot) {
  const struct {
    const char* name;
    int filled_from, filled_to;  // slots holding a target
    int deleted;                 // a target then deleted, 0 for none
    bool shut_down;
    std::optional<int> slot;
  } cases[] = {
      {"empty row", 0, -1, 0, false, 1},
      {"slots 1 to 3, slot 2 a hole", 1, 3, 4, false, 2},
      {"slot 50 alone", 50, 50, 0, false, 1},
      {"slots 1 to 49", 1, 49, 0, false, 50},
      {"shut down, slots 1 to 2", 1, 2, 0, true, 3},
      {"full row", 1, NODE_LIMIT, 0, false, std::nullopt},
      {"shut down, full row", 1, NODE_LIMIT, 0, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Network network;
    UseNodes(network, 1, 5);
    // The targets cycle through 2, 3 and 4 and never reach 5, so a 5 found later can only be the
    // new link. With slots 1 to 3 filled, slot 2 holds 4, and deleting 4 opens the hole.
    for (int s = c.filled_from; s <= c.filled_to; ++s) network.LinkInSlot(1, s, 2 + s % 3);  // 3, 4, 2, ...
    // Deletion comes before the shutdown because a shut-down row keeps its targets, and no hole
    // would appear.
    if (c.deleted != 0) network.DeleteNodeTypedAs(static_cast<float>(c.deleted));
    if (c.shut_down) network.ShutDown(1);
    const Network before = network;

    EXPECT_EQ(network.LinkInLowestEmptySlot(1, 5), c.slot);
    if (!c.slot) {
      EXPECT_TRUE(network == before);
      // A full row yields no slot, so the checks below, which dereference it, must be skipped.
      continue;
    }
    EXPECT_EQ(network.TargetIn(1, *c.slot), 5);
    EXPECT_TRUE(network.Status(1).Linked());
    // Linking from a shut-down node gives its row the linked status but does not take it off the
    // list.
    EXPECT_EQ(network.IsShutDown(1), c.shut_down);
  }
}

// Nodes 1 to 5 with links, values and a shut-down node; 30 was shut down and then deleted, and
// 40, never in use, holds a row: both above the top node, so the erasure leaves them alone.
TEST(Network, EraseForNewSessionClearsUpToTheTopNodeOnly) {
  Network network;
  UseNodes(network, 1, 5);
  // Links the nodes in a ring, 1 to 2 and so on, with 5 back to 1, so each has a row and a value
  // to erase.
  for (int n = 1; n <= 5; ++n) Link(network, n, n % 5 + 1, 1.5f);
  network.ShutDown(2);
  UseNode(network, 30);
  Link(network, 30, 1, 4);
  network.ShutDown(30);
  // Brings the top node back to 5, which puts 30's leftovers out of the erasure's reach.
  network.DeleteNodeTypedAs(30);
  Link(network, 40, 1, 2.5f);

  network.EraseForNewSession();

  EXPECT_EQ(network.TopNode(), 0);
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(network.InUse(n));
    EXPECT_EQ(RowOf(network, n), Row({}));
    for (int t = 1; t <= NODE_LIMIT; ++t) EXPECT_EQ(network.Value(n, t), 0.0f) << t;
    EXPECT_EQ(network.DescriptionOf(n), std::string(80, ' '));
  }
  // Node 2 leaves the list with the erasure, while 30, above the top node, stays on it.
  EXPECT_EQ(Listed(network.ShutDownNodes()), std::vector<int>{30});
  EXPECT_EQ(network.DescriptionOf(30), "Node 30" + std::string(73, ' '));
  EXPECT_EQ(network.Value(30, 1), 4.0f);
  EXPECT_EQ(RowOf(network, 40), Row({1, 1}));
  EXPECT_EQ(network.Value(40, 1), 2.5f);
  // Node 6 lies just above the top node, so its description keeps its zero codes instead of
  // turning into spaces.
  EXPECT_EQ(network.DescriptionOf(6), std::string(80, '\0'));
}

}  // namespace
}  // namespace korvale::testing
