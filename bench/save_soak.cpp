// Soak of the save: a child saves a full network 200 times back to back, alternating between two
// versions of it, and is killed with SIGKILL at a random moment; then the file must hold one of the
// two versions whole, and no other file may remain beside it but what the save's contract allows:
// a temporary name left between link and rename, which the next save removes; and, for a file
// rewritten in place (it has a second hard link), the copy of its old contents, which must then
// hold them whole. Run many times for each kind.
//
//   korvale_save_soak [RUNS]     (default 200 runs of each kind)
//
// Not part of the tests: it runs for minutes and its figures are for reading.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "storage/network_file.h"
#include "storage/network_file_samples.h"

namespace {

namespace fs = std::filesystem;
using korvale::NetworkFileBytes;
using korvale::Network;

constexpr int SAVES = 200;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The two versions saved in turn: the full network, and the same with other values.
Network Version(int which) {
  Network network = korvale::testing::FullNetwork();
  if (which == 1)
    for (int n = 1; n <= korvale::NODE_LIMIT; ++n)
      for (int t = 1; t <= korvale::NODE_LIMIT; ++t) network.SetValue(n, t, network.Value(n, t) * -3.0f);
  return network;
}

// The child: SAVES saves back to back; exits 0 when all are done.
[[noreturn]] void SaveBackToBack(const fs::path& file, const Network versions[2]) {
  try {
    for (int save = 0; save < SAVES; ++save) korvale::WriteNetworkFile(file.string(), versions[(save + 1) % 2]);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "save failed: %s\n", failure.what());
    ::_exit(2);
  }
  ::_exit(0);
}

struct Tally {
  std::map<std::string, int> outcomes;
  int runs = 0;
  void Add(const std::string& outcome) {
    ++outcomes[outcome];
    ++runs;
  }
};

// One run in a fresh directory: the file saved once, then the child, killed after delay (never
// with a negative delay).
std::string Run(const fs::path& directory, bool in_place, std::chrono::microseconds delay,
                const Network versions[2], const std::string whole[2]) {
  fs::remove_all(directory);
  fs::create_directories(directory);
  const fs::path file = directory / "NET1";
  korvale::WriteNetworkFile(file.string(), versions[0]);
  if (in_place) fs::create_hard_link(file, directory / "LINK");

  const pid_t child = ::fork();
  if (child == 0) SaveBackToBack(file, versions);
  if (delay.count() >= 0) {
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const bool finished = WIFEXITED(status);

  const std::string held = Bytes(file);
  const bool file_whole = held == whole[0] || held == whole[1];
  std::string others;
  bool copy_whole = false;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (name == "NET1" || (in_place && name == "LINK")) continue;
    others += " " + name;
    if (name.starts_with("NET1.old-")) {
      const std::string copy = Bytes(entry.path());
      copy_whole = copy == whole[0] || copy == whole[1];
    }
  }
  if (in_place && Bytes(directory / "LINK") != held) return "FAULT: the hard link no longer shares the file";
  if (!file_whole && !copy_whole) return "FAULT: neither the file nor a copy holds a whole network";
  if (!file_whole) return "file cut short, the old network whole in the copy beside it";
  if (others.empty()) return finished ? "all saves done before the kill" : "file whole, nothing else";
  if (others.find(".old-") != std::string::npos && others.find(' ', 1) == std::string::npos)
    return "file whole, the copy of the old network left beside it";
  // A temporary name left between link and rename: the next save must remove it.
  korvale::WriteNetworkFile(file.string(), versions[0]);
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (name != "NET1" && !(in_place && name == "LINK")) return "FAULT: left behind even after the next save: " + name;
  }
  return "file whole, a temporary name left behind, removed by the next save";
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the figures as they come, also into a file
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  std::string pattern = (fs::temp_directory_path() / "korvale-soak-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const Network versions[2] = {Version(0), Version(1)};
  const std::string whole[2] = {NetworkFileBytes(versions[0]), NetworkFileBytes(versions[1])};
  std::printf("a full network: %zu bytes a file; %d saves a run\n", whole[0].size(), SAVES);

  std::mt19937 random(20240613);
  int faults = 0;
  for (const bool in_place : {false, true}) {
    const char* kind = in_place ? "rewritten in place (a second hard link)" : "replaced by rename";
    // How long the saves take on this machine, unkilled; the kills fall anywhere in that time.
    const auto start = std::chrono::steady_clock::now();
    Run(root / "calibration", in_place, std::chrono::microseconds(-1), versions, whole);
    const auto all_saves =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::printf("\n%s: %d unkilled saves take %.0f ms (%.2f ms a save)\n", kind, SAVES, all_saves.count() / 1000.0,
                all_saves.count() / 1000.0 / SAVES);
    std::uniform_int_distribution<long> moment(0, all_saves.count());
    Tally tally;
    for (int run = 0; run < runs; ++run)
      tally.Add(Run(root / "run", in_place, std::chrono::microseconds(moment(random)), versions, whole));
    for (const auto& [outcome, count] : tally.outcomes) {
      std::printf("  %4d of %d runs: %s\n", count, tally.runs, outcome.c_str());
      if (outcome.starts_with("FAULT")) faults += count;
    }
  }
  fs::remove_all(root);
  std::printf("\n%s\n", faults == 0 ? "no fault" : "FAULTS");
  return faults == 0 ? 0 : 1;
}
