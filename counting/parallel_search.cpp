#include "counting/parallel_search.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <optional>
#include <system_error>
#include <utility>

#include "counting/listed_best.h"

namespace korvale {

int AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

PathSplit::PathSplit(const Network& network, int from_node, int to_node, std::size_t wanted) {
  if (!IsNodeNumber(from_node) || !IsNodeNumber(to_node) || from_node == to_node) return;
  nodes_ = {static_cast<std::int16_t>(from_node)};
  starts_ = {0, 1};
  Expand(PathEnumerator(network, from_node, to_node), to_node, wanted);
}

PathSplit::PathSplit(int to_node, PathEnumerator& rest, std::size_t wanted) {
  // Each part given away comes before those given away before it.
  std::vector<std::vector<std::int16_t>> parts;
  for (GivenAway given(rest); given.count > 0; given = GivenAway(rest)) {
    const std::span<const std::int16_t> targets = given.Targets();
    for (auto target = targets.rbegin(); target != targets.rend(); ++target) {
      std::vector<std::int16_t>& part = parts.emplace_back(given.path.begin(), given.path.begin() + given.level + 1);
      part.push_back(*target);
    }
  }
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    nodes_.insert(nodes_.end(), part->begin(), part->end());
    starts_.push_back(nodes_.size());
  }
  Expand(rest, to_node, wanted);
}

void PathSplit::Expand(const PathEnumerator& search, int to_node, std::size_t wanted) {
  std::array<std::int16_t, NODE_LIMIT> targets;
  // A beginning given away may lead nowhere: its last node's targets then lead nowhere either (one
  // that reached the To node avoiding the path would lead on from it), and it is left out.
  std::size_t leading = size();
  while (leading > 0 && leading < wanted) {
    std::vector<std::int16_t> nodes;
    std::vector<std::size_t> starts{0};
    leading = 0;
    for (std::size_t task = 0; task < size(); ++task) {
      const std::span<const std::int16_t> beginning = (*this)[task];
      const int last = beginning.back();
      if (last == to_node) {
        nodes.insert(nodes.end(), beginning.begin(), beginning.end());
        starts.push_back(nodes.size());
        continue;
      }
      const int count = search.Onward(beginning, targets);
      for (int i = 0; i < count; ++i) {
        nodes.insert(nodes.end(), beginning.begin(), beginning.end());
        nodes.push_back(targets[static_cast<std::size_t>(i)]);
        starts.push_back(nodes.size());
        if (targets[static_cast<std::size_t>(i)] != to_node) ++leading;
      }
    }
    nodes_ = std::move(nodes);
    starts_ = std::move(starts);
  }
}

PathSplit SplitAfter(const Network& network, int from_node, int to_node, PathEnumerator& listing, std::uint64_t listed,
                     std::size_t wanted) {
  if (listed == 0) return PathSplit(network, from_node, to_node, wanted);
  return PathSplit(to_node, listing, wanted);
}

SearchTasks::SearchTasks(const PathSplit& split, std::size_t first) {
  for (std::size_t task = first; task < split.size(); ++task) {
    const std::size_t added = Add(split[task]);
    if (added > 0) next_[added - 1] = added;
    ready_.push_back(added);
  }
}

std::size_t SearchTasks::Add(std::span<const std::int16_t> beginning) {
  nodes_.insert(nodes_.end(), beginning.begin(), beginning.end());
  starts_.push_back(nodes_.size());
  next_.push_back(NONE);
  taken_.push_back(0);
  return next_.size() - 1;
}

void SearchTasks::Copy(std::size_t task, std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length) {
  taken_[task] = 1;
  length = starts_[task + 1] - starts_[task];
  std::copy_n(nodes_.begin() + static_cast<std::ptrdiff_t>(starts_[task]), length, beginning.begin());
}

std::size_t SearchTasks::TakeNext(std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length) {
  if (ready_.empty()) return NONE;
  const std::size_t task = ready_.front();
  ready_.pop_front();
  Copy(task, beginning, length);
  return task;
}

void SearchTasks::Take(std::size_t task, std::array<std::int16_t, NODE_LIMIT>& beginning, std::size_t& length) {
  ready_.erase(std::find(ready_.begin(), ready_.end(), task));
  Copy(task, beginning, length);
}

void SearchTasks::Release(std::span<const std::size_t> tasks) {
  for (auto task = tasks.rbegin(); task != tasks.rend(); ++task) {
    taken_[*task] = 0;
    ready_.push_front(*task);
  }
}

void SearchTasks::Insert(std::size_t task, const GivenAway& parts) {
  std::array<std::int16_t, NODE_LIMIT> beginning;
  const auto kept = static_cast<std::size_t>(parts.level) + 1;
  std::copy_n(parts.path.begin(), kept, beginning.begin());
  std::size_t after = task;
  const std::span<const std::int16_t> targets = parts.Targets();
  for (const std::int16_t target : targets) {
    beginning[kept] = target;
    const std::size_t part = Add(std::span<const std::int16_t>(beginning.data(), kept + 1));
    next_[part] = next_[after];
    next_[after] = part;
    after = part;
  }
  for (std::size_t part = Size(); part-- > Size() - targets.size();) ready_.push_front(part);
}

Workers::Workers(int jobs, const std::function<void(int worker)>& work) {
  sigset_t blocked;
  sigset_t old;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGALRM);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &old);
  for (int worker = 0; worker < jobs; ++worker) {
    try {
      threads_.emplace_back([this, work, worker] {
        try {
          work(worker);
        } catch (...) {
          const std::lock_guard lock(failed_mutex_);
          if (!failed_) failed_ = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      if (worker == 0) {
        ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
      }
      break;  // fewer threads than asked: the tasks are shared out among those there are
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Workers::~Workers() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

void Workers::Join() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  const std::lock_guard lock(failed_mutex_);
  if (failed_) std::rethrow_exception(std::exchange(failed_, nullptr));
}

namespace {

// The tasks being run and what the threads running them share. The tasks are the split's
// beginnings and, for a count, the parts that running tasks give away whenever fewer tasks are
// ready than there are threads, each part right after the task that gave it in the path finder's
// order (and before what that task gave away before): a linked list in that order, over the
// tasks' numbers. A ranking gives nothing away, so that the numbers of its tasks are their order,
// by which it tells equal sums apart while it runs.
//
// A thread takes the next tasks ready a batch at a time and records what they found when it
// comes for the next batch, so that the tasks of a network whose paths are quick to list do not
// all queue at one lock: a batch doubles while batches take less than BATCH_QUICK, halves when one
// takes more than BATCH_SLOW, and is never more than a share of the tasks ready, so that near the
// end every thread still finds some.
class TaskRun {
 public:
  TaskRun(const PathSplit& split, int jobs, bool give_away)
      : jobs_(give_away ? static_cast<std::size_t>(jobs) : 0),
        found_(static_cast<std::size_t>(jobs)),
        held_(static_cast<std::size_t>(jobs)),
        tasks_(split),
        counts_(tasks_.Size(), 0),
        whole_(tasks_.Size(), 0) {
    ready_count_ = tasks_.Ready();
  }

  // Takes the next task ready and starts the enumerator on it; waits while none is ready but some
  // still runs, and gives nothing once all have ended or the run is stopped.
  std::optional<std::size_t> Take(int worker, PathEnumerator& paths) {
    Held& mine = held_[static_cast<std::size_t>(worker)];
    if ((mine.next == mine.tasks.size() || stop_flag_.load(std::memory_order_relaxed)) && !TakeBatch(mine))
      return std::nullopt;
    const std::size_t at = mine.next++;
    paths.StartFrom(std::span<const std::int16_t>(mine.nodes.data() + mine.starts[at], mine.starts[at + 1] - mine.starts[at]));
    return mine.tasks[at];
  }

  // Lists the paths of the task taken, on_path(paths, place) for each, place from 1, telling the
  // watch's count as it goes and giving away the search's last part where threads wait for work.
  template <typename OnPath>
  void Run(int worker, std::size_t task, PathEnumerator& paths, OnPath&& on_path) {
    std::uint64_t listed = 0;
    std::uint64_t told = 0;
    bool whole = true;
    while (paths.Next()) {
      on_path(paths, ++listed);
      if (listed % LISTING_WATCH_PATHS == 0) {
        if (!Tell(worker, listed - told)) {
          whole = false;
          break;
        }
        told = listed;
        if (ready_count_.load(std::memory_order_relaxed) < jobs_) GiveAway(task, paths);
      }
    }
    Tell(worker, listed - told);
    held_[static_cast<std::size_t>(worker)].ran.push_back({task, listed, whole});
  }

  // At a thread's end, however it ends: what it ran recorded, what it held and did not run given
  // up, so that no other thread waits for it.
  void Ended(int worker) {
    const std::lock_guard lock(mutex_);
    Record(held_[static_cast<std::size_t>(worker)]);
    ++ended_;
    ready_cv_.notify_all();
    ended_cv_.notify_one();
  }

  // On the calling thread, until all of the threads have ended: tells the watch the paths found
  // so far, `before` those of the tasks, and stops the run when it says so.
  void Watch(const std::function<bool(std::uint64_t)>& watch, int threads, std::uint64_t before) {
    std::unique_lock lock(mutex_);
    while (!ended_cv_.wait_for(lock, WATCH_INTERVAL, [this, threads] { return ended_ == threads; })) {
      if (!watch || stop_) continue;
      std::uint64_t found = before;
      for (const Found& each : found_) found += each.paths.load(std::memory_order_relaxed);
      lock.unlock();
      const bool go_on = watch(found);
      lock.lock();
      if (!go_on) {
        stop_ = true;
        stop_flag_.store(true, std::memory_order_relaxed);
        ready_cv_.notify_all();
      }
    }
  }

  // Once the threads have ended: whether every task was listed to its end.
  bool Complete() const {
    return tasks_.Ready() == 0 && std::all_of(whole_.begin(), whole_.end(), [](char whole) { return whole != 0; });
  }
  // The paths of each task, by its number, and of those before it in order (last: all of them).
  const std::vector<std::uint64_t>& Counts() const { return counts_; }
  std::vector<std::uint64_t> Before() const {
    std::vector<std::uint64_t> before(counts_.size() + 1, 0);
    std::uint64_t paths = 0;
    for (std::size_t task = tasks_.First(); task != SearchTasks::NONE; task = tasks_.Next(task)) {
      before[task] = paths;
      paths += counts_[task];
    }
    before.back() = paths;
    return before;
  }

 private:
  struct Ran {
    std::size_t task;
    std::uint64_t paths;
    bool whole;
  };
  // A thread's batch: the tasks it took and their beginnings, the next to run, those it ran.
  struct alignas(64) Held {
    std::vector<std::size_t> tasks;
    std::vector<std::int16_t> nodes;
    std::vector<std::size_t> starts;
    std::size_t next = 0;
    std::vector<Ran> ran;
    std::size_t batch = 1;
    std::chrono::steady_clock::time_point taken;
  };
  static constexpr std::chrono::microseconds BATCH_QUICK{200};
  static constexpr std::chrono::microseconds BATCH_SLOW{2000};
  static constexpr std::size_t BATCH_MOST = 1024;

  // Records what a thread ran and gives up the tasks it held; the lock held.
  void Record(Held& mine) {
    for (const Ran& each : mine.ran) {
      counts_[each.task] = each.paths;
      whole_[each.task] = each.whole;
    }
    running_ -= mine.tasks.size();
    mine.ran.clear();
    mine.tasks.clear();
    mine.nodes.clear();
    mine.starts.clear();
    mine.next = 0;
  }

  // Records the thread's batch and takes the next; false when there is none to take.
  bool TakeBatch(Held& mine) {
    std::unique_lock lock(mutex_);
    if (!mine.tasks.empty()) {
      const auto took = std::chrono::steady_clock::now() - mine.taken;
      if (took < BATCH_QUICK) mine.batch = std::min(2 * mine.batch, BATCH_MOST);
      else if (took > BATCH_SLOW) mine.batch = std::max<std::size_t>(1, mine.batch / 2);
    }
    Record(mine);
    if (running_ == 0 && tasks_.Ready() == 0) ready_cv_.notify_all();
    ready_cv_.wait(lock, [this] { return stop_ || tasks_.Ready() > 0 || running_ == 0; });
    if (stop_ || tasks_.Ready() == 0) return false;
    const std::size_t share = std::max<std::size_t>(1, tasks_.Ready() / (2 * held_.size()));
    std::array<std::int16_t, NODE_LIMIT> beginning;
    std::size_t length = 0;
    mine.starts.push_back(0);
    for (std::size_t i = std::min(mine.batch, share); i > 0 && tasks_.Ready() > 0; --i) {
      mine.tasks.push_back(tasks_.TakeNext(beginning, length));
      mine.nodes.insert(mine.nodes.end(), beginning.begin(), beginning.begin() + static_cast<std::ptrdiff_t>(length));
      mine.starts.push_back(mine.nodes.size());
    }
    running_ += mine.tasks.size();
    ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
    mine.taken = std::chrono::steady_clock::now();
    return true;
  }

  // Adds paths to those a thread has found; false once the run is stopped.
  bool Tell(int worker, std::uint64_t paths) {
    found_[static_cast<std::size_t>(worker)].paths.fetch_add(paths, std::memory_order_relaxed);
    return !stop_flag_.load(std::memory_order_relaxed);
  }

  // The last part of a task's search as tasks of their own, right after it, ready before all
  // others.
  void GiveAway(std::size_t task, PathEnumerator& paths) {
    const GivenAway parts(paths);
    if (parts.count == 0) return;
    const std::lock_guard lock(mutex_);
    tasks_.Insert(task, parts);
    counts_.resize(tasks_.Size(), 0);
    whole_.resize(tasks_.Size(), 0);
    ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
    ready_cv_.notify_all();
  }

  struct alignas(64) Found {
    std::atomic<std::uint64_t> paths{0};
  };
  const std::size_t jobs_;
  std::vector<Found> found_;
  std::vector<Held> held_;  // each thread's own
  std::atomic<bool> stop_flag_{false};
  std::atomic<std::size_t> ready_count_{0};

  std::mutex mutex_;
  std::condition_variable ready_cv_;  // a task is ready, all have ended, or stop
  std::condition_variable ended_cv_;  // a thread has ended
  SearchTasks tasks_;
  // Per task, by number: its paths and whether it was listed to its end.
  std::vector<std::uint64_t> counts_;
  std::vector<char> whole_;
  std::size_t running_ = 0;
  int ended_ = 0;
  bool stop_ = false;
};

// Runs work(worker, run) on every thread, each calling run.Ended at its end, while the calling
// thread watches; joins them.
template <typename Work>
void RunSplit(TaskRun& run, int jobs, const PathSearchLimits& limits, std::uint64_t before, Work&& work) {
  Workers workers(jobs, [&](int worker) {
    struct EndedAtLast {
      TaskRun& run;
      int worker;
      ~EndedAtLast() { run.Ended(worker); }
    } ended{run, worker};
    work(worker);
  });
  run.Watch(limits.watch, workers.Size(), before);
  workers.Join();
}

// The first paths, up to the split point, on the calling thread as ListEveryPath lists them:
// true when the search ended there (complete tells whether the watch let it end), false when it
// goes on.
template <typename OnPath>
bool ListedAlone(PathEnumerator& paths, const PathSearchLimits& limits, bool& complete, OnPath&& on_path) {
  const std::uint64_t after = limits.split_after;
  if (after == 0) return false;
  const SplitPoint split(after, limits.split_time);
  for (std::uint64_t found = 1; paths.Next(); ++found) {
    on_path(paths, found);
    if (found % LISTING_WATCH_PATHS != 0) continue;
    if (limits.watch && !limits.watch(found)) {
      complete = false;
      return true;
    }
    if (found >= after && split.Reached(found)) return false;
  }
  complete = true;
  return true;
}

}  // namespace

PathCount CountByListingInParallel(const Network& network, int from_node, int to_node, const PathSearchLimits& limits) {
  PathEnumerator paths(network, from_node, to_node);
  std::uint64_t found = 0;
  bool complete = true;
  if (ListedAlone(paths, limits, complete, [&found](const PathEnumerator&, std::uint64_t number) { found = number; }))
    return {mpz_class(static_cast<unsigned long>(found)), true, complete};

  // The rest, split.
  const PathSplit split = SplitAfter(network, from_node, to_node, paths, found, limits.split_tasks);
  TaskRun run(split, limits.jobs, true);
  RunSplit(run, limits.jobs, limits, found, [&](int worker) {
    PathEnumerator own(network, from_node, to_node);
    while (const std::optional<std::size_t> task = run.Take(worker, own))
      run.Run(worker, *task, own, [](const PathEnumerator&, std::uint64_t) {});
  });
  std::uint64_t total = found;
  for (const std::uint64_t count : run.Counts()) total += count;
  return {mpz_class(static_cast<unsigned long>(total)), true, run.Complete()};
}

RankedPaths RankByListingInParallel(const Network& network, int from_node, int to_node, std::size_t k,
                                    PathRanking ranking, const PathSearchLimits& limits) {
  const auto ranked = [&](std::vector<ListedPath>& kept, const std::vector<std::uint64_t>& bases, bool complete) {
    RankedPaths result;
    result.listed = true;
    result.complete = complete;
    // The number of a path: the paths of the tasks before its own, and its place.
    std::vector<std::pair<std::uint64_t, ListedPath*>> numbered;
    numbered.reserve(kept.size());
    for (ListedPath& path : kept) numbered.emplace_back(bases[path.task] + path.place, &path);
    std::sort(numbered.begin(), numbered.end(), [ranking](const auto& a, const auto& b) {
      return Ahead(ranking, a.second->sum, {0, a.first}, b.second->sum, {0, b.first});
    });
    if (numbered.size() > k) numbered.resize(k);
    for (auto& [number, path] : numbered)
      result.paths.push_back(RankedPath{std::move(path->nodes), path->sum, mpz_class(static_cast<unsigned long>(number))});
    result.paths_found = mpz_class(static_cast<unsigned long>(bases.back()));
    return result;
  };

  // The first paths, task 0, on the calling thread.
  PathEnumerator paths(network, from_node, to_node);
  BestListed first(k, ranking);
  std::uint64_t found = 0;
  bool complete = true;
  if (ListedAlone(paths, limits, complete, [&](const PathEnumerator& path, std::uint64_t number) {
        found = number;
        first.Offer(path, 0, number);
      }))
    return ranked(first.Paths(), {0, found}, complete);

  // The rest, split, its tasks numbered from 1: each thread keeps the best of the paths it lists.
  const PathSplit split = SplitAfter(network, from_node, to_node, paths, found, limits.split_tasks);
  TaskRun run(split, limits.jobs, false);
  std::vector<BestListed> best(static_cast<std::size_t>(limits.jobs), BestListed(k, ranking));
  RunSplit(run, limits.jobs, limits, found, [&](int worker) {
    PathEnumerator own(network, from_node, to_node);
    BestListed& mine = best[static_cast<std::size_t>(worker)];
    while (const std::optional<std::size_t> task = run.Take(worker, own))
      run.Run(worker, *task, own, [&](const PathEnumerator& path, std::uint64_t place) { mine.Offer(path, *task + 1, place); });
  });
  std::vector<std::uint64_t> bases{0};
  for (const std::uint64_t before : run.Before()) bases.push_back(found + before);
  std::vector<ListedPath> kept = std::move(first.Paths());
  for (BestListed& each : best)
    for (ListedPath& path : each.Paths()) kept.push_back(std::move(path));
  return ranked(kept, bases, run.Complete());
}

}  // namespace korvale
