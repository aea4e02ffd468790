// Saving and loading in the real program where the world is unkind: a file-size limit, and the
// terminal itself named as a network file.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "support/menu_keys.h"
#include "support/scratch_dir.h"

namespace korvale::e2e {
namespace {

namespace fs = std::filesystem;

// The program's working directory for one test, removed afterwards.
class WorkDirectory {
 public:
  const fs::path& path() const { return dir_.path(); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(path())) names.insert(entry.path().filename());
    return names;
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  testing::ScratchDir dir_{"korvale-e2e-files"};
};

// Menu command 11 up to its closing pause; the rows below the typed name are the caller's to read.
::testing::AssertionResult StartSave(TerminalSession& session, const std::string& name, int pause_row) {
  session.Send("11");
  if (auto asked = session.WaitForText(12, 1, "Save current configuration to disk,"); !asked) return asked;
  session.Send("y");
  if (auto prompt = session.WaitForText(12, 1, "Enter up to an eight character file save name:"); !prompt)
    return prompt;
  session.Send(name + "\r");
  return session.WaitForText(pause_row, 1, "Press any key to continue...");
}

TEST(NetworkFileInTerminal, ASaveBeyondAFileSizeLimitFailsAndChangesNothing) {
  const WorkDirectory work;
  WriteNetworkFile((work.path() / "FULL").string(), testing::FullNetwork());
  WriteNetworkFile((work.path() / "NET1").string(), testing::SmallNetwork());
  const std::string old_bytes = work.Bytes("NET1");
  ASSERT_GT(work.Bytes("FULL").size(), 16384u);

  SessionOptions options;
  options.working_directory = work.path().string();
  options.file_size_limit = 16384;
  TerminalSession session(options);
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("FULL"));

  for (const std::string name : {"NET1", "NEW"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(StartSave(session, name, 17));
    EXPECT_EQ(session.Text(14, 1, 9), "SAVING...") << session.Dump();
    EXPECT_EQ(session.Text(15, 1, 28), "Retry-problem with saving...") << session.Dump();
    session.Send("k");
    ASSERT_TRUE(session.WaitForMenu());
    EXPECT_EQ(work.Names(), (std::set<std::string>{"FULL", "NET1"})) << "nothing left behind, nothing created";
    EXPECT_EQ(work.Bytes("NET1"), old_bytes);
  }
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(NetworkFileInTerminal, TheTerminalIsRefusedAtOnceForLoadAndSave) {
  const WorkDirectory work;
  WriteNetworkFile((work.path() / "NET1").string(), testing::SmallNetwork());
  SessionOptions options;
  options.working_directory = work.path().string();
  TerminalSession session(options);
  ASSERT_TRUE(session.StartAtMenu());

  session.Send("10y");
  ASSERT_TRUE(session.WaitForText(12, 1, "Enter up to an eight character input file name:"));
  session.Send("/dev/tty\r");
  ASSERT_TRUE(session.WaitForText(16, 1, "Press any key to continue..."));
  EXPECT_EQ(session.Text(14, 1, 29), "Retry-problem with loading...") << session.Dump();
  // The keys after it are the program's, not swallowed by a read of the terminal.
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());

  ASSERT_TRUE(session.LoadNetworkFile("NET1"));
  const std::size_t before = session.bytes_received();
  ASSERT_TRUE(StartSave(session, "/dev/tty", 16));
  EXPECT_EQ(session.Text(14, 1, 28), "Retry-problem with saving...") << session.Dump();
  // Nothing of a network file reached the terminal: a file's descriptions would show.
  EXPECT_EQ(session.Dump().find("Start"), std::string::npos) << session.Dump();
  EXPECT_LT(session.bytes_received() - before, 4000u);
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

}  // namespace
}  // namespace korvale::e2e
