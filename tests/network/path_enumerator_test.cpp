#include "network/path_enumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "support/network_builder.h"
#include "support/network_shapes.h"

namespace korvale::testing {
namespace {

struct FoundPath {
  std::vector<std::int16_t> nodes;
  float sum = 0;
  friend bool operator==(const FoundPath&, const FoundPath&) = default;
};

std::vector<FoundPath> Enumerate(const Network& network, int from, int to, std::size_t limit = SIZE_MAX) {
  PathEnumerator paths(network, from, to);
  std::vector<FoundPath> found;
  while (found.size() < limit && paths.Next()) {
    EXPECT_EQ(paths.Links() + 1, static_cast<int>(paths.PathList().size()));
    found.push_back({{paths.PathList().begin(), paths.PathList().end()}, paths.PathSum()});
  }
  return found;
}

// The plain search the enumerator must agree with: recursion over the slots from 50 down to 1.
// With prune, a target from which the To node cannot be reached avoiding the path is passed
// over, which changes neither the paths nor their order, only how long the search takes.
class ReferenceSearch {
 public:
  ReferenceSearch(const Network& network, int to, std::size_t limit, bool prune = false)
      : network_(network), to_(to), limit_(limit), prune_(prune) {}

  std::vector<FoundPath> From(int from) {
    path_ = {static_cast<std::int16_t>(from)};
    Visit(from, 0.0f);
    return found_;
  }

 private:
  void Visit(int node, float sum) {
    if (!network_.LinksInForce(node)) return;
    for (int slot = NODE_LIMIT; slot >= 1 && found_.size() < limit_; --slot) {
      const int target = network_.TargetIn(node, slot);
      if (target < 1 || target > NODE_LIMIT) continue;
      if (std::find(path_.begin(), path_.end(), target) != path_.end()) continue;
      if (prune_ && !ReachesTo(target)) continue;
      const float next_sum = std::clamp(sum + network_.Value(node, target), -FLT_MAX, FLT_MAX);
      path_.push_back(static_cast<std::int16_t>(target));
      if (target == to_) {
        found_.push_back({path_, next_sum});
      } else {
        Visit(target, next_sum);
      }
      path_.pop_back();
    }
  }

  // Whether the To node is reached from start through nodes not on the path.
  bool ReachesTo(int start) const {
    std::vector<bool> seen(NODE_LIMIT + 1, false);
    for (std::int16_t n : path_) seen[static_cast<std::size_t>(n)] = true;
    std::vector<int> pending = {start};
    seen[static_cast<std::size_t>(start)] = true;
    while (!pending.empty()) {
      const int node = pending.back();
      pending.pop_back();
      if (node == to_) return true;
      if (!network_.LinksInForce(node)) continue;
      for (const auto [slot, target] : network_.Targets(node)) {
        if (target < 1 || target > NODE_LIMIT || seen[static_cast<std::size_t>(target)]) continue;
        seen[static_cast<std::size_t>(target)] = true;
        pending.push_back(target);
      }
    }
    return false;
  }

  const Network& network_;
  int to_;
  std::size_t limit_;
  bool prune_;
  std::vector<std::int16_t> path_;
  std::vector<FoundPath> found_;
};

// A network of the given size with statuses 0, 1 and END_MARK, targets in scattered slots
// (holes, repeats, self links, now and then a number that is no node) and values that can
// overflow when summed. Built through the cells: no command makes such rows.
Network RandomNetwork(std::mt19937& rng, int nodes, int max_links) {
  auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
  auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  NetworkTables tables;
  for (int n = 1; n <= nodes; ++n) {
    if (chance(0.9)) tables.NodeTable[n] = static_cast<std::int16_t>(n);
    const int kind = pick(0, 9);
    tables.LinkTable[n][0] = kind < 6 ? 1 : kind < 8 ? END_MARK : kind < 9 ? 0 : 7;
    const int links = pick(0, max_links);
    for (int l = 0; l < links; ++l) {
      const int slot = pick(1, NODE_LIMIT);
      int target = pick(1, nodes);
      if (chance(0.03)) target = chance(0.5) ? -pick(1, 300) : NODE_LIMIT + pick(1, 300);
      tables.LinkTable[n][slot] = static_cast<std::int16_t>(target);
      if (IsNodeNumber(target)) {
        const int scale = pick(0, 19);
        tables.ValueTable[n][target] = scale == 0   ? (chance(0.5) ? FLT_MAX : -FLT_MAX)
                                       : scale == 1 ? 3e38f
                                                    : std::uniform_real_distribution<float>(-10, 10)(rng);
      }
    }
  }
  return Network::FromTables(tables);
}

// Every search of at most 3,000 paths, from any node to any other, of `networks` random networks
// of 8 or 14 nodes (see RandomNetwork): visit(net, network, from, to, the whole search). Stops at
// the first fatal failure.
template <typename Visit>
void ForEachSmallSearch(std::mt19937& rng, int networks, Visit&& visit) {
  for (int net = 0; net < networks; ++net) {
    const int nodes = net % 3 == 0 ? 8 : 14;
    const Network network = RandomNetwork(rng, nodes, 5);
    for (int from = 1; from <= nodes; ++from) {
      for (int to = 1; to <= nodes; ++to) {
        if (from == to) continue;
        const std::vector<FoundPath> whole = Enumerate(network, from, to, 3001);
        if (whole.empty() || whole.size() > 3000) continue;
        visit(net, network, from, to, whole);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

TEST(PathEnumerator, AgreesWithPlainSearchOnRandomNetworks) {
  constexpr std::size_t LIMIT = 5000;  // paths compared per pair: the orders must agree on a prefix
  std::mt19937 rng(20240611);
  struct Shape {
    int nodes, max_links, networks;
  };
  for (const Shape shape : {Shape{6, 4, 150}, Shape{12, 4, 150}, Shape{50, 2, 40}, Shape{50, 3, 20}}) {
    for (int net = 0; net < shape.networks; ++net) {
      const Network network = RandomNetwork(rng, shape.nodes, shape.max_links);
      for (int from = 1; from <= shape.nodes; ++from) {
        for (int to = 1; to <= shape.nodes; ++to) {
          if (shape.nodes > 12 && (from + to) % 7 != 0) continue;
          const std::vector<FoundPath> expected = ReferenceSearch(network, to, LIMIT).From(from);
          const std::vector<FoundPath> found = Enumerate(network, from, to, LIMIT);
          ASSERT_EQ(found, expected) << "network " << net << " of " << shape.nodes << " nodes, from " << from
                                     << " to " << to;
          for (const FoundPath& path : found) ASSERT_TRUE(std::isfinite(path.sum));
        }
      }
    }
  }
}

// Networks built against the enumerator's tests: ladders (a dead trap beside every level of a long
// spine) and chains (paths that differ only at the second node) of many sizes, alone and with
// random links added, which can give a trap a way out further down the spine, make a spine node a
// dead end or add paths through the trap. Also layered, grid and dense networks, which hold many
// paths, compared on their first ones.
TEST(PathEnumerator, AgreesWithPlainSearchOnShapedNetworks) {
  constexpr std::size_t LIMIT = 3000;
  std::mt19937 rng(20240615);
  auto node = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  auto compare = [](const ShapedNetwork& net, const std::string& name) {
    const std::vector<FoundPath> expected = ReferenceSearch(net.network, net.to, LIMIT, true).From(1);
    ASSERT_EQ(Enumerate(net.network, 1, net.to, LIMIT), expected) << name;
  };
  struct Ladder {
    int spine, trap, entries;
  };
  for (const Ladder l : {Ladder{1, 3, 1}, Ladder{2, 5, 2}, Ladder{5, 6, 3}, Ladder{8, 4, 6}, Ladder{23, 23, 2},
                         Ladder{4, 40, 4}, Ladder{40, 4, 4}, Ladder{1, 46, 1}, Ladder{16, 16, 16}, Ladder{46, 1, 1}}) {
    const std::string name = "ladder D " + std::to_string(l.spine) + ", k " + std::to_string(l.trap) + ", m " +
                             std::to_string(l.entries);
    compare(LadderNetwork(l.spine, l.trap, l.entries), name);
    for (int variant = 0; variant < 6; ++variant) {
      ShapedNetwork net = LadderNetwork(l.spine, l.trap, l.entries);
      const int last = 1 + l.entries + l.spine + l.trap;
      for (int extra = 0; extra < 1 + variant * 2; ++extra) AppendLink(net.network, node(2, last), node(2, NODE_LIMIT), 1.0f);
      compare(net, name + " with " + std::to_string(1 + variant * 2) + " random links");
    }
  }
  for (const auto& [length, entries] : {std::pair{1, 1}, {6, 3}, {24, 24}, {46, 2}, {4, 44}}) {
    const std::string name = "chain D " + std::to_string(length) + ", m " + std::to_string(entries);
    compare(ChainNetwork(length, entries), name);
    ShapedNetwork net = ChainNetwork(length, entries);
    for (int extra = 0; extra < 6; ++extra) AppendLink(net.network, node(2, 1 + entries + length), node(2, NODE_LIMIT), 1.0f);
    compare(net, name + " with random links");
  }
  compare(LayeredNetwork(), "layered");
  compare(GridNetwork(), "grid");
  compare(DeadEndNetwork(), "dead ends");
  for (unsigned seed = 1; seed <= 4; ++seed) compare(DenseNetwork(seed), "dense " + std::to_string(seed));
}

// Started from a beginning, the enumerator gives the paths of the whole search that begin with it,
// in the whole search's order: the first run of them there, which a target held in two slots
// repeats. Every beginning of every path is tried, on random networks with holes, repeated
// targets, shut-down and status-0 nodes and sums that overflow; one enumerator serves them all.
TEST(PathEnumerator, StartedFromABeginningGivesThePathsOfTheWholeSearchThatBeginWithIt) {
  std::mt19937 rng(20250301);
  int compared = 0;
  ForEachSmallSearch(rng, 120, [&](int net, const Network& network, int from, int to, const std::vector<FoundPath>& whole) {
    PathEnumerator paths(network, from, to);
    const auto from_beginning = [&paths](const std::vector<std::int16_t>& beginning) {
      paths.StartFrom(beginning);
      std::vector<FoundPath> found;
      while (paths.Next()) found.push_back({{paths.PathList().begin(), paths.PathList().end()}, paths.PathSum()});
      return found;
    };
    ASSERT_EQ(from_beginning({static_cast<std::int16_t>(from)}), whole) << "the From node alone is the whole search";
    std::vector<std::vector<std::int16_t>> tried;
    for (const FoundPath& path : whole) {
      for (std::size_t length = 2; length <= path.nodes.size(); ++length) {
        const std::vector<std::int16_t> beginning(path.nodes.begin(), path.nodes.begin() + static_cast<std::ptrdiff_t>(length));
        if (std::find(tried.begin(), tried.end(), beginning) != tried.end()) continue;
        tried.push_back(beginning);
        const auto begins = [&beginning](const FoundPath& p) {
          return p.nodes.size() >= beginning.size() && std::equal(beginning.begin(), beginning.end(), p.nodes.begin());
        };
        const auto first = std::find_if(whole.begin(), whole.end(), begins);
        const std::vector<FoundPath> found = from_beginning(beginning);
        ASSERT_FALSE(found.empty());
        ASSERT_LE(found.size(), static_cast<std::size_t>(whole.end() - first));
        ASSERT_TRUE(std::equal(found.begin(), found.end(), first))
            << "network " << net << ", " << from << " to " << to << ", beginning of " << length << " nodes";
        const auto all = static_cast<std::size_t>(std::count_if(whole.begin(), whole.end(), begins));
        EXPECT_EQ(all % found.size(), 0u) << "a beginning held in two slots gives its paths twice";
        ++compared;
      }
    }
  });
  EXPECT_GT(compared, 5000);
}

// A search that gives away its last part, again and again at random, then gives the paths before
// it; the beginnings given away, each searched from in turn (and giving away in its turn), give the
// rest: together, the whole search in its order.
TEST(PathEnumerator, PartsGivenAwayFollowOnFromThePathsLeft) {
  std::mt19937 rng(20250304);
  int given = 0;
  ForEachSmallSearch(rng, 150, [&](int net, const Network& network, int from, int to, const std::vector<FoundPath>& whole) {
    // Beginnings still to search, the next first.
    std::vector<std::vector<std::int16_t>> pending{{static_cast<std::int16_t>(from)}};
    std::vector<FoundPath> found;
    PathEnumerator paths(network, from, to);
    while (!pending.empty()) {
      paths.StartFrom(pending.back());
      pending.pop_back();
      // What follows the paths left, in order: each part given away goes before those given
      // away before it.
      std::vector<std::vector<std::int16_t>> after;
      while (paths.Next()) {
        found.push_back({{paths.PathList().begin(), paths.PathList().end()}, paths.PathSum()});
        if (std::uniform_int_distribution<int>(0, 5)(rng) != 0) continue;
        int level = -1;
        std::array<std::int16_t, NODE_LIMIT> targets{};
        const int count = paths.GiveAway(level, targets);
        ASSERT_EQ(count == 0, level < 0);
        std::vector<std::vector<std::int16_t>> part;
        for (int i = 0; i < count; ++i) {
          std::vector<std::int16_t> beginning(paths.PathList().begin(), paths.PathList().begin() + level + 1);
          beginning.push_back(targets[static_cast<std::size_t>(i)]);
          part.push_back(std::move(beginning));
        }
        after.insert(after.begin(), part.begin(), part.end());
        given += count;
      }
      pending.insert(pending.end(), after.rbegin(), after.rend());
    }
    ASSERT_EQ(found, whole) << "network " << net << ", " << from << " to " << to;
  });
  EXPECT_GT(given, 1000);
}

TEST(PathEnumerator, StartedFromNoBeginningOfAPathGivesNone) {
  // 1 links to 2 and 3, 2 to 4 and 3, 3 to 4; node 5 is shut down with its link to 4 kept, 4 links
  // on to 6.
  Network network;
  LinkNodes(network, 1, 1, 2, 1.0f);
  LinkNodes(network, 1, 2, 3, 2.0f);
  LinkNodes(network, 2, 1, 4, 3.0f);
  LinkNodes(network, 2, 2, 3, 4.0f);
  LinkNodes(network, 3, 1, 4, 5.0f);
  LinkNodes(network, 4, 1, 6, 6.0f);
  LinkNodes(network, 1, 3, 5, 1.0f);
  LinkNodes(network, 5, 1, 4, 1.0f);
  network.ShutDown(5);
  PathEnumerator paths(network, 1, 4);
  for (const std::vector<std::int16_t>& beginning :
       std::vector<std::vector<std::int16_t>>{{}, {2}, {2, 4}, {1, 4}, {1, 2, 1}, {1, 3, 2}, {1, 5, 4}, {1, 5},
                                              {1, 2, 4, 6}, {1, 3, 3}, {1, 0}, {1, 51}}) {
    paths.StartFrom(beginning);
    EXPECT_FALSE(paths.Next()) << ::testing::PrintToString(beginning);
  }
  // A beginning that ends at the To node is that path alone, with its sum.
  paths.StartFrom(std::vector<std::int16_t>{1, 2, 3, 4});
  ASSERT_TRUE(paths.Next());
  EXPECT_EQ(std::vector<std::int16_t>(paths.PathList().begin(), paths.PathList().end()), (std::vector<std::int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(paths.PathSum(), 1.0f + 4.0f + 5.0f);
  EXPECT_FALSE(paths.Next());
  // Started again in the middle of a search, it forgets where that was.
  paths.StartFrom(std::vector<std::int16_t>{1});
  ASSERT_TRUE(paths.Next());
  paths.StartFrom(std::vector<std::int16_t>{1, 2});
  std::vector<std::vector<std::int16_t>> found;
  while (paths.Next()) found.emplace_back(paths.PathList().begin(), paths.PathList().end());
  EXPECT_EQ(found, (std::vector<std::vector<std::int16_t>>{{1, 2, 3, 4}, {1, 2, 4}}));
  // A search that has no paths at all has no beginnings either.
  PathEnumerator none(network, 5, 4);
  none.StartFrom(std::vector<std::int16_t>{5, 4});
  EXPECT_FALSE(none.Next());
}

TEST(PathEnumerator, StaysFinishedAfterTheLastPath) {
  Network network;
  LinkNodes(network, 1, 1, 2);
  PathEnumerator paths(network, 1, 2);
  ASSERT_TRUE(paths.Next());
  EXPECT_FALSE(paths.Next());
  EXPECT_FALSE(paths.Next());
}

TEST(PathEnumerator, NoPathForNodeNumbersOutsideTheTables) {
  Network network;
  LinkNodes(network, 1, 1, 2);
  for (const auto& [from, to] : {std::pair{0, 2}, {1, 51}, {-4, 2}, {1, 0}, {1, 1}})
    EXPECT_FALSE(PathEnumerator(network, from, to).Next()) << from << " to " << to;
}

// Networks where a plain search would meet an astronomical number of dead ends after its last
// path. Each must come to its end (a fault shows as a test that never finishes).
TEST(PathEnumerator, DeadEndNetworksEndAfterTheirPaths) {
  // 1 links to 50 and to 2-49, which all link to each other and never reach 50.
  Network dead_ends;
  LinkNodes(dead_ends, 1, 1, 50, 1.5f);
  for (int n = 2; n <= 49; ++n) {
    LinkNodes(dead_ends, 1, n, n);
    for (int m = 2, slot = 1; m <= 49; ++m)
      if (m != n) LinkNodes(dead_ends, n, slot++, m);
  }
  EXPECT_EQ(Enumerate(dead_ends, 1, 50), (std::vector<FoundPath>{{{1, 50}, 1.5f}}));

  // The same clique, but every node of it also links back to 1: 50 looks reachable from the
  // clique until 1 is known to be on the path.
  Network back_links = dead_ends;
  for (int n = 2; n <= 49; ++n) LinkNodes(back_links, n, 50, 1);
  EXPECT_EQ(Enumerate(back_links, 1, 50), (std::vector<FoundPath>{{{1, 50}, 1.5f}}));

  // Deeper: the clique hangs below node 2, the way out to 50 passes only through 2 itself.
  Network deeper;
  LinkNodes(deeper, 1, 1, 2);
  LinkNodes(deeper, 2, 1, 50);
  for (int n = 3; n <= 40; ++n) {
    LinkNodes(deeper, 2, n, n);
    LinkNodes(deeper, n, 50, 2);
    for (int m = 3, slot = 1; m <= 40; ++m)
      if (m != n) LinkNodes(deeper, n, slot++, m);
  }
  EXPECT_EQ(Enumerate(deeper, 1, 50), (std::vector<FoundPath>{{{1, 2, 50}, 0.0f}}));
}

TEST(PathEnumerator, PathSumAddsTheOwnLinksInPathOrder) {
  // The search passes 1 3 5 (thirty million) before it finds 1 2 4; that leaves no trace.
  Network network;
  LinkNodes(network, 1, 1, 2, 0.1f);
  LinkNodes(network, 1, 2, 3, 0.1f);
  LinkNodes(network, 3, 1, 5, 30e6f);
  LinkNodes(network, 2, 1, 4, 0.2f);
  EXPECT_EQ(Enumerate(network, 1, 4), (std::vector<FoundPath>{{{1, 2, 4}, 0.1f + 0.2f}}));
}

TEST(PathEnumerator, PathSumSaturatesAtTheLargestSingle) {
  struct Case {
    float first, second, third, sum;
  };
  for (const Case c : {Case{FLT_MAX, FLT_MAX, 0, FLT_MAX}, Case{-FLT_MAX, -3e38f, 0, -FLT_MAX},
                       Case{FLT_MAX, FLT_MAX, -FLT_MAX, 0}, Case{3e38f, -3e38f, 1, 1},
                       Case{2e38f, 1e38f, 1e38f, FLT_MAX}, Case{INFINITY, -1, 0, FLT_MAX},
                       Case{NAN, 1, 1, 2}}) {
    Network network;
    LinkNodes(network, 1, 1, 2, c.first);
    LinkNodes(network, 2, 1, 3, c.second);
    LinkNodes(network, 3, 1, 4, c.third);
    const std::vector<FoundPath> found = Enumerate(network, 1, 4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].sum, c.sum) << c.first << " + " << c.second << " + " << c.third;
  }
}

}  // namespace
}  // namespace korvale::testing
