#include "storage/network_file_commands.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "shell/main_menu.h"
#include "storage/disk_file.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "support/program_fixture.h"

namespace korvale {
namespace {

namespace fs = std::filesystem;
using testing::SampleNetwork;
using testing::SmallNetwork;
using testing::UpToLine;
using testing::WithLine;

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void PutFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every entry under a directory: its kind, permissions and contents.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<int>(status.permissions()));
    if (status.type() == fs::file_type::regular) description += " " + FileBytes(entry.path());
    tree[fs::relative(entry.path(), root).string()] = description;
  }
  return tree;
}

// While it lives, the process writes only where permissions allow, root included: the
// capabilities that override file permissions leave its effective set.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
      reduced[capability / 32].effective &= ~(1u << (capability % 32));
    active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutPermissionOverride() {
    if (active_) ::syscall(SYS_capset, &header_, saved_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
  bool active_ = false;
};

// While it lives, no file may grow past a few kilobytes: a write beyond fails as on a full disk.
class SmallFileLimit {
 public:
  SmallFileLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallFileLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

// A program whose current directory is a fresh one, removed after the test.
class NetworkFileCommandsTest : public testing::ProgramFixture {
 protected:
  void SetUp() override {
    previous_directory_ = fs::current_path();
    MakeDirectory();
  }

  void TearDown() override { RemoveDirectory(); }

  // Makes a fresh directory the current one.
  void MakeDirectory() {
    std::string pattern = (fs::temp_directory_path() / "korvale-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    fs::current_path(directory_);
  }

  void RemoveDirectory() {
    fs::current_path(previous_directory_);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory_))
      if (entry.is_directory() && !entry.is_symlink())
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(directory_);
  }

  // Runs menu passes until the typed keys are used up; every pass must leave the program running.
  void RunMenu() {
    while (device.keys_left() > 0) ASSERT_TRUE(MenuPass(program, MENU_ENTRIES)) << Dump();
  }

  // The network the tests start from: SampleNetwork with a shut-down list and stale counters.
  void UseSampleNetwork() {
    store = SampleNetwork();
    store.ShutDownList[9] = 9;
    store.ShutDownList[12] = 12;
    store.TopNode = 12;
    store.NodeCount = 2;
  }

  fs::path directory_;
  fs::path previous_directory_;
};

TEST_F(NetworkFileCommandsTest, SaveAsksThenWritesTheFileNamedAsTyped) {
  EXPECT_THROW(Run(SaveNetwork), ScriptExhausted);
  EXPECT_EQ(RowTrimmed(12), "Save current configuration to disk,");
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
  EXPECT_EQ(console.cell(12, 1).foreground, 7);

  UseSampleNetwork();
  const NetworkStore before = store;
  Type("x5y");  // other keys are ignored
  TypeLine("NET.DAT");
  Type(" ");
  Run(SaveNetwork);

  EXPECT_EQ(RowTrimmed(12), "Enter up to an eight character file save name:") << Dump();
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(13), "NET.DAT");
  EXPECT_EQ(console.cell(13, 1).foreground, 7);
  EXPECT_EQ(RowTrimmed(14), "SAVING...");
  EXPECT_EQ(console.cell(14, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(15), "");
  EXPECT_EQ(RowTrimmed(16), "");
  EXPECT_EQ(RowTrimmed(17), "Information now saved in file NET.DAT.");
  EXPECT_EQ(RowTrimmed(19), "Press any key to continue...");
  EXPECT_EQ(console.colour(), colours::Ordinary);

  EXPECT_EQ(FileBytes("NET.DAT"), NetworkFileBytes(TablesOf(before)));
  EXPECT_EQ(Tree(".").size(), 1u) << "only NET.DAT, no temporary file, no extension added";
  EXPECT_EQ(store.NodeTable, before.NodeTable);
  EXPECT_EQ(store.LinkTable, before.LinkTable);
  EXPECT_EQ(store.ShutDownList, before.ShutDownList);
}

TEST_F(NetworkFileCommandsTest, SavedNetworkLoadsBackUnchanged) {
  UseSampleNetwork();
  const NetworkTables saved = TablesOf(store);
  Type("Y");
  TypeLine("NET1");
  Type(" ");
  Run(SaveNetwork);
  PutFile("OLDNET", NetworkFileBytes(TablesOf(SmallNetwork())));

  // A later session: another network in memory, shut-down entries and counters of its own.
  store = SmallNetwork();
  store.ShutDownList[2] = 2;
  store.TopNode = 4;
  store.NodeCount = 3;
  Type("y");
  TypeLine("NET1");
  Type(" ");
  Run(LoadNetwork);

  EXPECT_EQ(RowTrimmed(12), "Enter up to an eight character input file name:") << Dump();
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(13), "NET1");
  EXPECT_EQ(RowTrimmed(14), "LOADING...");
  EXPECT_EQ(console.cell(14, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(17), "Information now loaded from file NET1.");
  EXPECT_EQ(RowTrimmed(19), "Press any key to continue...");

  EXPECT_EQ(TablesOf(store), saved);
  EXPECT_EQ(store.ShutDownList[2], 2);
  EXPECT_EQ(store.ShutDownList[9], 0);
  EXPECT_EQ(store.TopNode, 4);
  EXPECT_EQ(store.NodeCount, 3);
}

TEST_F(NetworkFileCommandsTest, LoadStartsFromAnEmptyNetwork) {
  PutFile("NET1", NetworkFileBytes(TablesOf(SmallNetwork())));
  Type("Y");
  TypeLine("NET1");
  Type(" ");
  Run(LoadNetwork);
  EXPECT_EQ(TablesOf(store), TablesOf(SmallNetwork())) << Dump();
}

TEST_F(NetworkFileCommandsTest, NameOfNineCharactersIsAskedAgainWithoutAMessage) {
  UseSampleNetwork();
  Type("Y");
  TypeLine("ABCDEFGHI");
  EXPECT_THROW(Run(SaveNetwork), ScriptExhausted);
  EXPECT_EQ(RowTrimmed(12), "Enter up to an eight character file save name:");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(RowTrimmed(row) == "", row != 12) << Dump();

  Type("Y");
  TypeLine("ABCDEFGHI");
  TypeLine("ABCDEFGH");
  Type(" ");
  Run(SaveNetwork);
  EXPECT_EQ(RowTrimmed(17), "Information now saved in file ABCDEFGH.") << Dump();
  EXPECT_TRUE(fs::exists("ABCDEFGH"));
  EXPECT_FALSE(fs::exists("ABCDEFGHI"));
}

TEST_F(NetworkFileCommandsTest, NameReachesTheFileSystemAsTheUserTypedIt) {
  UseSampleNetwork();
  Type("Y");
  TypeLine("caf\x82");  // the key «é» reads as its code page 437 byte
  Type(" ");
  Run(SaveNetwork);
  EXPECT_TRUE(fs::exists(fs::path(u8"caf\u00e9"))) << Dump();
}

TEST_F(NetworkFileCommandsTest, NoAtTheQuestionTouchesNothing) {
  struct Case {
    Command command;
    const char* first_line;
  };
  for (const Case& c : {Case{SaveNetwork, "Save current configuration to disk,"},
                        Case{LoadNetwork, "Load a 'previously saved' file,"}}) {
    SCOPED_TRACE(c.first_line);
    UseSampleNetwork();
    PutFile("NET1", "old");
    const NetworkStore before = store;
    const auto tree = Tree(".");
    Type("n");
    Run(c.command);
    EXPECT_EQ(RowTrimmed(12), c.first_line);
    EXPECT_EQ(RowTrimmed(14), "");
    EXPECT_EQ(store, before);
    EXPECT_EQ(Tree("."), tree);
  }
}

TEST_F(NetworkFileCommandsTest, SaveWithoutNodesOpensNoFile) {
  store.LinkTable[3][0] = END_MARK;  // tables hold something, but no node is in use
  Type("Y ");
  Run(SaveNetwork);
  EXPECT_EQ(RowTrimmed(1), "No nodes in system...") << Dump();
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
  EXPECT_TRUE(Tree(".").empty());
}

struct FailureCase {
  const char* name;
  const char* choice;                // "10" load, "11" save
  std::function<void()> prepare;     // lays out the current directory
  const char* typed;                 // the file name typed
  int message_row;                   // 14 when the name cannot be opened, 15 after LOADING/SAVING
  bool full_disk = false;
};

// Every failure leaves the network and the files as they were, shows the trap's message below
// the dialogue, pauses, and the menu comes back.
TEST_F(NetworkFileCommandsTest, FailuresChangeNothingAndReturnToTheMenu) {
  // The files hold another network than the store, so that a partial load would show.
  const std::string other = NetworkFileBytes(TablesOf(SmallNetwork()));
  const auto put = [](const char* name, const std::string& bytes) { return [=] { PutFile(name, bytes); }; };
  const std::vector<FailureCase> cases = {
      {"load: missing file", "10", [] {}, "NOFILE", 14},
      {"load: empty name", "10", [] {}, "", 14},
      {"load: a directory", "10", [] { fs::create_directory("DIR"); }, "DIR", 15},
      {"load: empty file", "10", put("EMPTY", ""), "EMPTY", 15},
      {"load: ends in the descriptions", "10", put("CUT", UpToLine(other, 20)), "CUT", 15},
      {"load: ends in the records", "10", put("CUT", UpToLine(other, 300)), "CUT", 15},
      {"load: ends before the last line", "10", put("CUT", UpToLine(other, 569)), "CUT", 15},
      {"load: number out of range", "10", put("RANGE", WithLine(other, 51, "40000,0,2,0,0,.5,4,0,0,-.25")), "RANGE",
       15},
      {"load: target 51", "10", put("TARGET", WithLine(other, 51, "1,0,51,0,0,.5,4,0,0,-.25")), "TARGET", 15},
      {"load: node table entry 7 at node 3", "10", put("NODE7", WithLine(other, 561, "1,2,7,4,0")), "NODE7", 15},
      {"save: a directory", "11", [] { fs::create_directory("DIR"); }, "DIR", 14},
      {"save: empty name", "11", [] {}, "", 14},
      {"save: missing folder", "11", [] {}, "NO/NET1", 14},
      {"save: read-only folder",
       "11",
       [] {
         fs::create_directory("RO");
         PutFile("RO/NET1", "old network");
         fs::permissions("RO", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "RO/NET1", 14},
      {"save: write-protected file",
       "11",
       [] {
         PutFile("OLD", "old network");
         fs::permissions("OLD", fs::perms::owner_read);
       },
       "OLD", 14},
      {"save: full disk", "11", put("NET1", "old network"), "NET1", 15, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDirectory();
    MakeDirectory();
    c.prepare();
    UseSampleNetwork();
    const NetworkStore before = store;
    const auto tree = Tree(".");

    Type(c.choice);
    Type("Y");
    TypeLine(c.typed);
    Type(" ");
    {
      WithoutPermissionOverride unprivileged;
      std::optional<SmallFileLimit> limit;
      if (c.full_disk) limit.emplace();
      ASSERT_TRUE(MenuPass(program, MENU_ENTRIES));
    }

    const bool loading = std::string(c.choice) == "10";
    EXPECT_EQ(RowTrimmed(13), c.typed) << Dump();
    if (c.message_row == 15) {
      EXPECT_EQ(RowTrimmed(14), loading ? "LOADING..." : "SAVING...") << Dump();
    }
    EXPECT_EQ(RowTrimmed(c.message_row),
              loading ? "Retry-problem with loading..." : "Retry-problem with saving...") << Dump();
    EXPECT_EQ(RowTrimmed(c.message_row + 2), "Press any key to continue...") << Dump();
    NetworkStore expected = before;
    if (!loading) expected.RecountNodes();  // the save counts the nodes; it changes no table
    EXPECT_EQ(store, expected);
    EXPECT_EQ(Tree("."), tree);

    Type("00");
    ASSERT_TRUE(MenuPass(program, MENU_ENTRIES));
    EXPECT_EQ(traps.InForce(), Trap::General);
    EXPECT_NE(Row(1).find("KORVALE"), std::string::npos) << Dump();
    EXPECT_EQ(RowTrimmed(23), std::string(20, ' ') + "Enter desired TWO digit number...");
  }
}

TEST_F(NetworkFileCommandsTest, AfterAFailureTheNextSaveAndLoadWork) {
  UseSampleNetwork();
  const NetworkTables saved = TablesOf(store);
  fs::create_directory("DIR");
  Type("11Y");
  TypeLine("DIR");
  Type(" 11Y");
  TypeLine("NET1");
  Type(" ");
  RunMenu();
  EXPECT_EQ(RowTrimmed(17), "Information now saved in file NET1.") << Dump();

  store = SmallNetwork();
  Type("10Y");
  TypeLine("NOFILE");
  Type(" 10Y");
  TypeLine("NET1");
  Type(" ");
  RunMenu();
  EXPECT_EQ(RowTrimmed(17), "Information now loaded from file NET1.") << Dump();
  EXPECT_EQ(TablesOf(store), saved);
}

TEST_F(NetworkFileCommandsTest, ReplacingKeepsLinksAndPermissions) {
  fs::create_directory("real");
  PutFile("real/NET1", "old network");
  fs::permissions("real/NET1", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/NET1", "LINK");
  const NetworkTables tables = TablesOf(SmallNetwork());

  WriteNetworkFile("LINK", tables);

  EXPECT_TRUE(fs::is_symlink("LINK"));
  EXPECT_EQ(FileBytes("real/NET1"), NetworkFileBytes(tables));
  EXPECT_EQ(fs::status("real/NET1").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::directory_iterator("real")->path().filename(), "NET1");  // no temporary file left
  EXPECT_EQ(ReadNetworkFile("LINK"), tables);
}

TEST_F(NetworkFileCommandsTest, PipeIsWrittenDirectly) {
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  const int reader = ::open("PIPE", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const NetworkTables tables = TablesOf(SmallNetwork());

  WriteNetworkFile("PIPE", tables);

  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(reader);
  EXPECT_EQ(bytes, NetworkFileBytes(tables));
  EXPECT_TRUE(fs::is_fifo("PIPE"));
}

TEST_F(NetworkFileCommandsTest, ReadingReportsTheFileAndTheFaultyLine) {
  PutFile("BAD", WithLine(NetworkFileBytes(TablesOf(SmallNetwork())), 561, "1,2,7,4,0"));
  try {
    ReadNetworkFile("BAD");
    ADD_FAILURE() << "accepted";
  } catch (const NetworkFileFault& fault) {
    EXPECT_EQ(fault.line(), 561);
  }
  try {
    ReadNetworkFile("NOFILE");
    ADD_FAILURE() << "opened";
  } catch (const FileError& error) {
    EXPECT_EQ(std::string(error.what()), "NOFILE: No such file or directory");
  }
}

}  // namespace
}  // namespace korvale
