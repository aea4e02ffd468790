// korvale-net run as a program on network files saved by the program's own writer.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "network/network_store.h"
#include "query/path_enumerator.h"
#include "shell/number_text.h"
#include "storage/network_file.h"

extern char** environ;

namespace korvale::testing {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KorvaleNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvale-net-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Saves the network as menu command 11 does and returns the file's name.
  std::string Save(const NetworkStore& store, const std::string& name = "NET1") {
    const std::string path = (dir_ / name).string();
    WriteNetworkFile(path, TablesOf(store));
    return path;
  }

  // Runs korvale-net with the arguments; standard output and error go to files in the temp dir.
  ToolRun KorvaleNet(std::vector<std::string> args) {
    args.insert(args.begin(), KORVALE_NET_BINARY);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    return run;
  }

  fs::path dir_;
};

void Link(NetworkStore& store, int from, int slot, int to, float value) {
  for (int n : {from, to})
    if (store.NodeTable[n] == 0) {
      store.NodeTable[n] = static_cast<std::int16_t>(n);
      store.LinkTable[n][0] = END_MARK;
      store.StoreDescription(n, "node " + std::to_string(n));
    }
  store.LinkTable[from][0] = 1;
  store.LinkTable[from][slot] = static_cast<std::int16_t>(to);
  store.ValueTable[from][to] = value;
}

// 1 -> 2 in slot 1, 1 -> 3 in slot 2, 2 -> 4, 3 -> 4; node 5 in use, shut down, linking to 4.
NetworkStore Diamond() {
  NetworkStore store;
  Link(store, 1, 1, 2, 1.5f);
  Link(store, 1, 2, 3, 0.25f);
  Link(store, 2, 1, 4, 2.0f);
  Link(store, 3, 1, 4, -1.0f);
  Link(store, 5, 1, 4, 1.0f);
  store.LinkTable[5][0] = END_MARK;
  return store;
}

TEST_F(KorvaleNetTest, ListsThePathsOfASavedFile) {
  const std::string file = Save(Diamond());
  ToolRun run = KorvaleNet({"paths", file, "1", "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n2 paths\n");
  EXPECT_EQ(run.err, "");

  run = KorvaleNet({"paths", file, "4", "1", "--count"});
  EXPECT_EQ(run.out, "0 paths\n");
  run = KorvaleNet({"paths", file, "5", "4"});  // shut down: no link in force
  EXPECT_EQ(run.out, "0 paths\n");
  EXPECT_EQ(run.status, 0);

  run = KorvaleNet({"paths", "--count", file, "1", "4"});
  EXPECT_EQ(run.out, "2 paths\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit", "1"});
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 path (limit reached)\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit=2"});
  EXPECT_EQ(run.out, "1 3 4  links=2  sum=-.75\n1 2 4  links=2  sum=3.5\n2 paths\n");
  run = KorvaleNet({"paths", file, "1", "4", "--limit", "0", "--count"});
  EXPECT_EQ(run.out, "0 paths (limit reached)\n");
}

TEST_F(KorvaleNetTest, ListsPathsInTheEnumeratorsOrder) {
  NetworkStore store;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> node(1, 30), slot(1, NODE_LIMIT);
  std::uniform_real_distribution<float> value(-100, 100);
  for (int n = 1; n <= 30; ++n)
    for (int k = 0; k < 4; ++k) Link(store, n, slot(rng), node(rng), value(rng));
  const std::string file = Save(store);
  // Values come back from the file with the 7 digits it holds.
  NetworkStore loaded;
  ApplyTables(ReadNetworkFile(file), loaded);

  std::string expected;
  PathEnumerator paths(loaded, 1, 30);
  int count = 0;
  for (; count < 2000 && paths.Next(); ++count) {
    std::string line;
    for (std::int16_t n : paths.PathList()) line += (line.empty() ? "" : " ") + std::to_string(n);
    expected += line + "  links=" + std::to_string(paths.Links()) + "  sum=" + BareNumberText(paths.PathSum()) + "\n";
  }
  ASSERT_EQ(count, 2000) << "the network should hold more paths than the limit";
  expected += "2000 paths (limit reached)\n";
  const ToolRun run = KorvaleNet({"paths", file, "1", "30", "--limit", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto mismatch = std::mismatch(run.out.begin(), run.out.end(), expected.begin(), expected.end());
  EXPECT_TRUE(mismatch.first == run.out.end() && mismatch.second == expected.end())
      << "first difference after: " << std::string(run.out.begin(), mismatch.first).substr(
             std::max<std::ptrdiff_t>(0, mismatch.first - run.out.begin() - 200))
      << "\nlisted: " << std::string(mismatch.first, run.out.end()).substr(0, 200)
      << "\nexpected: " << std::string(mismatch.second, expected.end()).substr(0, 200);
}

TEST_F(KorvaleNetTest, RefusesBadInputWithStatusTwo) {
  const std::string file = Save(Diamond());
  std::ofstream(dir_ / "TEXT") << "not a network\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string error;  // words the message holds
  };
  const std::vector<Case> cases = {
      {{}, "Usage: korvale-net"},
      {{"paths", (dir_ / "NONE").string(), "1", "4"}, "NONE: No such file or directory"},
      {{"paths", dir_.string(), "1", "4"}, "Is a directory"},
      {{"paths", (dir_ / "TEXT").string(), "1", "4"}, "not a network file: line 2"},
      {{"paths", file, "0", "4"}, "FROM must be a node number from 1 to 50, not '0'"},
      {{"paths", file, "1", "51"}, "TO must be a node number from 1 to 50, not '51'"},
      {{"paths", file, "1", "3.5"}, "TO must be a node number"},
      {{"paths", file, "x", "4"}, "FROM must be a node number"},
      {{"paths", file, "1", "1"}, "FROM and TO are the same node"},
      {{"paths", file, "1", "9"}, "node 9 is not in use in " + file},
      {{"paths", file, "1"}, "paths needs FILE FROM TO"},
      {{"paths", file, "1", "4", "--limit", "-1"}, "--limit must be a whole number of paths, not '-1'"},
      {{"paths", file, "1", "4", "--limit", "99999999999999999999"}, "--limit must be a whole number"},
      {{"paths", file, "1", "4", "--limit"}, "--limit needs a value"},
      {{"paths", file, "1", "4", "--count=3"}, "--count takes no value"},
      {{"paths", file, "1", "4", "--fast"}, "unknown option --fast"},
      {{"route", file, "1", "4"}, "unknown command 'route'"},
  };
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    std::string joined;
    for (const std::string& arg : c.args) joined += arg + " ";
    EXPECT_EQ(run.status, 2) << joined;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << joined << "\n" << run.err;
    EXPECT_EQ(run.out, "") << joined;
  }
}

TEST_F(KorvaleNetTest, HelpNamesEveryCommand) {
  ToolRun run = KorvaleNet({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: korvale-net COMMAND"), std::string::npos);
  EXPECT_NE(run.out.find("paths FILE FROM TO [--limit N] [--count]"), std::string::npos);
  run = KorvaleNet({"paths", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Usage: korvale-net paths FILE FROM TO"), std::string::npos);
}

}  // namespace
}  // namespace korvale::testing
