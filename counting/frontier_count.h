// How many paths cross the large strongly connected components of a network, counted by sweeping
// their nodes one at a time while keeping only the frontier: the nodes swept that still link to
// nodes not yet swept, or are linked from them.
//
// The paths are those of PathEnumerator as a PathNetwork holds them (simple, one path per slot
// where a row holds a target twice, leaving only nodes whose links are in force). A component of
// one node is crossed in one step, as the component method crosses it; inside a component of more,
// the paths from each node entered from outside are counted by a sweep to a sink that stands for
// everything after the component, each link out of it weighed by the paths onward from its target.
// Where all of the network between the From and To nodes is one component, one sweep from the From
// node to the To node counts everything.
//
// A sweep holds, for each way the links chosen so far among the swept nodes can be part of a path,
// one state and the number of choices that lead to it: per frontier node whether the path has
// entered it, left it, both or neither, and which path pieces inside the swept part join which
// frontier nodes. Choices that lead to the same state are counted together, so the work grows with
// the number of states, not of paths. Where every link between the nodes swept through has its
// reverse in as many slots (links both ways, as in most networks people draw), a piece is the same
// whichever way the path crosses it, and a sweep takes links either way with far fewer states.
//
// The nodes are swept in the cheapest of a few greedy orders that each keep the frontier as small
// as they can, from the source, the sink and the nodes farthest from them. A network whose best
// order has a frontier wider than FRONTIER_WIDTH, or whose states pass the limit, is not counted
// here (where the loops are many and their nodes all linked to each other, as in a dense network,
// the states would be far too many). Counts are exact, of any size.
#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "counting/path_components.h"

namespace korvale {

// The most states a sweep holds at once: a few hundred milliseconds and a few tens of megabytes
// at worst; a grid of 7 by 7 nodes with links both ways needs about 1500.
inline constexpr std::uint64_t FRONTIER_STATES = std::uint64_t{1} << 18;
// The widest frontier a state describes. Beyond it the states are hopelessly many anyway.
inline constexpr int FRONTIER_WIDTH = 24;

struct FrontierReport {
  enum class Outcome {
    NotTried,
    Counted,
    TooWide,        // some component's best order has a wider frontier than FRONTIER_WIDTH
    TooManyStates,  // a sweep would have held more states than its limit
  };
  Outcome outcome = Outcome::NotTried;
  int sweeps = 0;             // sweeps made or begun
  int either_way = 0;         // of them, those that took links either way (see above)
  int width = 0;              // the widest frontier of the orders chosen
  std::uint64_t states = 0;   // the most states held at once
  std::uint64_t state_limit = 0;  // the limit they were held to
};

// The paths from the From node to the To node of the network, or nullopt when a sweep would pass
// the FRONTIER_WIDTH or state_limit states at once; the report tells which, and how wide and how
// many the sweeps were. A sweep first tries a few thousand states; where they do not suffice, it
// goes on to state_limit only where their growth over the last steps, carried on to the widest
// frontier ahead, stays within it, so that a hopeless sweep costs a millisecond or two.
std::optional<mpz_class> CountByFrontier(const PathNetwork& network, std::uint64_t state_limit, FrontierReport& report);

}  // namespace korvale
