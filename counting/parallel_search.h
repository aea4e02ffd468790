// The search of every path, on many cores, where counting and ranking must list the paths (and
// for korvale-net's listing).
//
// The search tree is split at the beginnings of paths (PathSplit): every beginning of a few links
// that leads on to the To node, and every path shorter than that, in the path finder's order. Each
// beginning is a task: a PathEnumerator started from it (StartFrom) gives exactly the paths of the
// whole search that begin with it, in the whole search's order, so the tasks' paths one after the
// other are the whole search's. A path's number is its place in that order: the paths of the
// tasks before its own, added up, and its place in its own task.
//
// A search is split only once it has gone on for SEQUENTIAL_PATHS paths (PathSearchLimits::
// split_after) and SEQUENTIAL_TIME on one thread, and then its rest: a small search starts no
// thread and costs what it did, and nothing is listed twice. The threads take the tasks in order,
// a batch at a time where they are quickly listed (see TaskRun), each with an enumerator of its
// own; a count adds the tasks' counts, a ranking keeps the best of each
// thread with their tasks and places and merges them by the path finder's tie rule. While they
// run, the calling thread tells the watch the paths found so far, those of finished and of
// running tasks, at most every WATCH_INTERVAL and whenever a task ends, and stops them when the
// watch says so. The threads are started with SIGINT and SIGALRM blocked, so that those signals
// reach the calling thread, which shows the progress line and writes the output.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <array>
#include <thread>
#include <vector>

#include "counting/path_count.h"
#include "counting/path_ranking.h"
#include "network/network.h"
#include "network/path_enumerator.h"

namespace korvale {

// How long the calling thread waits at most before it tells the watch again.
inline constexpr std::chrono::milliseconds WATCH_INTERVAL{50};

// When a search that one thread lists goes on to be split: once it has listed `after` paths and
// run for `time`, which is looked at every LISTING_WATCH_PATHS paths; at once for 0 paths.
class SplitPoint {
 public:
  explicit SplitPoint(std::uint64_t after, std::chrono::milliseconds time = SEQUENTIAL_TIME)
      : after_(after), time_(time), start_(std::chrono::steady_clock::now()) {}
  bool Reached(std::uint64_t found) const {
    if (found < after_) return false;
    if (after_ == 0 || time_.count() == 0) return true;
    return found % LISTING_WATCH_PATHS == 0 && std::chrono::steady_clock::now() - start_ >= time_;
  }

 private:
  std::uint64_t after_;
  std::chrono::milliseconds time_;
  std::chrono::steady_clock::time_point start_;
};

// The cores this process may run on (its affinity mask), at least 1.
int AvailableCores();

// The beginnings the search from one node to another is split at, in the path finder's order:
// level by level, each beginning that leads on to the To node is replaced by its longer ones (a
// path that reaches the To node stays as it is), until at least `wanted` beginnings lead on or
// none does. A target held in two slots gives two beginnings of the same nodes.
class PathSplit {
 public:
  // The whole search.
  PathSplit(const Network& network, int from_node, int to_node, std::size_t wanted = SPLIT_TASKS);
  // The rest of a search that an enumerator has begun (it stands at a path): all that it would
  // still give, which it gives away (PathEnumerator::GiveAway) and so ends.
  PathSplit(int to_node, PathEnumerator& rest, std::size_t wanted = SPLIT_TASKS);

  std::size_t size() const { return starts_.size() - 1; }
  // The nodes of a beginning, From node first.
  std::span<const std::int16_t> operator[](std::size_t task) const {
    return std::span<const std::int16_t>(nodes_.data() + starts_[task], starts_[task + 1] - starts_[task]);
  }

 private:
  // Replaces beginnings by their longer ones, as the search finds them (PathEnumerator::Onward).
  void Expand(const PathEnumerator& search, int to_node, std::size_t wanted);

  std::vector<std::int16_t> nodes_;
  std::vector<std::size_t> starts_{0};
};

// The rest of a search after the first `listed` paths that an enumerator over it listed (none, or
// it stands at the last of them): the whole search split, or the rest of the enumerator's.
PathSplit SplitAfter(const Network& network, int from_node, int to_node, PathEnumerator& listing, std::uint64_t listed,
                     std::size_t wanted = SPLIT_TASKS);

// The last part of a search that an enumerator gives away (PathEnumerator::GiveAway), taken by
// the thread that runs it, outside any lock: the path it stands at, the level and the targets.
// The path is the enumerator's own, valid until it moves on.
struct GivenAway {
  explicit GivenAway(PathEnumerator& paths) : count(paths.GiveAway(level, targets)), path(paths.PathList()) {}
  std::span<const std::int16_t> Targets() const { return {targets.data(), static_cast<std::size_t>(count)}; }

  int level = 0;
  std::array<std::int16_t, NODE_LIMIT> targets;
  int count;
  std::span<const std::int16_t> path;
};

// The tasks of a split search in the path finder's order: the split's beginnings from `first` on
// (numbered from 0), and the parts that running tasks give away (PathEnumerator::GiveAway), each
// part right after the task that gave it and so before what that task gave away before. Tasks are
// taken the next ready first, and parts given away are ready before all others. Not shared as it
// is: the caller keeps its threads apart.
class SearchTasks {
 public:
  static constexpr std::size_t NONE = SIZE_MAX;

  explicit SearchTasks(const PathSplit& split, std::size_t first = 0);

  // The tasks so far, numbered from 0; the first in order (NONE when there is none) and the one
  // after a task (NONE after the last).
  std::size_t Size() const { return next_.size(); }
  std::size_t First() const { return next_.empty() ? NONE : 0; }
  std::size_t Next(std::size_t task) const { return next_[task]; }
  // How many tasks wait to be taken, and whether a task was taken.
  std::size_t Ready() const { return ready_.size(); }
  bool Taken(std::size_t task) const { return taken_[task] != 0; }

  // Takes the next task ready, or a given one not yet taken, and copies its beginning.
  std::size_t TakeNext(std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length);
  void Take(std::size_t task, std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length);
  // Gives tasks taken and not begun back, ready before all others, in their order.
  void Release(std::span<const std::size_t> tasks);

  // The parts an enumerator running task gave away: tasks of their own, right after it.
  void Insert(std::size_t task, const GivenAway& parts);

 private:
  std::size_t Add(std::span<const std::int16_t> beginning);
  void Copy(std::size_t task, std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length);

  // Per task: its beginning (nodes_ from starts_[task] to starts_[task + 1]), the next in order,
  // whether it was taken.
  std::vector<std::int16_t> nodes_;
  std::vector<std::size_t> starts_{0};
  std::vector<std::size_t> next_;
  std::vector<char> taken_;
  std::deque<std::size_t> ready_;  // the tasks not yet taken, the next first
};

// Threads that run work(worker) for worker 0 to jobs - 1, with SIGINT and SIGALRM blocked. An
// exception that leaves work is kept, and Join throws the first; the end joins the threads.
class Workers {
 public:
  Workers(int jobs, const std::function<void(int worker)>& work);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  void Join();
  // The threads started: fewer than asked when the system would start no more.
  int Size() const { return static_cast<int>(threads_.size()); }

 private:
  std::vector<std::thread> threads_;
  std::mutex failed_mutex_;
  std::exception_ptr failed_;
};

// CountPaths and RankPaths where they list every path, with limits.jobs threads (more than 1).
// The same results, the same calls of the watch while the search runs on one thread, and the
// count so far (finished and running tasks) once it runs on many. A stopped ranking numbers its
// paths among those found.
PathCount CountByListingInParallel(const Network& network, int from_node, int to_node, const PathSearchLimits& limits);
RankedPaths RankByListingInParallel(const Network& network, int from_node, int to_node, std::size_t k,
                                    PathRanking ranking, const PathSearchLimits& limits);

}  // namespace korvale
