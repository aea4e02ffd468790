// The printed reports in the real program, with a stand-in `lp` alone on the PATH of that program.
//
// The network comes in through menu command 10 from a file the test writes; the job each report
// should hand over is computed by the same report on a headless console with a capture, at the
// clock reading the real job's heading shows.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "commands/reports/configuration_report.h"
#include "commands/reports/sketch_sheets.h"
#include "console/headless_device.h"
#include "e2e/terminal_session.h"
#include "network/network.h"
#include "storage/network_file.h"
#include "support/menu_keys.h"
#include "support/network_builder.h"
#include "support/print_capture.h"
#include "support/scratch_dir.h"

namespace korvale::e2e {
namespace {

namespace fs = std::filesystem;

const int RED = PaletteIndexOf(4), LIGHT_RED = PaletteIndexOf(12);
constexpr char NOISE = '@';

// Keeps each run's arguments and standard input in jobs/<run number>/, and talks on its standard
// output and error as a spooler does, with a line of noise.
constexpr std::string_view RECORDING_LP = R"sh(n=1
while [ -e "$here/jobs/$n" ]; do n=$((n + 1)); done
mkdir -p "$here/jobs/$n"
printf '%s\n' "$@" > "$here/jobs/$n/arguments"
cat > "$here/jobs/$n/input"
echo "request id is stand-in-$n (1 file(s)) $noise"
echo "lp: stand-in spooler at work $noise" >&2
)sh";

// Notes each run in runs. The first run takes its whole job and refuses it, as a spooler without a
// destination does; every later run dies in the middle of its job.
constexpr std::string_view FAILING_LP = R"sh(echo run >> "$here/runs"
if [ "$(wc -l < "$here/runs")" -eq 1 ]; then cat > /dev/null; echo "lp: no default destination $noise" >&2; exit 1; fi
head -c 100 > /dev/null
echo "$noise"
kill -KILL $$
)sh";

// Notes its process id in pid, takes the whole job and then never ends: it waits to open a FIFO
// that no one writes to. Shell built-ins only.
constexpr std::string_view NEVER_ENDING_LP = R"sh(echo $$ > "$here/pid"
while read -r line; do :; done
read -r never < "$here/never"
)sh";

// Notes its process id in pid and starts a process of its own; both ignore SIGTERM, which the
// stand-in notes in terms each time it comes. Takes the whole job, notes that in taken, and then
// never ends, its process waiting to open a FIFO that no one writes to. Shell built-ins only.
constexpr std::string_view STUBBORN_LP = R"sh(echo $$ > "$here/pid"
trap 'echo term >> "$here/terms"' TERM
(trap '' TERM; read -r never < "$here/never") &
while read -r line; do :; done
echo taken > "$here/taken"
while :; do wait; done
)sh";

// A temp dir for one test: bin/lp is the stand-in, and bin the program's whole PATH, so that no
// other `lp` can be reached; work/ is the program's working directory. The stand-in's script finds
// its tools on the tests' own PATH, the temp dir in $here, and in $noise a line of NOISE, a character
// the program never draws: any of it on the screen came from the stand-in.
class StandInSpooler {
 public:
  explicit StandInSpooler(std::string_view script) {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(WorkDir());
    const char* path = std::getenv("PATH");
    std::ofstream(dir_ / "bin" / "lp") << "#!/bin/sh\nPATH='" << (path != nullptr ? path : "") << "'\nhere='"
                                        << dir_.path().string() << "'\nnoise='" << std::string(80, NOISE) << "'\n"
                                        << script;
    fs::permissions(dir_ / "bin" / "lp", fs::perms::owner_all);
  }
  StandInSpooler(const StandInSpooler&) = delete;
  StandInSpooler& operator=(const StandInSpooler&) = delete;

  SessionOptions Options() const {
    SessionOptions options;
    options.working_directory = WorkDir().string();
    options.environment.emplace_back("PATH", (dir_ / "bin").string());
    return options;
  }
  fs::path WorkDir() const { return dir_ / "work"; }
  fs::path Path(std::string_view relative) const { return dir_ / relative; }

 private:
  testing::ScratchDir dir_{"korvale-e2e-lp"};
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Nodes 1, 2, 3 and 5 in use, 4 a hole. 1 and 2 link both ways, 1's second target after a slot
// emptied by a deletion. 3 was shut down when saved (status END_MARK, its link to 5 kept); 5 lost
// its only link (status 0). Node 1's description holds a letter beyond ASCII.
Network SmallNetwork() {
  Network network;
  for (int n : {1, 2, 3, 5}) network.PutInUse(n);
  network.Describe(1, "Input \x81nit");
  network.Describe(2, "Hidden, two ways");
  network.Describe(3, "Shut down");
  network.Describe(5, "Output");
  testing::Link(network, 1, 2, 1.5f, 1);
  testing::Link(network, 1, 5, -2.25f, 3);
  testing::Link(network, 2, 1, 0.5f, 1);
  testing::Link(network, 3, 5, 3.0f, 1);
  network.ShutDown(3);
  testing::SetLinkStatus(network, 5, 0);
  return network;
}

// The job the command hands over for the saved network at the clock reading: the report run on a
// headless console with the network loaded as the program loads a file, answering Y and taking the
// paper pause, into a capture.
std::string ExpectedJob(const Network& saved, Command command, const ClockReading& reading) {
  HeadlessDevice device;
  device.set_clock(reading);
  Console console{device};
  TrapState traps;
  console.set_failure_handler(&traps);
  Network network;
  network.LoadKeepingShutDownList(saved);
  CaptureDestination capture;
  Program program{console, network, traps, capture};
  device.Type("y ");
  traps.Install(Trap::GeneralTrap);
  RunUnderTrap(program, command);
  if (capture.jobs().size() != 1 || !capture.jobs()[0].finished)
    throw std::logic_error("the headless report printed no whole job");
  return capture.jobs()[0].bytes;
}

// The clock reading of a heading line «<title>  mm-dd-yyyy  hh:mm:ss» that starts the job.
std::optional<ClockReading> HeadingReading(const std::string& job, const std::string& title) {
  const std::size_t end = job.find("\r\n");
  if (end == std::string::npos || !job.starts_with(title + "  ")) return std::nullopt;
  const std::string stamp = job.substr(title.size() + 2, end - title.size() - 2);
  ClockReading reading;
  char tail = 0;
  if (stamp.size() != 20 || std::sscanf(stamp.c_str(), "%2d-%2d-%4d  %2d:%2d:%2d%c", &reading.month, &reading.day,
                                        &reading.year, &reading.hour, &reading.minute, &reading.second, &tail) != 6)
    return std::nullopt;
  return reading;
}

// The local clock showed the reading at some second from first to last.
bool ShownBetween(const ClockReading& reading, std::time_t first, std::time_t last) {
  for (std::time_t t = first; t <= last; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    if (reading == ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min, local.tm_sec})
      return true;
  }
  return false;
}

::testing::AssertionResult ShowsIn(const TerminalSession& session, int row, std::string_view text, int fg) {
  if (session.Text(row, 1, static_cast<int>(text.size())) != text || session.Cell(row, 1).foreground != fg)
    return ::testing::AssertionFailure() << "row " << row << " does not show \"" << text << "\"\n" << session.Dump();
  return ::testing::AssertionSuccess();
}

// A report as the user asks for it: the choice, Y, and the row of the paper question's pause.
struct ReportChoice {
  const char* choice;
  Command command;
  std::string title;
  int pause_row;
};
const ReportChoice REPORTS[] = {
    {"08", PrintConfigurationReport, "NODE CONFIGURATIONS", 14},
    {"12", PrintSketchSheets, "NODE SKETCH WORKSHEETS", 18},
};

TEST(PrintedReportsInTerminal, WithNoNodesNeitherReportTouchesThePrinter) {
  const StandInSpooler lp(FAILING_LP);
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

  EXPECT_FALSE(fs::exists(lp.Path("runs")));
  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(PrintedReportsInTerminal, EachReportReachesTheSpoolerWholeAndNothingOfItShows) {
  const StandInSpooler lp(RECORDING_LP);
  const Network network = SmallNetwork();
  WriteNetworkFile((lp.WorkDir() / "NET1").string(), network);
  TerminalSession session(lp.Options());
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("NET1"));

  int run = 0;
  for (const ReportChoice& report : REPORTS) {
    SCOPED_TRACE(report.choice);
    session.Send(report.choice);
    session.Send("y");
    ASSERT_TRUE(session.WaitForText(report.pause_row, 1, "Press any key to continue..."));
    const std::time_t before = std::time(nullptr);
    session.Send(" ");
    ASSERT_TRUE(session.WaitForMenu());
    const std::time_t after = std::time(nullptr);

    // The spooler has ended by the time the menu returns.
    const fs::path job_dir = lp.Path("jobs/" + std::to_string(++run));
    EXPECT_EQ(ReadFile(job_dir / "arguments"), "-t\n" + report.title + "\n");
    const std::string job = ReadFile(job_dir / "input");
    const std::optional<ClockReading> heading = HeadingReading(job, report.title);
    ASSERT_TRUE(heading) << "the job does not start with its heading:\n" << job.substr(0, 100);
    EXPECT_TRUE(ShownBetween(*heading, before, after)) << "the heading is not the time of printing";
    EXPECT_EQ(job, ExpectedJob(network, report.command, *heading));
    // Independent of the headless run: CR LF line ends throughout, the text in UTF-8.
    EXPECT_TRUE(job.ends_with("\r\n"));
    for (std::size_t at = job.find('\n'); at != std::string::npos; at = job.find('\n', at + 1))
      ASSERT_TRUE(at > 0 && job[at - 1] == '\r') << "a line end without CR at byte " << at;
    EXPECT_NE(job.find("Input \xC3\xBCnit" + std::string(70, ' ') + "\r\n"), std::string::npos);

    EXPECT_EQ(session.Dump().find(NOISE), std::string::npos) << session.Dump();
  }
  EXPECT_FALSE(fs::exists(lp.Path("jobs/3")));

  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(PrintedReportsInTerminal, ASpoolerThatFailsShowsPrinterProblemThenTheMenu) {
  const StandInSpooler lp(FAILING_LP);
  WriteNetworkFile((lp.WorkDir() / "NET1").string(), SmallNetwork());
  TerminalSession session(lp.Options());
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("NET1"));

  // 08 meets a spooler that refuses its job, 12 one that dies in the middle of its job.
  for (const ReportChoice& report : REPORTS) {
    SCOPED_TRACE(report.choice);
    session.Send(report.choice);
    session.Send("y");
    ASSERT_TRUE(session.WaitForText(report.pause_row, 1, "Press any key to continue..."));
    session.Send(" ");
    // The trap's message at the print position, below the paper pause, then its own pause.
    ASSERT_TRUE(session.WaitForText(report.pause_row + 3, 1, "Press any key to continue..."));
    EXPECT_EQ(session.Text(report.pause_row + 1, 1, 18), "Printer problem...") << session.Dump();
    EXPECT_TRUE(ShowsIn(session, report.pause_row + 3, "Press any key to continue...", RED));
    EXPECT_EQ(session.Dump().find(NOISE), std::string::npos) << session.Dump();
    session.Send("k");
    ASSERT_TRUE(session.WaitForMenu());
  }
  EXPECT_EQ(ReadFile(lp.Path("runs")), "run\nrun\n");

  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

// The stand-in's process group has gone; if not, the test ends it, so as to leave nothing behind.
::testing::AssertionResult SpoolerGone(TerminalSession& session, const StandInSpooler& lp) {
  const pid_t group = std::atoi(ReadFile(lp.Path("pid")).c_str());
  if (group <= 0) return ::testing::AssertionFailure() << "the stand-in noted no process id";
  ::testing::AssertionResult gone = session.ProcessGroupGone(group);
  if (!gone) ::kill(-group, SIGKILL);
  return gone;
}

TEST(PrintedReportsInTerminal, ASpoolerThatNeverEndsIsAPrinterProblemAtTheDeadline) {
  const StandInSpooler lp(NEVER_ENDING_LP);
  ASSERT_EQ(::mkfifo(lp.Path("never").c_str(), 0600), 0);
  WriteNetworkFile((lp.WorkDir() / "NET1").string(), SmallNetwork());
  TerminalSession session(lp.Options());
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("NET1"));

  const ReportChoice& report = REPORTS[0];
  session.Send(report.choice);
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(report.pause_row, 1, "Press any key to continue..."));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor([&] { return fs::exists(lp.Path("pid")); }, "the spooler to start"));
  // Keys typed at the waiting program are dropped with the failure: none answers its pause, and
  // the quit command with its Y never comes.
  session.Send("x" + QuitChoice() + "y");
  ASSERT_TRUE(session.WaitForText(report.pause_row + 3, 1, "Press any key to continue..."));
  EXPECT_EQ(session.Text(report.pause_row + 1, 1, 18), "Printer problem...") << session.Dump();
  EXPECT_TRUE(SpoolerGone(session, lp));
  session.Send("k");
  ASSERT_TRUE(session.WaitForMenu());
  session.Pump(std::chrono::milliseconds{500});
  EXPECT_EQ(session.Text(23, 21, 33), "Enter desired TWO digit number...") << session.Dump();

  session.Send(QuitChoice() + "y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(PrintedReportsInTerminal, ATerminatingSignalWhilePrintingEndsTheProgramAndTheSpooler) {
  const StandInSpooler lp(NEVER_ENDING_LP);
  ASSERT_EQ(::mkfifo(lp.Path("never").c_str(), 0600), 0);
  WriteNetworkFile((lp.WorkDir() / "NET1").string(), SmallNetwork());
  TerminalSession session(lp.Options());
  ASSERT_TRUE(session.StartAtMenu());
  ASSERT_TRUE(session.LoadNetworkFile("NET1"));

  session.Send(REPORTS[0].choice);
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(REPORTS[0].pause_row, 1, "Press any key to continue..."));
  session.Send(" ");
  ASSERT_TRUE(session.WaitFor([&] { return fs::exists(lp.Path("pid")); }, "the spooler to start"));
  session.Signal(SIGTERM);
  // Well before the spooler's deadline of 15 seconds.
  EXPECT_EQ(session.WaitForExit(std::chrono::seconds{10}), KilledBy(SIGTERM));
  EXPECT_TRUE(session.ModesRestored());
  EXPECT_TRUE(SpoolerGone(session, lp));
  EXPECT_TRUE(session.ProcessGroupGone(session.pid()));
}

// A spooler that ignores SIGTERM holds the program in the grace period it gives the spooler after
// a terminating signal. An end of the program from its signal handler then, by a second signal,
// takes the spooler's whole group with it; so does closing the terminal, where the shell follows
// the terminal's SIGHUP with one of its own.
TEST(PrintedReportsInTerminal, AnEndInTheSpoolersGracePeriodEndsTheSpoolerToo) {
  struct Case {
    const char* name;
    bool hang_up;       // the first signal comes from the terminal closed
    int signal_number;  // the signal (the second of the two)
  };
  for (const Case& c : {Case{"two SIGTERMs", false, SIGTERM}, Case{"the terminal closed", true, SIGHUP}}) {
    SCOPED_TRACE(c.name);
    const StandInSpooler lp(STUBBORN_LP);
    ASSERT_EQ(::mkfifo(lp.Path("never").c_str(), 0600), 0);
    WriteNetworkFile((lp.WorkDir() / "NET1").string(), SmallNetwork());
    TerminalSession session(lp.Options());
    ASSERT_TRUE(session.StartAtMenu());
    ASSERT_TRUE(session.LoadNetworkFile("NET1"));

    session.Send(REPORTS[0].choice);
    session.Send("y");
    ASSERT_TRUE(session.WaitForText(REPORTS[0].pause_row, 1, "Press any key to continue..."));
    session.Send(" ");
    ASSERT_TRUE(session.WaitFor([&] { return fs::exists(lp.Path("taken")); }, "the spooler to take the job"));
    if (c.hang_up) {
      session.Hangup();
    } else {
      session.Signal(c.signal_number);
    }
    // The program has told the spooler to end and gives it time.
    ASSERT_TRUE(session.WaitFor([&] { return fs::exists(lp.Path("terms")); }, "the spooler to be told to end"));
    session.Signal(c.signal_number);
    EXPECT_EQ(session.WaitForExit(), KilledBy(c.signal_number));
    if (!c.hang_up) {
      EXPECT_TRUE(session.ModesRestored());
    }
    EXPECT_TRUE(SpoolerGone(session, lp));
    EXPECT_TRUE(session.ProcessGroupGone(session.pid()));
  }
}

}  // namespace
}  // namespace korvale::e2e
