#include "commands/files/network_file_commands.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "storage/disk_file.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "support/network_builder.h"
#include "support/program_fixture.h"

// fsync as the tests have it: the system's, except while a FailingFsync makes one fail. Defined in
// the test program, it takes the place of the C library's for the program's code linked into it.
namespace {
std::atomic<int> g_file_syncs_to_failure{0};  // the regular-file syncs until the failing one; 0: none fails
}  // namespace

extern "C" int fsync(int fd) {
  static const auto system_fsync = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  struct stat status {};
  if (g_file_syncs_to_failure.load() > 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      g_file_syncs_to_failure.fetch_sub(1) == 1) {
    errno = EIO;  // the disk could not take the data: what was written may be lost
    return -1;
  }
  return system_fsync(fd);
}

namespace korvale {
namespace {

namespace fs = std::filesystem;

// While it lives, the nth fsync of a regular file from now on fails with EIO, once; a folder's
// fsync is not counted.
class FailingFsync {
 public:
  explicit FailingFsync(int nth) { g_file_syncs_to_failure = nth; }
  ~FailingFsync() { g_file_syncs_to_failure = 0; }
  FailingFsync(const FailingFsync&) = delete;
  FailingFsync& operator=(const FailingFsync&) = delete;
};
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

// Short contents as they are, long ones by their size and hash, for readable failure messages.
std::string Digest(const std::string& bytes) {
  if (bytes.size() <= 40) return bytes;
  return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

// Every entry under a directory: its kind, permissions and contents.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::file_status status = entry.symlink_status();
    std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<int>(status.permissions()));
    if (status.type() == fs::file_type::regular) description += " " + Digest(FileBytes(entry.path()));
    tree[entry.path().lexically_relative(root).string()] = description;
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

  // The network the tests start from: SampleNetwork with a shut-down list, which also holds node
  // 12, shut down and then deleted.
  void UseSampleNetwork() {
    network = SampleNetwork();
    network.ShutDown(9);
    network.PutInUse(12);
    network.ShutDown(12);
    network.DeleteNodeTypedAs(12);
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
  const Network before = network;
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

  EXPECT_EQ(FileBytes("NET.DAT"), NetworkFileBytes(before));
  EXPECT_EQ(Tree(".").size(), 1u) << "only NET.DAT, no temporary file, no extension added";
  EXPECT_EQ(network, before);
}

TEST_F(NetworkFileCommandsTest, SavedNetworkLoadsBackUnchanged) {
  UseSampleNetwork();
  const NetworkTables saved = network.Tables();
  Type("Y");
  TypeLine("NET1");
  Type(" ");
  Run(SaveNetwork);
  PutFile("OLDNET", NetworkFileBytes(SmallNetwork()));

  // A later session: another network in memory, with shut-down entries of its own.
  network = SmallNetwork();
  network.ShutDown(2);
  ASSERT_EQ(network.TopNode(), 4);
  ASSERT_EQ(network.NodeCount(), 3);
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

  EXPECT_EQ(network.Tables(), saved);
  EXPECT_TRUE(network.IsShutDown(2));
  EXPECT_FALSE(network.IsShutDown(9));
  // The counters follow the loaded nodes at once: 1, 3, 4, 7, 9 and 50.
  EXPECT_EQ(network.TopNode(), 50);
  EXPECT_EQ(network.NodeCount(), 6);
}

TEST_F(NetworkFileCommandsTest, LoadStartsFromAnEmptyNetwork) {
  PutFile("NET1", NetworkFileBytes(SmallNetwork()));
  Type("Y");
  TypeLine("NET1");
  Type(" ");
  Run(LoadNetwork);
  EXPECT_EQ(network, SmallNetwork()) << Dump();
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
    const Network before = network;
    const auto tree = Tree(".");
    Type("n");
    Run(c.command);
    EXPECT_EQ(RowTrimmed(12), c.first_line);
    EXPECT_EQ(RowTrimmed(14), "");
    EXPECT_EQ(network, before);
    EXPECT_EQ(Tree("."), tree);
  }
}

TEST_F(NetworkFileCommandsTest, SaveWithoutNodesOpensNoFile) {
  testing::SetLinkStatus(network, 3, END_MARK);  // the cells hold something, but no node is in use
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
  int failing_fsync = 0;             // the fsync of a file that fails, the first being 1; 0: none
};

// Every failure leaves the network and the files as they were, shows the trap's message below
// the dialogue, pauses, and the menu comes back.
TEST_F(NetworkFileCommandsTest, FailuresChangeNothingAndReturnToTheMenu) {
  // The files hold another network than the one in memory, so that a partial load would show.
  const std::string other = NetworkFileBytes(SmallNetwork());
  const auto put = [](const char* name, const std::string& bytes) { return [=] { PutFile(name, bytes); }; };
  const std::vector<FailureCase> cases = {
      {"load: missing file", "10", [] {}, "NOFILE", 14},
      {"load: empty name", "10", [] {}, "", 14},
      {"load: a directory", "10", [] { fs::create_directory("DIR"); }, "DIR", 14},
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
      {"save: a new file in a read-only folder",
       "11",
       [] {
         fs::create_directory("RO");
         PutFile("RO/NET1", "old network");
         fs::permissions("RO", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "RO/NEW", 14},
      {"save: write-protected file",
       "11",
       [] {
         PutFile("OLD", "old network");
         fs::permissions("OLD", fs::perms::owner_read);
       },
       "OLD", 14},
      {"save: full disk", "11", put("NET1", "old network"), "NET1", 15, true},
      // Written in place: the old contents are copied first, then written back from the copy.
      {"save: full disk, a hard-linked file",
       "11",
       [] {
         PutFile("NET1", "old network");
         fs::create_hard_link("NET1", "LINK2");
       },
       "NET1", 15, true},
      {"save: full disk before the copy of a hard-linked file is whole",
       "11",
       [] {
         PutFile("NET1", std::string(6000, 'x'));
         fs::create_hard_link("NET1", "LINK2");
       },
       "NET1", 15, true},
      // The disk fails to take what was written: the old contents stand, whole.
      {"save: fsync fails, a new file", "11", [] {}, "NEW", 15, false, 1},
      {"save: fsync fails, a file replaced", "11", put("NET1", "old network"), "NET1", 15, false, 1},
      {"save: fsync of the copy of a hard-linked file fails",
       "11",
       [] {
         PutFile("NET1", "old network");
         fs::create_hard_link("NET1", "LINK2");
       },
       "NET1", 15, false, 1},
      {"save: fsync of a hard-linked file rewritten fails",
       "11",
       [] {
         PutFile("NET1", "old network");
         fs::create_hard_link("NET1", "LINK2");
       },
       "NET1", 15, false, 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveDirectory();
    MakeDirectory();
    c.prepare();
    UseSampleNetwork();
    const Network before = network;
    const auto tree = Tree(".");

    Type(c.choice);
    Type("Y");
    TypeLine(c.typed);
    Type(" ");
    {
      WithoutPermissionOverride unprivileged;
      std::optional<SmallFileLimit> limit;
      if (c.full_disk) limit.emplace();
      std::optional<FailingFsync> failing;
      if (c.failing_fsync != 0) failing.emplace(c.failing_fsync);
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
    EXPECT_EQ(network, before);
    EXPECT_EQ(Tree("."), tree);

    Type("00");
    ASSERT_TRUE(MenuPass(program, MENU_ENTRIES));
    EXPECT_EQ(traps.InForce(), Trap::GeneralTrap);
    EXPECT_NE(Row(1).find("KORVALE"), std::string::npos) << Dump();
    EXPECT_EQ(RowTrimmed(23), std::string(20, ' ') + "Enter desired TWO digit number...");
  }
}

TEST_F(NetworkFileCommandsTest, AfterAFailureTheNextSaveAndLoadWork) {
  UseSampleNetwork();
  const NetworkTables saved = network.Tables();
  fs::create_directory("DIR");
  Type("11Y");
  TypeLine("DIR");
  Type(" 11Y");
  TypeLine("NET1");
  Type(" ");
  RunMenu();
  EXPECT_EQ(RowTrimmed(17), "Information now saved in file NET1.") << Dump();

  network = SmallNetwork();
  Type("10Y");
  TypeLine("NOFILE");
  Type(" 10Y");
  TypeLine("NET1");
  Type(" ");
  RunMenu();
  EXPECT_EQ(RowTrimmed(17), "Information now loaded from file NET1.") << Dump();
  EXPECT_EQ(network.Tables(), saved);
}

// Two user and group ids that no account has: the test's own user and another one. None where
// the test cannot act as another user (it does not run as root).
struct SpareUsers {
  uid_t user;
  uid_t other;
};

std::optional<SpareUsers> FindSpareUsers() {
  if (::geteuid() != 0) return std::nullopt;
  std::vector<uid_t> unused;
  for (uid_t id = 61000; id < 62000 && unused.size() < 2; ++id)
    if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr) unused.push_back(id);
  if (unused.size() < 2) return std::nullopt;
  return SpareUsers{unused[0], unused[1]};
}

// While it lives, the process acts as user id (its effective ids, group id the same, and no
// supplementary groups); root again afterwards.
class ActingAs {
 public:
  explicit ActingAs(uid_t id) : group_(::getegid()), groups_(static_cast<std::size_t>(::getgroups(0, nullptr))) {
    ::getgroups(static_cast<int>(groups_.size()), groups_.data());
    active_ = ::setgroups(0, nullptr) == 0 && ::setegid(id) == 0 && ::seteuid(id) == 0;
  }
  ~ActingAs() {
    ::seteuid(0);
    ::setegid(group_);
    ::setgroups(groups_.size(), groups_.data());
  }
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
  bool active() const { return active_; }

 private:
  gid_t group_;
  std::vector<gid_t> groups_;
  bool active_ = false;
};

struct HostileName {
  const char* name;
  const char* typed;
  bool needs_users;  // another user's file or link: only where the test can act as one
  // Lays out the current directory, as root; user is the test's user, other another one.
  std::function<void(uid_t user, uid_t other)> prepare;
  bool loads;                        // a load reads the network it leads to; else it is refused
  std::vector<const char*> written;  // what holds the network after a save; empty: refused
  std::function<void(uid_t user, uid_t other)> check_save = [](uid_t, uid_t) {};
};

void Own(const fs::path& path, uid_t user) {
  if (::geteuid() == 0) ::lchown(path.c_str(), user, user);
}

// The network the load reads, owned by user.
void PutNetwork(const fs::path& path, uid_t user) {
  PutFile(path, NetworkFileBytes(SmallNetwork()));
  Own(path, user);
}

// Names that lead somewhere else than a network file of the user's, each through load and save.
// A refusal comes at once, below the typed name, and changes nothing: neither the network in
// memory nor any file. What is loaded or saved keeps what makes the file the user's.
TEST_F(NetworkFileCommandsTest, HostileNamesForLoadAndSave) {
  int pty_master = -1;
  int pty_slave = -1;
  const auto terminal = [&](uid_t user, uid_t) {
    ASSERT_EQ(::openpty(&pty_master, &pty_slave, nullptr, nullptr, nullptr), 0);
    if (::geteuid() == 0) ::fchown(pty_slave, user, user);  // refused as a terminal, not for its permissions
    fs::create_symlink(::ttyname(pty_slave), "TTY");
    Own("TTY", user);
  };
  const auto shared_folder = [](uid_t link_owner) {
    return [=](uid_t user, uid_t) {
      PutNetwork("precious", user);
      fs::create_directory("sh");
      fs::permissions("sh", fs::perms::all | fs::perms::sticky_bit);  // owned by root, as /tmp
      fs::create_symlink("../precious", "sh/NET1");
      Own("sh/NET1", link_owner == 0 ? 0 : link_owner == 1 ? user : link_owner);
    };
  };
  // A folder of the user's own, victim, holding a network, and in the sticky folder sh a link ev to
  // it; another link, way, in the user's own folder leads to sh/ev.
  const auto shared_folder_link = [](uid_t link_owner) {
    return [=](uid_t user, uid_t) {
      fs::create_directory("victim");
      Own("victim", user);
      PutNetwork("victim/N6", user);
      fs::create_directory("sh");
      fs::permissions("sh", fs::perms::all | fs::perms::sticky_bit);
      fs::create_symlink("../victim", "sh/ev");
      Own("sh/ev", link_owner == 0 ? 0 : link_owner == 1 ? user : link_owner);
      fs::create_symlink("sh/ev", "way");
      Own("way", user);
    };
  };
  const auto owner_is = [](const char* path, bool other_owner) {
    return [=](uid_t user, uid_t other) {
      struct stat status {};
      ASSERT_EQ(::stat(path, &status), 0);
      EXPECT_EQ(status.st_uid, other_owner ? other : user) << path << " changed hands";
      EXPECT_EQ(status.st_mode & 07777, other_owner ? 0666u : 0640u);
    };
  };
  const std::vector<HostileName> cases = {
      {"a terminal, through a link", "TTY", false, terminal, false, {}},
      {"a link to /dev/zero", "ZERO", false,
       [](uid_t user, uid_t) {
         fs::create_symlink("/dev/zero", "ZERO");
         Own("ZERO", user);
       },
       false, {}},
      {"a FIFO", "FIFO", false,
       [](uid_t user, uid_t) {
         ASSERT_EQ(::mkfifo("FIFO", 0666), 0);
         Own("FIFO", user);
       },
       false, {}},
      {"a socket", "SOCK", false,
       [](uid_t user, uid_t) {
         const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "SOCK");
         ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(listening);
         Own("SOCK", user);
       },
       false, {}},
      {"a directory", "DIR", false,
       [](uid_t user, uid_t) {
         fs::create_directory("DIR");
         Own("DIR", user);
       },
       false, {}},
      {"a dangling link: a save creates its target", "DANGLING", false,
       [](uid_t user, uid_t) {
         fs::create_symlink("target", "DANGLING");
         Own("DANGLING", user);
       },
       false, {"target"}},
      {"another user's link in a sticky folder", "sh/NET1", true, shared_folder(2), false, {}},
      {"the user's own link in a sticky folder", "sh/NET1", true, shared_folder(1), true, {"precious"}},
      {"the folder owner's link in a sticky folder", "sh/NET1", true, shared_folder(0), true, {"precious"}},
      {"another user's link to a folder, in a sticky folder", "sh/ev/N6", true, shared_folder_link(2), false, {}},
      {"the same, reached through the user's own link", "way/N6", true, shared_folder_link(2), false, {}},
      {"the user's own link to a folder, in a sticky folder", "sh/ev/N6", true, shared_folder_link(1), true,
       {"victim/N6"}},
      {"the folder owner's link to a folder, through the user's own link", "way/N6", true, shared_folder_link(0),
       true, {"victim/N6"}},
      {"a file with a second hard link: written in place", "HARD", false,
       [](uid_t user, uid_t) {
         PutNetwork("HARD", user);
         fs::create_hard_link("HARD", "OTHER");
       },
       true, {"HARD", "OTHER"},
       [](uid_t, uid_t) {
         struct stat one {}, other {};
         ASSERT_EQ(::stat("HARD", &one), 0);
         ASSERT_EQ(::stat("OTHER", &other), 0);
         EXPECT_EQ(one.st_ino, other.st_ino);
         EXPECT_EQ(one.st_nlink, 2u);
       }},
      {"a file the user may write, owned by another user: written in place", "THEIRS", true,
       [](uid_t, uid_t other) {
         PutNetwork("THEIRS", other);
         fs::permissions("THEIRS", fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                        fs::perms::others_exec));
       },
       true, {"THEIRS"}, owner_is("THEIRS", true)},
      {"the user's own file, replaced, keeps its mode", "MINE", false,
       [](uid_t user, uid_t) {
         PutNetwork("MINE", user);
         fs::permissions("MINE", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
       },
       true, {"MINE"}, owner_is("MINE", false)},
      {"a writable file in a read-only folder: written in place", "ro/NET1", false,
       [](uid_t user, uid_t) {
         fs::create_directory("ro");
         PutNetwork("ro/NET1", user);
         Own("ro", user);
         fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
       },
       true, {"ro/NET1"}},
  };

  const std::optional<SpareUsers> users = FindSpareUsers();
  const std::optional<std::string> saved_tmpdir =
      std::getenv("TMPDIR") != nullptr ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
  std::vector<std::string> skipped;
  for (const HostileName& c : cases) {
    if (c.needs_users && !users) {
      skipped.emplace_back(c.name);
      continue;
    }
    for (const char* choice : {"10", "11"}) {
      const bool loading = std::string(choice) == "10";
      SCOPED_TRACE(std::string(c.name) + (loading ? ", load" : ", save"));
      RemoveDirectory();
      MakeDirectory();
      const uid_t user = users ? users->user : ::geteuid();
      const uid_t other = users ? users->other : ::geteuid();
      Own(".", user);
      // The temporary folder of the test's own, for a copy that cannot go beside its file.
      fs::create_directory("tmp");
      Own("tmp", user);
      c.prepare(user, other);
      UseSampleNetwork();
      const Network before = network;
      const auto tree = Tree(".");

      Type(choice);
      Type("Y");
      TypeLine(c.typed);
      Type(" ");
      ::setenv("TMPDIR", (directory_ / "tmp").c_str(), 1);
      {
        std::optional<ActingAs> acting;
        if (users) {
          acting.emplace(user);
          ASSERT_TRUE(acting->active());
        }
        ASSERT_TRUE(MenuPass(program, MENU_ENTRIES));
      }
      if (saved_tmpdir) {
        ::setenv("TMPDIR", saved_tmpdir->c_str(), 1);
      } else {
        ::unsetenv("TMPDIR");
      }

      const bool done = loading ? c.loads : !c.written.empty();
      EXPECT_EQ(RowTrimmed(13), c.typed) << Dump();
      if (done) {
        const std::string done_text = loading ? "Information now loaded from file " : "Information now saved in file ";
        EXPECT_EQ(RowTrimmed(17), done_text + c.typed + ".") << Dump();
      } else {
        EXPECT_EQ(RowTrimmed(14), loading ? "Retry-problem with loading..." : "Retry-problem with saving...")
            << Dump();
        EXPECT_EQ(RowTrimmed(16), "Press any key to continue...");
      }

      Network expected = before;
      if (loading && done) expected.LoadKeepingShutDownList(SmallNetwork());
      EXPECT_EQ(network, expected);

      auto expected_tree = tree;
      if (!loading)
        for (const char* path : c.written) {
          EXPECT_EQ(FileBytes(path), NetworkFileBytes(before));
          const fs::file_status status = fs::symlink_status(path);
          expected_tree[path] = std::to_string(static_cast<int>(status.type())) + " " +
                                std::to_string(static_cast<int>(status.permissions())) + " " +
                                Digest(FileBytes(path));
        }
      EXPECT_EQ(Tree("."), expected_tree) << "no other file changed, appeared or stayed behind";
      if (!loading && done) c.check_save(user, other);

      if (pty_master >= 0) {
        pollfd output{pty_master, POLLIN, 0};
        EXPECT_EQ(::poll(&output, 1, 0), 0) << "something reached the terminal";
        ::close(pty_master);
        ::close(pty_slave);
        pty_master = -1;
      }
    }
  }
  if (!skipped.empty()) {
    std::string names;
    for (const std::string& name : skipped) names += "\n  " + name;
    GTEST_SKIP() << "not run as root, so no other user can own a file or link:" << names;
  }
}

TEST_F(NetworkFileCommandsTest, ReplacingKeepsLinksAndPermissions) {
  fs::create_directory("real");
  PutFile("real/NET1", "old network");
  fs::permissions("real/NET1", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/NET1", "LINK");
  const Network small = SmallNetwork();

  WriteNetworkFile("LINK", small);

  EXPECT_TRUE(fs::is_symlink("LINK"));
  EXPECT_EQ(FileBytes("real/NET1"), NetworkFileBytes(small));
  EXPECT_EQ(fs::status("real/NET1").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::directory_iterator("real")->path().filename(), "NET1");  // no temporary file left
  EXPECT_EQ(ReadNetworkFile("LINK"), small);
}

TEST_F(NetworkFileCommandsTest, ASaveRemovesTheTemporaryNameLeftByAKilledOne) {
  // A save killed between linking its new contents under a temporary name and the rename leaves
  // that name; one still locked belongs to a save going on now.
  PutFile("NET1", "old network");
  PutFile(".NET1.save-Ab12Cd", "left by a killed save");
  PutFile(".NET1.save-Zz99Yy", "a save going on");
  PutFile(".NET1.backup", "the user's");
  PutFile(".NET1.save-Ab12Cd.old", "the user's");
  PutFile(".NET2.save-Ab12Cd", "another file's");
  const Descriptor going_on(::open(".NET1.save-Zz99Yy", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(going_on.get(), LOCK_EX), 0);

  WriteNetworkFile("NET1", SmallNetwork());

  std::set<std::string> names;
  for (const auto& [name, description] : Tree(".")) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"NET1", ".NET1.save-Zz99Yy", ".NET1.backup", ".NET1.save-Ab12Cd.old",
                                           ".NET2.save-Ab12Cd"}));
  EXPECT_EQ(FileBytes("NET1"), NetworkFileBytes(SmallNetwork()));
}

TEST_F(NetworkFileCommandsTest, ReadingGoesNoFurtherThanANetworkFileCanReach) {
  const std::string good = NetworkFileBytes(SmallNetwork());
  const std::string lines = UpToLine(good, NETWORK_FILE_LINES);
  const std::string first_line = UpToLine(good, 1).substr(0, DESCRIPTION_WIDTH);
  const auto longer_first_line = [&](std::size_t total) {
    return WithLine(lines, 1, first_line + std::string(total - lines.size(), '+'));
  };
  struct Case {
    const char* name;
    std::string bytes;
    int fault_line;  // 0: read as the small network
  };
  const std::string junk(2 * NETWORK_FILE_SIZE_LIMIT, 'j');
  // A number a line: 5,200 lines, the last one's line end one byte past the limit.
  const std::string one_a_line = testing::Reflowed(good, 1);
  const std::size_t over = NETWORK_FILE_SIZE_LIMIT + 1 - one_a_line.size();
  const Case cases[] = {
      {"anything after the node table", lines + junk, 0},
      {"anything after the end mark", good + junk, 0},
      {"anything after the last number of a hand layout", testing::Reflowed(good, 2) + junk, 0},
      {"a hand layout one byte longer", WithLine(one_a_line, 1, first_line + std::string(over, '+')), 5200},
      {"a file as long as the limit", longer_first_line(NETWORK_FILE_SIZE_LIMIT), 0},
      {"a file one byte longer", longer_first_line(NETWORK_FILE_SIZE_LIMIT + 1), NETWORK_FILE_LINES},
      {"a description line that goes on and on", first_line + junk, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile("NET1", c.bytes);
    try {
      EXPECT_EQ(ReadNetworkFile("NET1"), SmallNetwork());
      EXPECT_EQ(c.fault_line, 0) << "accepted";
    } catch (const NetworkFileFault& fault) {
      EXPECT_EQ(fault.line(), c.fault_line);
      EXPECT_EQ(fault.reason(), "the file goes on past 1048576 bytes, further than any network file");
    }
  }

  // A file without a line end, as long as a disk allows, is refused as quickly as a short one.
  const Descriptor endless(::open("ENDLESS", O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  ASSERT_EQ(::ftruncate(endless.get(), off_t{1} << 30), 0);
  try {
    ReadNetworkFile("ENDLESS");
    ADD_FAILURE() << "accepted";
  } catch (const NetworkFileFault& fault) {
    EXPECT_EQ(fault.line(), 1);
  }
}

TEST_F(NetworkFileCommandsTest, ReadingReportsTheFileAndTheFaultyLine) {
  PutFile("BAD", WithLine(NetworkFileBytes(SmallNetwork()), 561, "1,2,7,4,0"));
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
