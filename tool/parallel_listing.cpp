#include "tool/parallel_listing.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <unordered_map>
#include <optional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "counting/parallel_search.h"
#include "network/path_enumerator.h"

namespace korvale {
namespace {

// The memory the chunks of tasks not yet being written may hold in all, and about the size of a
// chunk, smaller with many threads: each holds one it formats and may hold one it waits to hand
// over. With the threads' buffers, a listing holds some 30 MiB at most.
constexpr std::size_t HELD_BYTES = std::size_t{16} << 20;
constexpr std::size_t CHUNK_BYTES = std::size_t{128} << 10;
constexpr std::size_t THREADS_BYTES = std::size_t{4} << 20;
// The chunks of the task being written that wait for the writer at most.
constexpr std::size_t HEAD_CHUNKS = 4;
// Whether a chunk is full is looked at every this many paths.
constexpr std::uint64_t CHUNK_LOOK = 64;

// The longest line a path writer writes, with room to spare.
constexpr std::size_t LINE_BYTES = 512;

// Lines of one task, numbered within it from first, in memory of the listing's chunk size.
struct Chunk {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::uint64_t first = 0;
  std::uint64_t paths = 0;
  std::size_t held = 0;  // the memory it takes: a whole chunk's, or its size where it was the last of its task
  bool numbered = false;  // its lines carry their numbers in the whole listing
  bool busy = false;      // a thread puts those numbers in

  std::string_view Lines() const { return {bytes.get(), size}; }
};

// A task's lines: its chunks not yet written, and once it is done, its number of paths.
struct TaskLines {
  std::vector<Chunk> chunks;
  std::size_t written = 0;  // chunks taken by the writer
  bool done = false;
  std::uint64_t paths = 0;
};

// How many decimal digits the numbers from first to last have together.
std::uint64_t DigitsOf(std::uint64_t first, std::uint64_t last) {
  std::uint64_t digits = 0;
  std::uint64_t low = 1;
  for (std::uint64_t width = 1;; ++width) {
    const std::uint64_t high = low > UINT64_MAX / 10 ? UINT64_MAX : low * 10 - 1;  // the numbers of width digits
    const std::uint64_t from = std::max(first, low);
    const std::uint64_t to = std::min(last, high);
    if (from <= to) digits += (to - from + 1) * width;
    if (high >= last) return digits;
    low = high + 1;
  }
}

// The size of a chunk's lines, `paths` of them numbered from `first`, numbered from `number` instead.
std::size_t RenumberedSize(std::size_t size, std::uint64_t first, std::uint64_t paths, std::uint64_t number) {
  return size - DigitsOf(first, first + paths - 1) + DigitsOf(number, number + paths - 1);
}

// Writes lines of tsv or json numbered on from number to out, where a line is the number's place
// (nothing, or «{"number":»), the number and the rest; returns the end.
char* Renumber(char* out, PathForm form, std::string_view lines, std::uint64_t number) {
  const std::size_t at = form == PathForm::Json ? std::strlen(R"({"number":)") : 0;
  // The number written, counted on in place.
  char digits[24];
  std::size_t length = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, number).ptr - digits);
  const char* line = lines.data();
  const char* const end = line + lines.size();
  while (line < end) {
    const char* rest = line + at;
    while (static_cast<unsigned char>(*rest - '0') < 10) ++rest;
    const char* const line_end = static_cast<const char*>(std::memchr(rest, '\n', static_cast<std::size_t>(end - rest))) + 1;
    const auto rest_length = static_cast<std::size_t>(line_end - rest);
    std::memcpy(out, line, at);
    std::memcpy(out + at, digits, length);
    std::memcpy(out + at + length, rest, rest_length);
    out += at + length + rest_length;
    line = line_end;
    if (digits[length - 1] != '9') [[likely]] {
      ++digits[length - 1];
      continue;
    }
    std::size_t i = length - 1;
    while (i > 0 && digits[i] == '9') digits[i--] = '0';
    if (digits[i] == '9') {
      digits[i] = '0';
      std::memmove(digits + 1, digits, length++);
      digits[0] = '1';
    } else {
      ++digits[i];
    }
  }
  return out;
}

// The threads' tasks and the calling thread's writing. A thread takes the next task ready while
// fewer than a window of tasks are taken and not yet written, lists it into chunks and hands each
// over; it waits while its task is not the one being written and the chunks held reach the
// listing's memory. A task that is not the one being written gives its last part away at every
// chunk once it has handed over two, so that none runs far ahead of the writing; the one being
// written gives its away where fewer tasks are ready than threads. The writer writes the task at
// the head of the order from its chunks, or lists it itself where no thread has taken it.
//
// Where tasks have few lines each, a thread takes several that follow each other in order at once
// (a group), so that the threads and the writer do not meet at the lock for every few paths; the
// window then grows to the tasks whose lines, at the bytes a task has had so far, fill half the
// listing's memory.
class OrderedListing {
 public:
  struct Interrupted {};

  // The split's tasks, after `base` paths.
  OrderedListing(const PathSplit& split, std::uint64_t base, PathForm form, int jobs, std::size_t chunk_bytes)
      : form_(form),
        form_numbered_(form != PathForm::Text),
        tasks_(split),
        jobs_(static_cast<std::size_t>(jobs)),
        window_(8 * jobs_),
        chunk_bytes_(chunk_bytes),
        head_(tasks_.First()) {
    ready_count_ = tasks_.Ready();
    base_ = base;
  }

  // A thread's part: tasks while there are any, each listed into chunks. A thread takes the next
  // task ready and, where tasks are quickly listed, those that follow it in order and wait to be
  // taken, as one group: its lines are the first task's, the others done with none.
  void Work(const Network& network, int from_node, int to_node, PathForm form) {
    try {
      PathEnumerator paths(network, from_node, to_node);
      PathWriter writer(form);
      Group group;
      for (;;) {
        {
          std::unique_lock lock(mutex_);
          WaitHelping(lock, [this] { return stop_ || (tasks_.Ready() > 0 && in_flight_ < Window()) || Ended(); });
          if (stop_ || tasks_.Ready() == 0) return;
          TakeGroup(group);
        }
        const auto started = std::chrono::steady_clock::now();
        const std::size_t taken = group.tasks.size();
        if (!List(group, paths, writer)) return;
        const auto took = std::chrono::steady_clock::now() - started;
        if (group.tasks.size() < taken) group.most = group.tasks.size();  // it gave tasks back
        else if (took < GROUP_QUICK) group.most = std::min(2 * group.most, GROUP_MOST);
        else if (took > GROUP_SLOW) group.most = std::max<std::size_t>(1, group.most / 2);
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failed_ = true;
      writer_cv_.notify_one();
      throw;
    }
  }

  // Writes the tasks' lines in order; the paths written go to found. Returns whether the limit
  // left a path unlisted.
  bool Write(const Network& network, int from_node, int to_node, PathForm form, const ParallelListing& how,
             BlockOutput& out, std::uint64_t& found) {
    std::unique_lock lock(mutex_);
    std::uint64_t base = base_;
    for (;;) {
      if (head_ == SearchTasks::NONE || failed_) return false;
      TaskLines& lines = lines_[head_];
      if (lines.written < lines.chunks.size() && !lines.chunks[lines.written].busy) {
        Chunk chunk = std::move(lines.chunks[lines.written++]);
        lock.unlock();
        if (WriteChunk(std::move(chunk), form, how, out, base, found)) return true;
        lock.lock();
      } else if (lines.written == lines.chunks.size() && lines.done) {
        base += lines.paths;
        base_ = base;
        lines_.erase(head_);
        head_ = tasks_.Next(head_);
        --in_flight_;
        if (idle_ > 0) workers_cv_.notify_all();
      } else if (!tasks_.Taken(head_)) {
        // No thread has taken it: the writer lists it, straight to the output.
        std::array<std::int16_t, NODE_LIMIT> beginning;
        std::size_t length = 0;
        const std::size_t task = head_;
        tasks_.Take(task, beginning, length);
        ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
        ++in_flight_;
        ++running_;
        lock.unlock();
        if (!own_) own_.emplace(network, from_node, to_node);
        if (!own_writer_) own_writer_.emplace(form, out);
        own_->StartFrom(std::span<const std::int16_t>(beginning.data(), length));
        const std::optional<std::uint64_t> listed = ListHere(task, *own_, *own_writer_, how, out, base, found);
        if (!listed) return true;
        lock.lock();
        lines.done = true;
        lines.paths = *listed;
        --running_;
        if (Ended()) workers_cv_.notify_all();
      } else if (!writer_cv_.wait_for(lock, WATCH_INTERVAL, [&] {
                   return failed_ || (lines.written < lines.chunks.size() ? !lines.chunks[lines.written].busy : lines.done);
                 })) {
        lock.unlock();
        Watch(how.progress, out, found);
        lock.lock();
      }
    }
  }

  void Stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    workers_cv_.notify_all();
  }

 private:
  // Whether every task is done: none ready, none running.
  bool Ended() const { return tasks_.Ready() == 0 && running_ == 0; }

  // Tasks taken together by one thread, in order, each following the one before: their
  // beginnings, and how many the thread takes at most.
  struct Group {
    std::vector<std::size_t> tasks;
    std::vector<std::int16_t> nodes;
    std::vector<std::size_t> starts;
    std::size_t most = 1;
  };
  // A group that took less than GROUP_QUICK to list lets the next be twice as large, one that
  // took more than GROUP_SLOW half as large.
  static constexpr std::chrono::microseconds GROUP_QUICK{200};
  static constexpr std::chrono::microseconds GROUP_SLOW{2000};
  static constexpr std::size_t GROUP_MOST = 256;

  // Under the lock: takes the next task ready and as many of those following it in order as the
  // group may hold, the window and a share of the tasks ready allow.
  void TakeGroup(Group& group) {
    std::array<std::int16_t, NODE_LIMIT> beginning;
    std::size_t length = 0;
    group.tasks.clear();
    group.nodes.clear();
    group.starts.assign(1, 0);
    const auto add = [&](std::size_t task) {
      group.tasks.push_back(task);
      group.nodes.insert(group.nodes.end(), beginning.begin(), beginning.begin() + static_cast<std::ptrdiff_t>(length));
      group.starts.push_back(group.nodes.size());
      ++running_;
      ++in_flight_;
    };
    add(tasks_.TakeNext(beginning, length));
    // Tasks whose lines fill a good part of a chunk each are taken one by one.
    const bool large = handed_bytes_ >= chunk_bytes_ / 4 * tasks_done_ && tasks_done_ > 0;
    const std::size_t most =
        large ? 1
              : std::min({group.most, std::max<std::size_t>(1, tasks_.Ready() / (2 * jobs_)),
                          std::max<std::size_t>(1, Window() / (2 * jobs_))});
    while (group.tasks.size() < most && in_flight_ < Window()) {
      const std::size_t next = tasks_.Next(group.tasks.back());
      if (next == SearchTasks::NONE || tasks_.Taken(next)) break;
      tasks_.Take(next, beginning, length);
      add(next);
    }
    ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
  }

  // A thread lists a group of tasks into chunks of its first; false once the listing is stopped.
  // Only the last task of a group gives a part away: what a part holds comes after the task it
  // is given by and before the next. So a group that turns out long (it has handed over two
  // chunks, or threads wait for work) gives back the tasks it has not begun, and its task then
  // running is its last.
  bool List(Group& group, PathEnumerator& paths, PathWriter& writer) {
    const std::size_t task = group.tasks.front();
    std::uint64_t place = 0;
    std::uint64_t chunk_first = 1;
    int handed = 0;
    for (std::size_t member = 0; member < group.tasks.size(); ++member) {
      paths.StartFrom(std::span<const std::int16_t>(group.nodes.data() + group.starts[member],
                                                    group.starts[member + 1] - group.starts[member]));
      while (paths.Next()) {
        writer.Write(++place, paths.PathList(), paths.PathSum());
        if ((place - chunk_first + 1) % CHUNK_LOOK == 0 && writer.Lines().size() >= chunk_bytes_) {
          if (!Hand(task, writer, chunk_first, place + 1 - chunk_first, false)) return false;
          chunk_first = place + 1;
          const bool give_away = GiveAwayNow(task, ++handed);
          if (member + 1 < group.tasks.size()) GiveBack(group, member + 1);
          if (give_away && member + 1 == group.tasks.size()) GiveAway(group.tasks.back(), paths);
        }
      }
    }
    if (place >= chunk_first && !Hand(task, writer, chunk_first, place + 1 - chunk_first, true)) return false;
    const std::lock_guard lock(mutex_);
    for (const std::size_t each : group.tasks) {
      TaskLines& lines = lines_[each];
      lines.done = true;
      lines.paths = each == task ? place : 0;
      --running_;
    }
    tasks_done_ += group.tasks.size();
    if (task == head_) writer_cv_.notify_one();
    if (Ended()) {
      workers_cv_.notify_all();
    } else if (waiting_ > 0) {
      workers_cv_.notify_one();  // numbers to put in, perhaps
    }
    return true;
  }

  // How many tasks may be taken and not yet written: 8 a thread, or as many as half the memory
  // the listing may hold takes the lines of, at the bytes a task has had so far.
  std::size_t Window() const {
    if (handed_bytes_ == 0) return window_;
    return std::max<std::size_t>(window_, static_cast<std::size_t>(HELD_BYTES / 2 * tasks_done_ / handed_bytes_));
  }

  // Gives the tasks of a group from `from` on back, not begun.
  void GiveBack(Group& group, std::size_t from) {
    const std::lock_guard lock(mutex_);
    const std::span<const std::size_t> back(group.tasks.data() + from, group.tasks.size() - from);
    tasks_.Release(back);
    running_ -= back.size();
    ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
    in_flight_ -= back.size();
    group.tasks.resize(from);
    workers_cv_.notify_all();
  }

  // The writer lists the task at the head straight to the output, numbered on after base; the
  // task's number of paths, or nothing when the limit left a path unlisted.
  std::optional<std::uint64_t> ListHere(std::size_t task, PathEnumerator& paths, PathWriter& writer, const ParallelListing& how,
                                        BlockOutput& out, std::uint64_t base, std::uint64_t& found) {
    std::uint64_t place = 0;
    while (paths.Next()) {
      if (found == how.limit) {
        writer.Flush();
        return std::nullopt;
      }
      ++found;
      writer.Write(base + ++place, paths.PathList(), paths.PathSum());
      if (how.progress != nullptr && ProgressLine::Pending()) {
        if (ProgressLine::Interrupted()) writer.Flush();
        Watch(how.progress, out, found);
      }
      if (place % LISTING_WATCH_PATHS == 0 && ready_count_.load(std::memory_order_relaxed) < jobs_) GiveAway(task, paths);
    }
    writer.Flush();
    return place;
  }

  // Whether a task that has handed over `handed` chunks should give its last part away: it runs
  // ahead of the writing and has handed over two, or it is being written and threads wait for its
  // chunks to be written, or for work.
  bool GiveAwayNow(std::size_t task, int handed) {
    if (ready_count_.load(std::memory_order_relaxed) < jobs_) return true;
    const std::lock_guard lock(mutex_);
    return task == head_ ? waiting_ > 0 : handed >= 2;
  }

  // The last part of a task's search as tasks of their own, right after it, ready before all
  // others.
  void GiveAway(std::size_t task, PathEnumerator& paths) {
    const GivenAway parts(paths);
    if (parts.count == 0) return;
    const std::lock_guard lock(mutex_);
    tasks_.Insert(task, parts);
    ready_count_.store(tasks_.Ready(), std::memory_order_relaxed);
    workers_cv_.notify_all();
  }

  // Hands the writer's lines over as a chunk of the task (the last of it, in memory of its own
  // size); waits while the task is not the one being written and the chunks held are too many.
  // False once the listing is stopped.
  bool Hand(std::size_t task, PathWriter& writer, std::uint64_t first, std::uint64_t paths, bool last) {
    std::unique_lock lock(mutex_);
    const auto may_hand = [&] {
      if (stop_) return true;
      if (task != head_) return held_ < HELD_BYTES;
      const TaskLines& lines = lines_[task];
      return lines.chunks.size() - lines.written < HEAD_CHUNKS;
    };
    if (!may_hand()) {
      ++waiting_;
      WaitHelping(lock, may_hand);
      --waiting_;
    }
    if (stop_) return false;
    const std::string_view lines = writer.Lines();
    Chunk chunk{last ? std::make_unique_for_overwrite<char[]>(lines.size()) : Spare(), lines.size(), first, paths,
                last ? lines.size() : ChunkMemory()};
    held_ += chunk.held;
    handed_bytes_ += lines.size();
    lock.unlock();
    std::memcpy(chunk.bytes.get(), lines.data(), lines.size());
    writer.Take();
    lock.lock();
    lines_[task].chunks.push_back(std::move(chunk));
    if (task == head_) writer_cv_.notify_one();
    if (waiting_ > 0) workers_cv_.notify_one();  // numbers to put in, perhaps
    return true;
  }

  // Writes a chunk's lines, as many as the limit leaves; true when it left some.
  bool WriteChunk(Chunk chunk, PathForm form, const ParallelListing& how, BlockOutput& out, std::uint64_t base,
                  std::uint64_t& found) {
    // Its memory goes back for another chunk once it is written, also when writing fails.
    struct Recycled {
      OrderedListing& listing;
      Chunk& chunk;
      ~Recycled() { listing.Recycle(chunk); }
    } recycled{*this, chunk};
    if (found == how.limit) return true;
    const std::uint64_t paths = std::min(chunk.paths, how.limit - found);
    std::string_view lines = chunk.Lines();
    if (paths < chunk.paths) {
      std::size_t end = 0;
      for (std::uint64_t line = 0; line < paths; ++line) end = lines.find('\n', end) + 1;
      lines = lines.substr(0, end);
    }
    found += paths;
    if (form != PathForm::Text && !chunk.numbered) {
      renumbered_.resize(RenumberedSize(lines.size(), chunk.first, paths, base + chunk.first));
      Renumber(renumbered_.data(), form, lines, base + chunk.first);
      lines = std::string_view(renumbered_.data(), renumbered_.size());
    }
    out.Write(lines);
    if (paths < chunk.paths) return true;
    Watch(how.progress, out, found);
    return false;
  }

  // Waits for the condition, meanwhile putting the numbers into chunks whose numbers are known.
  template <typename Condition>
  void WaitHelping(std::unique_lock<std::mutex>& lock, Condition&& condition) {
    while (!condition()) {
      if (!form_numbered_ || !RenumberOne(lock)) {
        ++idle_;
        workers_cv_.wait(lock);
        --idle_;
      }
    }
  }

  // Under the lock: puts the numbers into a chunk of the tasks from the head on whose bases are
  // known (every task before them done), other than the one the writer takes next; false when
  // there is none.
  bool RenumberOne(std::unique_lock<std::mutex>& lock) {
    std::uint64_t base = base_;
    for (std::size_t task = head_; task != SearchTasks::NONE; task = tasks_.Next(task)) {
      const auto found = lines_.find(task);
      if (found == lines_.end()) return false;
      TaskLines& lines = found->second;
      for (std::size_t i = lines.written + (task == head_ ? 1 : 0); i < lines.chunks.size(); ++i) {
        Chunk& chunk = lines.chunks[i];
        if (chunk.numbered || chunk.busy) continue;
        chunk.busy = true;
        const std::string_view old = chunk.Lines();
        const std::uint64_t first = base + chunk.first;
        const std::size_t size = RenumberedSize(old.size(), chunk.first, chunk.paths, first);
        lock.unlock();
        std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size);
        Renumber(bytes.get(), form_, old, first);
        lock.lock();
        // The chunk may have moved in its task's list, but not been written.
        Chunk& moved = lines_.find(task)->second.chunks[i];
        held_ += size;
        held_ -= moved.held;
        if (moved.held == ChunkMemory()) spare_.push_back(std::move(moved.bytes));
        moved.bytes = std::move(bytes);
        moved.size = size;
        moved.held = size;
        moved.numbered = true;
        moved.busy = false;
        if (task == head_) writer_cv_.notify_one();
        return true;
      }
      if (!lines.done) return false;
      base += lines.paths;
    }
    return false;
  }

  // A chunk's memory, written out: held no more, and kept for another.
  void Recycle(Chunk& chunk) {
    const std::lock_guard lock(mutex_);
    held_ -= chunk.held;
    if (chunk.held == ChunkMemory()) spare_.push_back(std::move(chunk.bytes));
    workers_cv_.notify_all();
  }

  std::size_t ChunkMemory() const { return chunk_bytes_ + CHUNK_LOOK * LINE_BYTES; }

  // Memory for a chunk: a written one's, where there is one.
  std::unique_ptr<char[]> Spare() {
    if (spare_.empty()) return std::make_unique_for_overwrite<char[]>(ChunkMemory());
    std::unique_ptr<char[]> bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
  }

  // Shows the progress line; at Ctrl-C writes out the paths written and throws Interrupted.
  void Watch(ProgressLine* progress, BlockOutput& out, std::uint64_t found) {
    if (progress == nullptr || !ProgressLine::Pending()) return;
    if (ProgressLine::Interrupted()) {
      out.Flush();
      throw Interrupted();
    }
    progress->Show(found);
  }

  const PathForm form_;
  const bool form_numbered_;  // its lines carry the path's number
  std::mutex mutex_;
  std::condition_variable workers_cv_;  // a task is ready, the window moved, chunks were written, or stop
  std::condition_variable writer_cv_;   // the task being written has lines, or is done
  SearchTasks tasks_;
  const std::size_t jobs_;
  const std::size_t window_;
  const std::size_t chunk_bytes_;
  std::unordered_map<std::size_t, TaskLines> lines_;  // per task taken and not yet written
  std::atomic<std::size_t> ready_count_{0};
  std::size_t head_;                    // the task being written
  std::size_t in_flight_ = 0;           // tasks taken and not yet written
  std::size_t idle_ = 0;                // threads waiting for work, the window or memory
  std::uint64_t handed_bytes_ = 0;      // the bytes of lines handed over so far
  std::uint64_t tasks_done_ = 0;        // and the tasks listed
  std::size_t running_ = 0;
  std::size_t held_ = 0;                // bytes of the chunks not yet written
  std::uint64_t base_ = 0;              // the paths before the task being written
  std::vector<char> renumbered_;        // the writer's lines with their numbers put in
  std::size_t waiting_ = 0;             // threads waiting for chunks to be written
  std::vector<std::unique_ptr<char[]>> spare_;  // the memory of chunks written, for new ones
  bool stop_ = false;
  bool failed_ = false;
  // The writer's own enumerator and writer, for the tasks it lists itself.
  std::optional<PathEnumerator> own_;
  std::optional<PathWriter> own_writer_;
};

}  // namespace

bool ListRestInParallel(const Network& network, int from_node, int to_node, PathForm form, const ParallelListing& how,
                        PathEnumerator& listing_so_far, BlockOutput& out, std::uint64_t& found) {
  const PathSplit split = SplitAfter(network, from_node, to_node, listing_so_far, found, how.split_tasks);
  if (split.size() == 0) return false;
  const auto jobs = static_cast<std::size_t>(how.jobs);
  OrderedListing listing(split, found, form, how.jobs,
                         std::clamp(THREADS_BYTES / jobs, std::size_t{16} << 10, CHUNK_BYTES));
  Workers workers(how.jobs, [&](int) { listing.Work(network, from_node, to_node, form); });
  // The threads stop before they are joined, however the writing ends.
  struct Stopping {
    OrderedListing& listing;
    ~Stopping() { listing.Stop(); }
  } stopping{listing};
  bool cut_short = false;
  try {
    cut_short = listing.Write(network, from_node, to_node, form, how, out, found);
  } catch (const OrderedListing::Interrupted&) {
    listing.Stop();
    workers.Join();
    how.progress->EndInterrupted(found);
  }
  listing.Stop();
  workers.Join();
  return cut_short;
}

}  // namespace korvale
