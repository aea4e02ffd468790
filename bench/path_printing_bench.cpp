// Printing paths against listing them, on the dense and the layered network, 1 M paths from node 1
// to node 50: the enumerator alone in the process; the path writer on it, in the process, into a
// block output on /dev/null; and a whole korvale-net process that prints them to /dev/null, set
// against the enumerator's time in the same run (ratio). Printing should cost at most 2.5 times
// the listing, in every form. Last, the count and the strongest path as whole processes on
// networks whose paths cannot all be listed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_networks.h"
#include "network/network.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "tool/block_output.h"
#include "tool/path_forms.h"

extern char** environ;

namespace korvale {
namespace {

constexpr std::uint64_t PATHS = 1'000'000;

// 0 dense, 1 layered, 2 grid, 3 every higher node (2^48 paths), 4 dense of three links a node
// (173 million paths, one component).
const Network& BenchNetwork(std::int64_t which) {
  static const Network networks[] = {bench::DenseNetwork(1), bench::LayeredNetwork(), bench::GridNetwork(),
                                     bench::EveryHigherNodeNetwork(), bench::DenseNetworkOfThree(3)};
  return networks[which];
}

const char* NetworkName(std::int64_t which) {
  static const char* const NAMES[] = {"dense", "layered", "grid", "every_higher_node", "dense_of_three"};
  return NAMES[which];
}

const char* FormName(std::int64_t form) {
  static const char* const NAMES[] = {"text", "tsv", "json"};
  return NAMES[form];
}

// The first PATHS paths from 1 to 50, each looked at as a printer would (its last node and its
// sum); the result only keeps the work from being left out.
[[gnu::noinline]] std::uint64_t ListOnly(const Network& network) {
  PathEnumerator paths(network, 1, 50);
  std::uint64_t found = 0;
  std::uint64_t seen = 0;
  while (found < PATHS && paths.Next()) {
    ++found;
    seen += std::bit_cast<std::uint32_t>(paths.PathSum()) ^ static_cast<std::uint16_t>(paths.PathList().back());
  }
  return found + seen;
}

// The same paths printed in a form to fd.
[[gnu::noinline]] void ListAndPrint(const Network& network, PathForm form, int fd) {
  BlockOutput out(fd);
  PathWriter writer(form, out);
  PathEnumerator paths(network, 1, 50);
  std::uint64_t found = 0;
  writer.Begin();
  while (found < PATHS && paths.Next()) {
    ++found;
    writer.Write(found, paths.PathList(), paths.PathSum());
  }
  writer.Flush();
}

double ListingSeconds(const Network& network) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(ListOnly(network));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: the network (0 dense, 1 layered).
void BM_ListPathsInProcess(benchmark::State& state) {
  const Network& network = BenchNetwork(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ListOnly(network));
  state.SetLabel(NetworkName(state.range(0)));
  state.counters["paths_per_second"] =
      benchmark::Counter(static_cast<double>(PATHS) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Arguments: the network and the form (a PathForm).
void BM_PrintPathsInProcess(benchmark::State& state) {
  const Network& network = BenchNetwork(state.range(0));
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) ListAndPrint(network, static_cast<PathForm>(state.range(1)), null);
  ::close(null);
  state.SetLabel(std::string(NetworkName(state.range(0))) + " " + FormName(state.range(1)));
  state.counters["paths_per_second"] =
      benchmark::Counter(static_cast<double>(PATHS) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The saved networks, in a folder removed at the end of the run.
class SavedNetworks {
 public:
  SavedNetworks() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvale-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    for (std::int64_t which : {0, 1, 2, 3, 4}) WriteNetworkFile(File(which), BenchNetwork(which));
  }
  ~SavedNetworks() { std::filesystem::remove_all(dir_); }
  std::string File(std::int64_t which) const { return (dir_ / NetworkName(which)).string(); }

 private:
  std::filesystem::path dir_;
};

// Seconds korvale-net takes to run with these arguments, its output going to /dev/null.
double RunSeconds(std::vector<std::string> args) {
  args.insert(args.begin(), KORVALE_NET_BINARY);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  return seconds;
}

// Each iteration lists the paths in the process and runs korvale-net printing them once; the
// counters give the least time of each, and the ratio of the process's to the listing's.
// Arguments: the network and the form.
void BM_PrintPathsWholeProcess(benchmark::State& state) {
  static const SavedNetworks files;
  const Network& network = BenchNetwork(state.range(0));
  const std::string file = files.File(state.range(0));
  const std::string limit = std::to_string(PATHS);
  const std::string form = FormName(state.range(1));
  double least_listing = 1e9;
  double least_printing = 1e9;
  for (auto _ : state) {
    least_listing = std::min(least_listing, ListingSeconds(network));
    const double printing = RunSeconds({"paths", file, "1", "50", "--limit", limit, "--format", form});
    least_printing = std::min(least_printing, printing);
    state.SetIterationTime(printing);
  }
  state.SetLabel(std::string(NetworkName(state.range(0))) + " " + form);
  state.counters["listing_s"] = least_listing;
  state.counters["printing_s"] = least_printing;
  state.counters["ratio"] = least_printing / least_listing;
}

// The least time of a whole korvale-net process that counts the paths (argument 1: 0) or gives the
// strongest (1); argument 0 the network.
void BM_CountWholeProcess(benchmark::State& state) {
  static const SavedNetworks files;
  const std::string file = files.File(state.range(0));
  const std::string option = state.range(1) == 0 ? "--count" : "--strongest";
  double least = 1e9;
  for (auto _ : state) {
    const double seconds = RunSeconds({"paths", file, "1", "50", option});
    least = std::min(least, seconds);
    state.SetIterationTime(seconds);
  }
  state.SetLabel(std::string(NetworkName(state.range(0))) + " " + option);
  state.counters["least_s"] = least;
}

// A listing on many threads as a whole process, set against one thread in the same run: the first
// 20 million paths of the dense network of three links a node, where the search dominates, to
// /dev/null. Arguments: the form and the jobs; the counters give the least time of each and the
// ratio of one thread's to the jobs'.
void BM_ParallelListingWholeProcess(benchmark::State& state) {
  static const SavedNetworks files;
  const std::string file = files.File(4);
  const std::string form = FormName(state.range(0));
  const std::string jobs = std::to_string(state.range(1));
  double least_alone = 1e9;
  double least_jobs = 1e9;
  for (auto _ : state) {
    // Alternately, so that the load of the machine falls on both alike.
    least_alone = std::min(least_alone, RunSeconds({"paths", file, "1", "50", "--limit", "20000000", "--format", form, "--jobs", "1"}));
    const double seconds = RunSeconds({"paths", file, "1", "50", "--limit", "20000000", "--format", form, "--jobs", jobs});
    least_jobs = std::min(least_jobs, seconds);
    state.SetIterationTime(seconds);
  }
  state.SetLabel(form + ", " + jobs + " jobs");
  state.counters["one_job_s"] = least_alone;
  state.counters["jobs_s"] = least_jobs;
  state.counters["speedup"] = least_alone / least_jobs;
}

// A small network's whole listing (the grid's 8,989 paths) with all the cores (no --jobs) against
// one job, alternately: a search this small starts no thread.
void BM_SmallListingWholeProcess(benchmark::State& state) {
  static const SavedNetworks files;
  const std::string file = files.File(2);
  double least_alone = 1e9;
  double least_default = 1e9;
  for (auto _ : state) {
    least_alone = std::min(least_alone, RunSeconds({"paths", file, "1", "50", "--jobs", "1"}));
    const double seconds = RunSeconds({"paths", file, "1", "50"});
    least_default = std::min(least_default, seconds);
    state.SetIterationTime(seconds);
  }
  state.counters["one_job_s"] = least_alone;
  state.counters["default_s"] = least_default;
  state.counters["ratio"] = least_default / least_alone;
}

BENCHMARK(BM_ParallelListingWholeProcess)
    ->ArgsProduct({{0, 2}, {4, 8}})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallListingWholeProcess)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ListPathsInProcess)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPathsInProcess)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPathsWholeProcess)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWholeProcess)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvale
