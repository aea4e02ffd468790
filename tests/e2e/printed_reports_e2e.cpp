// The printed reports in the real program, with a stand-in `lp` first on the PATH of that program.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"

namespace korvale::e2e {
namespace {

namespace fs = std::filesystem;

const int RED = PaletteIndexOf(4), LIGHT_RED = PaletteIndexOf(12);

// A temp dir holding an `lp` that notes each start and then fails, as a printer off line does.
class FailingLp {
 public:
  FailingLp() {
    std::string pattern = (fs::temp_directory_path() / "korvale-e2e-lp-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temp dir");
    dir_ = pattern;
    std::ofstream(dir_ / "lp") << "#!/bin/sh\necho started >> '" << StartsFile().string()
                               << "'\ncat > /dev/null\nexit 1\n";
    fs::permissions(dir_ / "lp", fs::perms::owner_all);
  }
  ~FailingLp() { fs::remove_all(dir_); }
  FailingLp(const FailingLp&) = delete;
  FailingLp& operator=(const FailingLp&) = delete;

  SessionOptions Options() const {
    SessionOptions options;
    const char* path = std::getenv("PATH");
    options.environment.emplace_back("PATH", dir_.string() + (path != nullptr ? ":" + std::string(path) : ""));
    return options;
  }
  bool Started() const { return fs::exists(StartsFile()); }

 private:
  fs::path StartsFile() const { return dir_ / "starts"; }
  fs::path dir_;
};

::testing::AssertionResult ShowsIn(const TerminalSession& session, int row, std::string_view text, int fg) {
  if (session.Text(row, 1, static_cast<int>(text.size())) != text || session.Cell(row, 1).foreground != fg)
    return ::testing::AssertionFailure() << "row " << row << " does not show \"" << text << "\"\n" << session.Dump();
  return ::testing::AssertionSuccess();
}

TEST(PrintedReportsInTerminal, WithNoNodesNeitherReportTouchesThePrinter) {
  const FailingLp lp;
  TerminalSession session(lp.Options());
  ASSERT_TRUE(session.StartAtMenu());

  // 08: the message below the menu, which scrolls up under it.
  session.Send("08");
  ASSERT_TRUE(session.WaitForText(21, 1, "No nodes in system..."));
  ASSERT_TRUE(session.WaitForText(23, 1, "Press any key to continue..."));
  EXPECT_TRUE(ShowsIn(session, 23, "Press any key to continue...", RED));
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());

  // 12: the paper question first, then the message.
  session.Send("12");
  ASSERT_TRUE(session.WaitForText(13, 1, "is that what you want (Y/N)?"));
  EXPECT_EQ(session.Text(12, 1, 25), "PRINT node sketch sheets,");
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(18, 1, "Press any key to continue..."));
  EXPECT_TRUE(ShowsIn(session, 16, "Position paper to 'top of form'.", LIGHT_RED));
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText(19, 1, "No nodes in system..."));
  ASSERT_TRUE(session.WaitForText(21, 1, "Press any key to continue..."));
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());

  EXPECT_FALSE(lp.Started());
  session.Send("17y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

}  // namespace
}  // namespace korvale::e2e
