// Listing paths against counting them, on the dense and the layered network: in the process (the
// path writer into a block output on /dev/null, against the enumerator alone) and as a whole
// korvale-net process, whose runs report the ratio of a listing's time to the count's. A listing
// should cost at most 2.5 times the enumeration. (As a process, `--count` enumerates on the dense
// network, which is nearly one strongly connected component, but counts the layered one at once by
// its components: there the ratio is that of a listing to a count that lists nothing.) Last, the
// count and the strongest path as whole processes on networks whose paths cannot all be listed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::int64_t PATHS = 1'000'000;

// 0 dense, 1 layered, 2 grid, 3 every higher node (2^48 paths).
const Network& BenchNetwork(std::int64_t which) {
  static const Network networks[] = {bench::DenseNetwork(1), bench::LayeredNetwork(), bench::GridNetwork(),
                                     bench::EveryHigherNodeNetwork()};
  return networks[which];
}

const char* NetworkName(std::int64_t which) {
  static const char* const NAMES[] = {"dense", "layered", "grid", "every_higher_node"};
  return NAMES[which];
}

// Arguments: the network (0 dense, 1 layered) and the form (-1 counting only, else a PathForm).
void BM_ListPathsInProcess(benchmark::State& state) {
  const Network& network = BenchNetwork(state.range(0));
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (auto _ : state) {
    BlockOutput out(null);
    const bool counting = state.range(1) < 0;
    PathWriter writer(counting ? PathForm::Text : static_cast<PathForm>(state.range(1)), out);
    PathEnumerator paths(network, 1, 50);
    std::uint64_t found = 0;
    float checksum = 0;
    while (found < PATHS && paths.Next()) {
      ++found;
      if (counting) {
        checksum += paths.PathSum();
      } else {
        writer.Write(found, paths.PathList(), paths.PathSum());
      }
    }
    out.Flush();
    benchmark::DoNotOptimize(checksum);
  }
  ::close(null);
  state.SetLabel(std::string(NetworkName(state.range(0))) +
                 (state.range(1) < 0 ? " count" : state.range(1) == 0 ? " text" : state.range(1) == 1 ? " tsv" : " json"));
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
    for (std::int64_t which : {0, 1, 2, 3}) WriteNetworkFile(File(which), BenchNetwork(which));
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

// Each iteration runs the count and the listing once; the counters give the least time of each and
// their ratio. Arguments: the network and the form.
void BM_ListPathsWholeProcess(benchmark::State& state) {
  static const SavedNetworks files;
  const std::string file = files.File(state.range(0));
  const std::string limit = std::to_string(PATHS);
  static const char* const FORMS[] = {"text", "tsv", "json"};
  const std::string form = FORMS[state.range(1)];
  double least_count = 1e9;
  double least_listing = 1e9;
  for (auto _ : state) {
    least_count = std::min(least_count, RunSeconds({"paths", file, "1", "50", "--limit", limit, "--count"}));
    const double listing = RunSeconds({"paths", file, "1", "50", "--limit", limit, "--format", form});
    least_listing = std::min(least_listing, listing);
    state.SetIterationTime(listing);
  }
  state.SetLabel(std::string(NetworkName(state.range(0))) + " " + form);
  state.counters["count_s"] = least_count;
  state.counters["listing_s"] = least_listing;
  state.counters["ratio"] = least_listing / least_count;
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

BENCHMARK(BM_ListPathsInProcess)
    ->ArgsProduct({{0, 1}, {-1, 0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPathsWholeProcess)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountWholeProcess)
    ->ArgsProduct({{1, 2, 3}, {0, 1}})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvale
