// The best k of paths listed one by one, as a ranking that lists every path keeps them, on one
// thread or on each of many.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "counting/path_ranking.h"
#include "network/path_enumerator.h"

namespace korvale {

// How far sum a is ahead of sum b in the ranking, negative when behind; exact in double.
[[gnu::always_inline]] inline double Lead(PathRanking ranking, float a, float b) {
  const double lead = static_cast<double>(a) - static_cast<double>(b);
  return ranking == PathRanking::Strongest ? lead : -lead;
}

// A path kept: its sum, its place in the path finder's order (the task it was listed in, then its
// place there), its nodes.
struct ListedPath {
  float sum;
  std::uint64_t task;
  std::uint64_t place;
  std::vector<std::int16_t> nodes;
};

// Whether a path of sum a comes before one of sum b in the ranking, of two at places a_at and b_at
// in the path finder's order: equal sums stand in that order.
[[gnu::always_inline]] inline bool Ahead(PathRanking ranking, float a, std::pair<std::uint64_t, std::uint64_t> a_at,
                                         float b, std::pair<std::uint64_t, std::uint64_t> b_at) {
  const double lead = Lead(ranking, a, b);
  return lead > 0 || (lead == 0 && a_at < b_at);
}

// The best k of the paths offered in the path finder's order: a heap, the last of the best on
// top, so that a path that does not beat it costs one comparison.
class BestListed {
  struct Before {
    PathRanking ranking;
    bool operator()(const ListedPath& a, const ListedPath& b) const {
      return Ahead(ranking, a.sum, {a.task, a.place}, b.sum, {b.task, b.place});
    }
  };

 public:
  BestListed(std::size_t k, PathRanking ranking) : k_(k), ranking_(ranking) {}

  [[gnu::always_inline]] void Offer(const PathEnumerator& path, std::uint64_t task, std::uint64_t place) {
    if (kept_.size() == k_ &&
        !Ahead(ranking_, path.PathSum(), {task, place}, kept_.front().sum, {kept_.front().task, kept_.front().place}))
      return;
    Keep(path, task, place);
  }
  // The paths kept, in no order.
  std::vector<ListedPath>& Paths() { return kept_; }
  // The paths kept, best first.
  std::vector<ListedPath>& Ranked() {
    std::sort_heap(kept_.begin(), kept_.end(), Before{ranking_});
    return kept_;
  }

 private:
  [[gnu::noinline]] void Keep(const PathEnumerator& path, std::uint64_t task, std::uint64_t place) {
    if (kept_.size() == k_) {
      std::pop_heap(kept_.begin(), kept_.end(), Before{ranking_});
      kept_.pop_back();
    }
    kept_.push_back(ListedPath{path.PathSum(), task, place, {path.PathList().begin(), path.PathList().end()}});
    std::push_heap(kept_.begin(), kept_.end(), Before{ranking_});
  }

  std::size_t k_;
  PathRanking ranking_;
  std::vector<ListedPath> kept_;
};

// The k best paths from from_node to to_node by listing every path on the calling thread, the
// watch told as ListEveryPath tells it; the number of each is its place in the listing.
RankedPaths RankByListing(const Network& network, int from_node, int to_node, std::size_t k, PathRanking ranking,
                          const PathSearchLimits& limits);

}  // namespace korvale
