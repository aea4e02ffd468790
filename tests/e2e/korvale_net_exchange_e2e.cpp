// korvale-net's exchange with other network tools, its path listings as data, and its manners on
// the command line, run as a program.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/tool_run.h"
#include "korvale_version.h"
#include "network/network.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "text/code_page_437.h"

namespace korvale::testing {
namespace {

// Reads what a terminal shows until it holds `wanted` or the program ends.
std::string ReadTerminal(int master, const std::string& wanted, std::chrono::seconds patience) {
  // Returns what was read in each case, with or without the wanted words: after the deadline or
  // when the terminal closes the text is simply shorter. The callers' checks then show what is
  // lacking.
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The search goes through all the text read so far, not just the latest piece, as the wanted
  // words may arrive split over two reads.
  while (seen.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got > 0) {
      // The master end is set not to block by RunToCtrlC, so EAGAIN means that nothing has been
      // written yet, and the loop waits 20 ms before it asks again. Without that setting a silent
      // program would hold the read past the deadline.
      seen.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EAGAIN) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      break;  // the program closed the terminal
    }
  }
  return seen;
}

// Reads a pipe to its end, keeping the number of lines and the last of them; stops reading while
// paused.
struct LineCounter {
  // The counts are plain fields written by the reading thread. The tests read them after
  // RunToCtrlC has joined that thread, which makes this sound; only paused is touched by both
  // threads while they run.
  std::uint64_t lines = 0;
  std::string last;
  bool whole = true;  // the last line ended
  std::atomic<bool> paused{false};

  void Read(int fd) {
    std::string line;
    char buffer[65536];
    // Ends at a read of 0 bytes, which comes once all copies of the pipe's writing end are closed.
    // A copy left open in the test would keep this loop waiting. The pause is looked at after a
    // read, so one buffer may still be taken out of the pipe after paused is set; then the pipe
    // fills up and the program waits in its write.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
      while (paused) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (got < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (ssize_t i = 0; i < got; ++i) {
        if (buffer[i] != '\n') {
          line += buffer[i];
          continue;
        }
        ++lines;
        // The line is moved into last, and then cleared, because a string moved from has no
        // promised content.
        last = std::move(line);
        line.clear();
      }
    }
    // Bytes left over after the last line end mean that the output broke off inside a line.
    whole = line.empty();
  }
};

// Adds what the exchange tests share: files written into the scratch folder, the list of names
// there to show that a refused command left nothing behind, and runs ended by SIGINT before a
// terminal.
class KorvaleNetExchangeTest : public ToolTest {
 protected:
  // Written in binary, so that CR LF, bare CR and bytes that are no UTF-8 reach the program as the
  // test spells them.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The names in the scratch folder.
  std::set<std::string> Names() const {
    // A set, so that two looks at the folder compare equal whatever order the directory gives its
    // entries in.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  // A run of korvale-net whose standard error is a terminal, ended at Ctrl-C: ctrl_c(pid) once its
  // progress line shows (without one, SIGINT at once); with a listing, its standard output is a
  // pipe the listing reads. What the terminal showed, to the count's line, goes to shown.
  void RunToCtrlC(const std::vector<std::string>& args, ToolRun& run, std::string& shown, LineCounter* listing = nullptr,
                  const std::function<void(pid_t)>& ctrl_c = {}) {
    // The results go out through run and shown because the ASSERT macros need a function that
    // returns nothing. They leave this function alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    int ends[2] = {-1, -1};
    std::thread reader;
    if (listing != nullptr) {
      // With O_CLOEXEC the program does not inherit these two descriptors as they are; its end of
      // the pipe is what output_fd gives it.
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      reader = std::thread([&] { listing->Read(ends[0]); });
    }
    RunOptions options;
    options.error_fd = terminal;
    if (listing != nullptr) options.output_fd = ends[1];
    // Called with the program's process id while it runs. The test's own copies of the terminal
    // and of the pipe's writing end are closed first: as long as they are open, neither the
    // terminal nor the pipe would report its end after the program has gone, and joining the
    // reader would wait for ever.
    options.while_running = [&](pid_t pid) {
      ::close(terminal);
      if (listing != nullptr) ::close(ends[1]);
      // The progress line ends with its rate, so these words mean that a whole line has been
      // shown. If it does not come in 60 seconds, the signal is sent all the same, so that the run
      // ends.
      shown = ReadTerminal(master, " a second", std::chrono::seconds(60));
      if (ctrl_c) {
        ctrl_c(pid);
      } else {
        ::kill(pid, SIGINT);
      }
    };
    run = KorvaleNet(args, options);
    // The program has ended here, so the reader finds the end of the pipe and finishes. The
    // reading end is closed only after that.
    if (listing != nullptr) {
      reader.join();
      ::close(ends[0]);
    }
    // The closing line is written after the signal, so a second read collects it. The terminal
    // turns the line feed into CR LF, which is why the words looked for end with both.
    shown += ReadTerminal(master, "paths\r\n", std::chrono::seconds(10));
    ::close(master);
  }
};

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  // A last line without a line end is counted too, while a final line end adds no empty line. A CR
  // before the line feed would stay in the line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every node 1 to n links to every other: paths from 1 to n without end in any test's time.
Network Complete(int n) {
  // The slot moves on only when a link is made, so a node's slots are filled without a gap at its
  // own number: with n = 14 each node uses slots 1 to 13.
  Network network;
  for (int from = 1; from <= n; ++from)
    for (int to = 1, slot = 1; to <= n; ++to)
      if (to != from) LinkInUse(network, from, slot++, to, 0.5f);
  return network;
}

// Export and import must undo each other down to the file's bytes. That is stricter than comparing
// the paths of two networks, as it also covers what the file keeps of nodes and links that no path
// uses.
TEST_F(KorvaleNetExchangeTest, ExportedNetworksImportToTheSameBytes) {
  Save(SampleNetwork(), "SAMPLE");
  for (const std::string& source : {std::string(KORVALE_DEMO_NETWORK), Path("SAMPLE")}) {
    const std::string original = ReadWhole(source);
    for (const std::string format : {"json", "graphml"}) {
      const ToolRun exported = KorvaleNet({"export", "--format", format, source});
      ASSERT_EQ(exported.status, 0) << exported.err;
      EXPECT_EQ(exported.err, "");
      const std::string file = Path("net." + format);
      Write("net." + format, exported.out);
      // The form from the name's ending, from --format, and from standard input.
      const ToolRun by_name = KorvaleNet({"import", file, Path("BACK")});
      EXPECT_EQ(by_name.status, 0) << by_name.err;
      // Joining both streams checks with one comparison that a successful import says nothing at
      // all.
      EXPECT_EQ(by_name.out + by_name.err, "");
      EXPECT_EQ(ReadWhole(Path("BACK")), original) << source << " " << format;
      RunOptions from_input;
      from_input.input = file;
      // A lone hyphen stands for standard input, which has no name with an ending, so the form is
      // given here. The option is shortened to --form, a beginning of --format.
      const ToolRun piped = KorvaleNet({"import", "--form=" + format, "-", Path("BACK2")}, from_input);
      EXPECT_EQ(piped.status, 0) << piped.err;
      EXPECT_EQ(ReadWhole(Path("BACK2")), original) << source << " " << format << " from standard input";
    }
  }
}

// The tables name nodes by words and the file by numbers: Eye becomes 1, Motor 2, Lamp 3 and Spare
// 4, in the order of the rows.
TEST_F(KorvaleNetExchangeTest, ASpreadsheetEdgeListBecomesANetworkFile) {
  Write("links.csv", "Source,Target,Weight\r\nEye,Motor,0.5\r\nEye,Lamp,-1\r\nMotor,Lamp,\r\n");
  Write("nodes.csv", "id,label\r\nEye,Left eye\r\nMotor,Left wheel\r\nLamp,Warning lamp\r\nSpare,\r\n");
  ToolRun run = KorvaleNet({"import", Path("links.csv"), Path("NET"), "--nodes", Path("nodes.csv")});
  ASSERT_EQ(run.status, 0) << run.err;
  run = KorvaleNet({"check", Path("NET")});
  // Spare is in no link but is counted, as the node list alone is enough to put a node in use.
  EXPECT_EQ(run.out, Path("NET") + ": a network of 4 nodes\n");
  run = KorvaleNet({"paths", Path("NET"), "1", "3"});
  // The link from Motor to Lamp has an empty weight and comes in with the value 0, so the path
  // over 1, 2 and 3 sums to .5 + 0 = .5.
  EXPECT_EQ(run.out, "1 3  links=1  sum=-1\n1 2 3  links=2  sum=.5\n2 paths\n");
  run = KorvaleNet({"export", "--format", "csv", Path("NET")});
  // The edge list comes back with node numbers instead of names, lines ending in CR LF, and 0.5
  // with its leading zero, which the listing above drops.
  EXPECT_EQ(run.out, "from,to,value\r\n1,2,0.5\r\n1,3,-1\r\n2,3,0\r\n");
}

// A refused import must neither create its output nor touch one that is there. The cases aim at
// OLD, which exists, and at NEW, which does not, and the same checks after each run cover both.
TEST_F(KorvaleNetExchangeTest, RefusedInputWritesNothing) {
  Save(SmallNetwork(), "OLD");
  const std::string old_bytes = ReadWhole(Path("OLD"));
  Write("bad.json", "{\"nodes\": [{\"number\": 1}], \"links\": [{\"from\": 1, \"to\": 1}]}");
  Write("bad.graphml", "<graphml><graph edgedefault=\"directed\"><node id=\"1\"/>\n<edge source=\"1\" target=\"9\"/></graph></graphml>");
  Write("bad.csv", "from,to\n1,2\n2,\"3\n");
  Write("good.csv", "from,to\n1,2\n");
  Write("bad-nodes.csv", "number,description\n1,5 €\n");
  ::truncate(Path("huge.json").c_str(), 0);
  std::ofstream(dir_ / "huge.json").close();
  // One byte above 16 MiB, or 16777217 bytes: the smallest size that has to be refused.
  ASSERT_EQ(::truncate(Path("huge.json").c_str(), (16 << 20) + 1), 0);  // sparse: no disk taken
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;  // the whole of standard error
  };
  // Status 2 stands for input or a command line that is refused, status 1 for an output that
  // cannot be written, as in the folder that does not exist. Only messages about the command line
  // point to the help; those about a file name the file and the place in it.
  const std::vector<Case> cases = {
      {{"import", Path("bad.json"), Path("OLD")}, 2, "korvale-net: " + Path("bad.json") + ": /links/0: a link of node 1 to itself\n"},
      {{"import", Path("bad.json"), Path("NEW")}, 2, "korvale-net: " + Path("bad.json") + ": /links/0: a link of node 1 to itself\n"},
      {{"import", Path("bad.graphml"), Path("NEW")}, 2,
       "korvale-net: " + Path("bad.graphml") + ": line 2, <edge source=\"1\" target=\"9\">: no node '9' in the graph\n"},
      {{"import", Path("bad.csv"), Path("OLD")}, 2, "korvale-net: " + Path("bad.csv") + ": line 3: a quoted field does not end\n"},
      {{"import", Path("good.csv"), Path("OLD"), "--nodes", Path("bad-nodes.csv")}, 2,
       "korvale-net: " + Path("bad-nodes.csv") + ": line 2: the description holds U+20AC, a character code page 437 lacks\n"},
      {{"import", Path("none.json"), Path("NEW")}, 2, "korvale-net: " + Path("none.json") + ": No such file or directory\n"},
      {{"import", Path("huge.json"), Path("NEW")}, 2,
       "korvale-net: " + Path("huge.json") + ": larger than 16 MiB, more than any network needs\n"},
      {{"import", Path("good.csv"), Path("no-folder/NEW")}, 1, "korvale-net: " + Path("no-folder/NEW") + ": No such file or directory\n"},
      {{"import", "--format", "xml", Path("good.csv"), Path("NEW")}, 2,
       "korvale-net: --format must be json, graphml or csv, not 'xml'; 'korvale-net import --help' shows the usage\n"},
      {{"import", Path("bad.json"), Path("NEW"), "--nodes", Path("good.csv")}, 2,
       "korvale-net: --nodes goes with an edge list (--format csv); 'korvale-net import --help' shows the usage\n"},
      {{"import", Path("good.csv")}, 2, "korvale-net: import needs INPUT OUTPUT; 'korvale-net import --help' shows the usage\n"},
  };
  // Taken once all inputs are written, so a name added later can come only from a run.
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
    // Catches a half-written output or a temporary file as well as NEW itself.
    EXPECT_EQ(Names(), before) << "a file was left behind";
    EXPECT_EQ(ReadWhole(Path("OLD")), old_bytes);
  }
}

TEST_F(KorvaleNetExchangeTest, PathsAsJsonLinesAndTsvHoldOnlyTheData) {
  Network network;
  // The links lead to higher nodes only and their values follow from the node numbers: 1 to 8 is
  // 0.1 * 8 - 2 = -1.2, 1 to 7 is -1.3 and 7 to 8 is 3.6, so the path over 7 sums to 2.3. These
  // are the first two rows expected of the tsv listing below.
  for (int n = 1; n <= 7; ++n)
    for (int t = n + 1, slot = 1; t <= 8; ++t) LinkInUse(network, n, slot++, t, 0.1f * static_cast<float>(n * t) - 2.0f);
  const std::string file = Save(network);
  // The enumerator works on the file read back and not on network, because the file holds its
  // values as rounded decimal text and sums of unrounded ones could differ in the last digit.
  const Network loaded = ReadNetworkFile(file);

  ToolRun run = KorvaleNet({"paths", file, "1", "8", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 64u);  // every subset of nodes 2 to 7
  PathEnumerator paths(loaded, 1, 8);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The enumerator steps once for each line, so line i must be path i + 1 in the same order.
    // Should it run out early, the test stops before reading a path that is not there.
    ASSERT_TRUE(paths.Next());
    const nlohmann::json path = nlohmann::json::parse(lines[i]);  // each line a whole JSON object
    // Exactly four members: one added to the output would show here, even though those below still
    // agreed.
    EXPECT_EQ(path.size(), 4u);
    EXPECT_EQ(path.at("number").get<std::uint64_t>(), i + 1);
    const std::span<const std::int16_t> expected = paths.PathList();
    EXPECT_EQ(path.at("nodes").get<std::vector<int>>(), std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(path.at("links").get<int>(), paths.Links());
    // The sum is read as a double and narrowed to a float. It must then be the very value, so the
    // digits printed have to be enough to tell each float from its neighbours.
    EXPECT_EQ(static_cast<float>(path.at("sum").get<double>()), paths.PathSum()) << lines[i];
  }

  // The options are shortened to --form and --lim. The limit cuts the listing after three rows,
  // yet no closing line follows, as a row of another shape would disturb whoever reads the table.
  run = KorvaleNet({"paths", file, "1", "8", "--form=tsv", "--lim=3"});
  EXPECT_EQ(run.out,
            "number\tnodes\tlinks\tsum\n"
            "1\t1 8\t1\t-1.2\n"
            "2\t1 7 8\t2\t2.3\n"
            "3\t1 6 8\t2\t1.4\n");
  // A count has no header even as tsv: the output is the number and a line end, the same in both
  // data forms.
  for (const std::string format : {"tsv", "json"}) {
    run = KorvaleNet({"paths", "--count", file, "1", "8", "--format", format});
    EXPECT_EQ(run.out, "64\n") << format;
    EXPECT_EQ(run.err, "");
  }
  run = KorvaleNet({"paths", file, "1", "8", "--format", "xml"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "korvale-net: --format must be text, tsv or json, not 'xml'; 'korvale-net paths --help' shows the usage\n");
}

// Were the failed write overlooked, the program would go on through some 1.3 billion paths, e
// times 12!, so the test would seem to hang rather than fail.
TEST_F(KorvaleNetExchangeTest, AListingStopsAtTheFirstFailedWrite) {
  const std::string file = Save(Complete(14));  // billions of paths
  for (const std::string format : {"text", "json"}) {
    RunOptions full;
    // A device on which writes fail with the error for a full disk, so the test needs no full
    // disk.
    full.output_fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full.output_fd, 0);
    ToolRun run = KorvaleNet({"paths", file, "1", "14", "--format", format}, full);
    ::close(full.output_fd);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "korvale-net: cannot write the output: No space left on device\n");

    // Writing to a pipe without a reader raises SIGPIPE, which ends a program at once and without
    // a message. When the signal is ignored the write returns an error instead, and the program
    // must then report it and end with status 1.
    for (const bool ignored : {true, false}) {
      // The reading end is closed before the program starts, so its first write to the pipe
      // already fails. The test's own writing end may stay open, as it gives the pipe no reader.
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      ::close(ends[0]);  // nobody reads
      RunOptions closed;
      closed.output_fd = ends[1];
      closed.ignore_sigpipe = ignored;
      run = KorvaleNet({"paths", file, "1", "14", "--format", format}, closed);
      ::close(ends[1]);
      if (ignored) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "korvale-net: cannot write the output: Broken pipe\n");
      } else {
        EXPECT_EQ(run.signal, SIGPIPE);  // the quiet end a pipeline expects
        EXPECT_EQ(run.err, "");
      }
    }
  }
}

TEST_F(KorvaleNetExchangeTest, ALongListingShowsItsProgressOnATerminalAndEndsAtCtrlC) {
  const std::string file = Save(Complete(14));
  LineCounter listing;
  ToolRun run;
  std::string shown;
  ASSERT_NO_FATAL_FAILURE(RunToCtrlC({"paths", file, "1", "14", "--format", "tsv"}, run, shown, &listing, [&](pid_t pid) {
    // Ctrl-C while the output waits on its reader: what was found still goes out, once it reads.
    listing.paused = true;
    // Gives the program time to fill the pipe and to wait in a write, which is the state the
    // signal should meet.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGINT);
    // Keeps the reader still a little longer, so that the signal arrives before there is room in
    // the pipe again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    listing.paused = false;
  }));

  // The program is seen to die of the signal rather than to return a status, which is what a shell
  // looks at to stop a script too.
  EXPECT_EQ(run.signal, SIGINT);  // ends as Ctrl-C ends a program
  ASSERT_NE(shown.find("\rkorvale-net: "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" paths so far, "), std::string::npos) << shown;
  const std::size_t told = shown.find("korvale-net: interrupted after ");
  ASSERT_NE(told, std::string::npos) << shown;
  EXPECT_EQ(shown[told - 1], '\r') << "the progress line is cleared first";
  // The conversion stops at the first character that is no digit, so the words after the count do
  // no harm.
  const std::uint64_t count = std::stoull(shown.substr(told + std::strlen("korvale-net: interrupted after ")));
  // Every path found is on standard output, whole: the header and one row each.
  EXPECT_EQ(listing.lines, count + 1);
  EXPECT_TRUE(listing.whole);
  // The tab is part of the comparison: without it a last row numbered 1234 would also pass for a
  // count of 123.
  EXPECT_EQ(listing.last.substr(0, std::to_string(count).size() + 1), std::to_string(count) + "\t");
}

// Where the network is one strongly connected component, a count or a ranking lists the paths
// too, with the progress line of a listing.
TEST_F(KorvaleNetExchangeTest, ACountOrRankingThatListsShowsItsProgressAndEndsAtCtrlC) {
  // Of 16 nodes: on many threads a count of those of 14 ends within seconds.
  const std::string file = Save(Complete(16));
  // Each option string may hold several arguments, which are taken apart at the blanks below. The
  // kinds of run are tried without --jobs, with one job and with four.
  for (const std::string option : {"--count", "--strongest=3", "--count --jobs=1", "--strongest=3 --jobs=1",
                                   "--count --jobs=4", "--weakest=2 --jobs=4"}) {
    std::vector<std::string> args{"paths", file, "1", "16"};
    std::istringstream words(option);
    for (std::string word; words >> word;) args.push_back(word);
    ToolRun run;
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(RunToCtrlC(args, run, shown));
    EXPECT_EQ(run.signal, SIGINT) << option;
    EXPECT_NE(shown.find(" paths so far, "), std::string::npos) << option << ": " << shown;
    EXPECT_NE(shown.find("\rkorvale-net: interrupted after "), std::string::npos) << option << ": " << shown;
    // A count or ranking broken off has no right answer to give, so nothing goes to standard
    // output, unlike a listing, whose paths found so far are good as they stand.
    EXPECT_EQ(run.out, "") << option;
  }
}

// A ranking of a network without loops weighs the beginnings of paths node by node instead of
// listing them, and where that takes long it shows the progress line too and ends at Ctrl-C. Every
// node links to every higher one; the link from 1 to 50 is worth 1E+30, so far above all others that
// no two sums elsewhere lie apart by more than rounding could take away: every two are weighed
// against each other, and the 1,000 strongest paths take minutes.
TEST_F(KorvaleNetExchangeTest, ALongRankingByComponentsShowsItsProgressAndEndsAtCtrlC) {
  // Needs a network without loops, as the networks of the test before have one in which each node
  // reaches each other, and there the paths are listed.
  Network network;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> value(-1, 1);
  for (int n = 1; n < NODE_LIMIT; ++n)
    for (int m = n + 1; m <= NODE_LIMIT; ++m)
      LinkInUse(network, n, m - n, m, n == 1 && m == NODE_LIMIT ? 1e30f : value(rng));
  const std::string file = Save(network);
  ToolRun run;
  std::string shown;
  // No LineCounter is passed, so standard output is collected in run.out, and the signal goes out
  // as soon as the progress line shows.
  ASSERT_NO_FATAL_FAILURE(RunToCtrlC({"paths", file, "1", "50", "--strongest=1000"}, run, shown));
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_NE(shown.find(" paths so far, "), std::string::npos) << shown;
  EXPECT_NE(shown.find("\rkorvale-net: interrupted after "), std::string::npos) << shown;
  EXPECT_EQ(run.out, "");
}

// Nodes 1 to 12 all linked to each other, with values of a few kinds (equal Path Sums): 9,864,101
// paths from 1 to 12, of which one thread lists the first before the search is split.
Network CompleteOfTwelve() {
  Network network;
  // The remainder is 0 to 4, so the values are -0.5, -0.25, 0, 0.25 and 0.5; from 1 to 2 it is 13
  // % 5 = 3, which gives 0.25. Quarters add up exactly in binary, so equal sums are truly equal
  // and a ranking has to settle many ties.
  for (int from = 1; from <= 12; ++from)
    for (int to = 1, slot = 1; to <= 12; ++to)
      if (to != from) LinkInUse(network, from, slot++, to, 0.25f * static_cast<float>((from * 7 + to * 3) % 5) - 0.5f);
  return network;
}

// The number of threads may change the time and nothing else. For each command the output with one
// job is the reference, and 2, 4 and 7 jobs must give the same bytes, which also fixes the order
// of lines and which of several equal sums is shown.
TEST_F(KorvaleNetExchangeTest, ManyJobsListCountAndRankAsOneJob) {
  const std::string file = Save(CompleteOfTwelve());
  // The limits lie far above the paths listed before the search is split and below the 9,864,101
  // there are, so the cut has to fall at the right path while several threads are at work.
  const std::vector<std::vector<std::string>> commands = {
      {"--limit", "2000000"},
      {"--limit", "2000000", "--format", "tsv"},
      {"--limit", "1999999", "--format", "json"},
      {"--count"},
      {"--count", "--limit", "5000000"},
      {"--strongest=5"},
      {"--weakest=4", "--format", "json"},
      {"--strongest", "3", "--format", "tsv"},
  };
  for (const std::vector<std::string>& options : commands) {
    std::vector<std::string> one{"paths", file, "1", "12", "--jobs", "1"};
    one.insert(one.end(), options.begin(), options.end());
    const ToolRun alone = KorvaleNet(one);
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (const std::string jobs : {"2", "4", "7"}) {
      std::vector<std::string> many{"paths", file, "1", "12", "--jobs=" + jobs};
      many.insert(many.end(), options.begin(), options.end());
      const ToolRun run = KorvaleNet(many);
      EXPECT_EQ(run.status, 0) << run.err;
      // Compared as a truth value, since EXPECT_EQ would print both texts, and these run to many
      // megabytes. The message gives the options, the jobs and the two sizes instead.
      EXPECT_TRUE(run.out == alone.out) << ::testing::PrintToString(options) << " with " << jobs << " jobs: "
                                        << run.out.size() << " bytes instead of " << alone.out.size();
      EXPECT_EQ(run.err, "");
    }
  }
  const ToolRun count = KorvaleNet({"paths", file, "1", "12", "--count", "--jobs", "3"});
  EXPECT_EQ(count.out, "9864101 paths\n");
  // The values 0 and 257 lie just outside the range of 1 to 256. The empty one is written as
  // --jobs= with nothing after it and is refused as a value, not taken for a missing one.
  for (const std::string bad : {"0", "257", "x", "-1", ""}) {
    const ToolRun refused = KorvaleNet({"paths", file, "1", "12", "--jobs=" + bad});
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_EQ(refused.err, "korvale-net: --jobs must be a whole number from 1 to 256, not '" + bad +
                               "'; 'korvale-net paths --help' shows the usage\n");
  }
}

// A listing on four threads ended at Ctrl-C, once it shows its progress (and so runs split): the
// paths written are those before the count told, whole.
TEST_F(KorvaleNetExchangeTest, AListingOnManyThreadsEndsAtCtrlCWithItsPathsWhole) {
  const std::string file = Save(Complete(14));
  for (const std::string format : {"tsv", "json"}) {
    LineCounter listing;
    ToolRun run;
    std::string shown;
    // Without a function for Ctrl-C the signal is sent as soon as the progress line has been seen,
    // while the reader goes on taking the output.
    ASSERT_NO_FATAL_FAILURE(RunToCtrlC({"paths", file, "1", "14", "--format", format, "--jobs", "4"}, run, shown, &listing));

    EXPECT_EQ(run.signal, SIGINT) << format;
    const std::size_t told = shown.find("korvale-net: interrupted after ");
    ASSERT_NE(told, std::string::npos) << shown;
    EXPECT_EQ(shown[told - 1], '\r') << "the progress line is cleared first";
    const std::uint64_t count = std::stoull(shown.substr(told + std::strlen("korvale-net: interrupted after ")));
    // Makes sure that the run had reached the part done by several threads; below this number the
    // test would say nothing about them.
    EXPECT_GT(count, 262'144u) << "past the paths listed before the split";
    EXPECT_EQ(listing.lines, format == "tsv" ? count + 1 : count);  // tsv has its header
    EXPECT_TRUE(listing.whole);
    // In tsv the number ends at the first tab. A json line starts with {"number": which is 10
    // characters, so the number runs from there to the first comma. As the last line's number
    // equals the count of lines, the paths came out without a gap at the end.
    const std::string number = format == "tsv" ? listing.last.substr(0, listing.last.find('\t'))
                                               : listing.last.substr(10, listing.last.find(',') - 10);
    EXPECT_EQ(number, std::to_string(count)) << listing.last;
  }
}

// A reader that goes away while a listing on four threads runs ends it: quietly by SIGPIPE, or with
// SIGPIPE ignored with the failed write.
TEST_F(KorvaleNetExchangeTest, AListingOnManyThreadsStopsWhenItsReaderGoesAway) {
  const std::string file = Save(Complete(14));
  for (const bool ignored : {true, false}) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Reads well past the paths listed before the split (262,144 and more, for 10 ms), then closes
    // its end.
    std::thread reader([read_end = ends[0]] {
      std::uint64_t lines = 0;
      char buffer[65536];
      // Leaves after ten million lines, or earlier if the program ends its output. Closing the end
      // after that is what makes the program's next write fail.
      for (ssize_t got; lines < 10'000'000 && (got = ::read(read_end, buffer, sizeof buffer)) != 0;)
        if (got > 0) lines += static_cast<std::uint64_t>(std::count(buffer, buffer + got, '\n'));
      ::close(read_end);
    });
    RunOptions options;
    options.output_fd = ends[1];
    options.ignore_sigpipe = ignored;
    // Closes the test's writing end once the program has its own. Otherwise, if the program ended
    // early, the reader would wait for an end of the pipe that never comes, and the join below
    // with it.
    options.while_running = [&](pid_t) { ::close(ends[1]); };
    const ToolRun run = KorvaleNet({"paths", file, "1", "14", "--jobs", "4"}, options);
    reader.join();
    if (ignored) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "korvale-net: cannot write the output: Broken pipe\n");
    } else {
      EXPECT_EQ(run.signal, SIGPIPE);
      EXPECT_EQ(run.err, "");
    }
  }
}

// Standard error is collected by the test here and is no terminal. Neither the progress line nor
// the closing line about the interruption may then appear, so that logs and scripts see nothing of
// them.
TEST_F(KorvaleNetExchangeTest, NothingOfTheProgressAppearsWithoutATerminal) {
  const std::string file = Save(Complete(16));
  RunOptions options;
  // The count would go to standard output, which is of no interest here; the check is on standard
  // error alone.
  options.output_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  options.while_running = [](pid_t pid) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // past the quiet first second
    ::kill(pid, SIGINT);
  };
  const ToolRun run = KorvaleNet({"paths", file, "1", "16", "--count"}, options);
  ::close(options.output_fd);
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(run.err, "");
}

TEST_F(KorvaleNetExchangeTest, CommandLineMannersOfAGnuTool) {
  const std::string file = Save(SmallNetwork());
  const std::string version_line = "korvale-net (KORVALE) " + std::string(KORVALE_VERSION) + "\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;  // what standard output starts with
    std::string error;      // the whole of standard error
  };
  // A long option may be shortened, as --vers, --he and --cou are. The argument -- ends the
  // options, so -name after it is a file name. Help does not hide a mistake: an unknown option
  // after --help is still refused with status 2. Errors before a command is known point to the
  // general help, later ones to the command's own.
  const std::vector<Case> cases = {
      {{"--version"}, 0, version_line, ""},
      {{"--vers"}, 0, version_line, ""},
      {{"--help"}, 0, "Usage: korvale-net COMMAND ARGUMENTS...\n", ""},
      {{"-h"}, 0, "Usage: korvale-net COMMAND ARGUMENTS...\n", ""},
      {{"export", "--help", "--bogus"}, 2, "", "korvale-net: unknown option --bogus; 'korvale-net export --help' shows the usage\n"},
      {{"import", "--he"}, 0,
       "Usage: korvale-net import [--format json|graphml|csv] INPUT OUTPUT\n"
       "                          [--nodes NODES.csv]\n", ""},
      {{"--bogus"}, 2, "", "korvale-net: unknown option --bogus; 'korvale-net --help' shows the usage\n"},
      {{"-x", "check", file}, 2, "", "korvale-net: unknown option -x; 'korvale-net --help' shows the usage\n"},
      {{"check", file, "-q"}, 2, "", "korvale-net: unknown option -q; 'korvale-net check --help' shows the usage\n"},
      {{"paths", file, "1", "4", "--limit"}, 2, "", "korvale-net: --limit needs a value; 'korvale-net paths --help' shows the usage\n"},
      {{"paths", file, "1", "4", "--count=yes"}, 2, "", "korvale-net: --count takes no value; 'korvale-net paths --help' shows the usage\n"},
      {{"paths", file, "1", "4", "--cou"}, 0, "1 path\n", ""},
      {{"paths", "--", file, "1", "4"}, 0, "1 4  links=1  sum=-.25\n", ""},
      {{"check", "--", "-name"}, 2, "", "korvale-net: -name: No such file or directory\n"},
      {{"frob"}, 2, "", "korvale-net: unknown command 'frob'; 'korvale-net --help' shows the usage\n"},
  };
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_EQ(run.out.substr(0, c.out_start.size()), c.out_start) << c.args[0];
    // An empty beginning fits any text, so cases that expect no output need this check of their
    // own.
    if (c.out_start.empty()) {
      EXPECT_EQ(run.out, "") << c.args[0];
    }
    EXPECT_EQ(run.err, c.error) << c.args[0];
  }
  const ToolRun version = KorvaleNet({"--version"});
  EXPECT_NE(version.out.find("The KORVALE authors"), std::string::npos);
  EXPECT_NE(version.out.find("MIT"), std::string::npos);
}

// Checks one network on either side of the change of layout, and not the number of links at which
// it happens: a small one keeps dot, and 11 nodes with 11 * 10 = 110 links get sfdp.
TEST_F(KorvaleNetExchangeTest, ADenseNetworksPictureNamesAFastLayout) {
  const ToolRun sparse = KorvaleNet({"dot", Save(SmallNetwork(), "SMALL")});
  EXPECT_NE(sparse.out.find("\n  graph [layout=dot];\n"), std::string::npos);
  const ToolRun dense = KorvaleNet({"dot", Save(Complete(11), "DENSE")});  // 110 links
  EXPECT_NE(dense.out.find("\n  graph [layout=sfdp, overlap=prism];\n"), std::string::npos);
}

// Debian's own Python, which sees Debian's python3-networkx and python3-igraph (a Python of one's
// own on the PATH may not); "" when there is none.
std::string DebianPython() {
  // The path is set when the tests are built and may be empty or name a program that is not
  // installed here. Both give "", which the callers take as a reason to skip.
  const std::string python = KORVALE_DEBIAN_PYTHON;
  return !python.empty() && ::access(python.c_str(), X_OK) == 0 ? python : "";
}

// Prints, as JSON, every node of the GraphML file (id, number, description, status) and every edge
// (source, target, value, slot) as the library reads them.
const char* const READ_WITH_NETWORKX = R"(
import json, sys
import networkx
graph = networkx.read_graphml(sys.argv[1])
print(json.dumps({
    "directed": graph.is_directed(),
    "nodes": sorted([[int(n), d["number"], d.get("description", ""), d["status"]] for n, d in graph.nodes(data=True)]),
    "edges": sorted([[int(a), int(b), d["value"], d["slot"]] for a, b, d in graph.edges(data=True)])}))
)";
// An edge in igraph names its ends by the position of the vertices, counted from 0, so the ids are
// looked up to get back to node numbers. Numeric attributes come as floating-point numbers there,
// and int() makes number and slot compare equal to what networkx prints.
const char* const READ_WITH_IGRAPH = R"(
import json, sys
import igraph
graph = igraph.Graph.Read_GraphML(sys.argv[1])
ids = graph.vs["id"]
print(json.dumps({
    "directed": graph.is_directed(),
    "nodes": sorted([[int(v["id"]), int(v["number"]), v["description"], v["status"]] for v in graph.vs]),
    "edges": sorted([[int(ids[e.source]), int(ids[e.target]), e["value"], int(e["slot"])] for e in graph.es])}))
)";

TEST_F(KorvaleNetExchangeTest, NetworkxAndIgraphReadEveryNodeLinkAndValue) {
  const std::string python = DebianPython();
  if (python.empty()) GTEST_SKIP() << "no Debian python3";
  // Holes, a shut-down node, an emptied one, code page 437 letters and values at the edges of
  // single precision.
  Network network = SampleNetwork();
  // The largest finite float and, below, the smallest one above zero: values that a writer with
  // too few digits or a narrower range would turn into infinity or 0.
  network.SetValue(1, 3, 3.4028235e38f);
  network.SetValue(1, 7, 1e-45f);
  network.Describe(50, "C:\\eye & <ear> ]]> &amp; 'q'");  // what XML escapes, and a backslash
  const std::string exported = KorvaleNet({"export", "--format=graphml", Save(network)}).out;
  Write("net.graphml", exported);
  // NET1 is the name Save uses when none is given. The expectation is taken from the saved file,
  // since the export was made from its rounded values and not from those in network.
  const Network loaded = ReadNetworkFile(Path("NET1"));

  nlohmann::json expected_nodes = nlohmann::json::array();
  const char* const STATES[] = {"linked", "shut down", "without links", "emptied"};
  for (int n : loaded.NodesInUse()) {
    std::string description = Cp437ToUtf8(loaded.DescriptionOf(n));
    // Descriptions are padded with blanks, which the export leaves out. For one of blanks alone
    // nothing is found, and npos + 1 is 0, so the whole text is erased.
    description.erase(description.find_last_not_of(' ') + 1);
    const LinkStatus status = loaded.Status(n);
    const TargetList targets = loaded.Targets(n);
    const bool has_targets = targets.begin() != targets.end();
    // The order of the questions matters: a cleared node is emptied whatever else holds. A node
    // with its links in force is linked, and of those without, targets still in the slots mean
    // shut down, none mean without links.
    const char* state = status.Cleared() ? STATES[3] : !status.Unlinked() ? STATES[0] : has_targets ? STATES[1] : STATES[2];
    expected_nodes.push_back({n, n, description, state});
  }
  // Holds from, to, 0 and slot, in the places the scripts print them. The 0 stands where the value
  // is, which is compared on its own below as a float. Sorting by from and to gives the scripts'
  // order as long as a node links to another just once.
  std::vector<std::array<double, 4>> expected_edges;
  for (int n : loaded.NodesInUse())
    for (const auto [slot, target] : loaded.Targets(n))
      expected_edges.push_back({double(n), double(target), 0.0, double(slot)});
  std::sort(expected_edges.begin(), expected_edges.end());

  int read_by = 0;
  for (const auto& [library, script] : {std::pair{"networkx", READ_WITH_NETWORKX}, std::pair{"igraph", READ_WITH_IGRAPH}}) {
    // A first run tries the import alone, so that a library that is not installed is passed over
    // while an error in the script itself fails the test. With -I Python ignores its environment
    // variables and the user's own packages.
    if (Run({python, "-I", "-c", std::string("import ") + library}).status != 0) continue;
    const ToolRun run = Run({python, "-I", "-c", script, Path("net.graphml")});
    ASSERT_EQ(run.status, 0) << library << ": " << run.err;
    const nlohmann::json read = nlohmann::json::parse(run.out);
    EXPECT_TRUE(read.at("directed").get<bool>()) << library;
    EXPECT_EQ(read.at("nodes"), expected_nodes) << library;
    const nlohmann::json& edges = read.at("edges");
    ASSERT_EQ(edges.size(), expected_edges.size()) << library;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const int from = edges[i][0].get<int>();
      const int to = edges[i][1].get<int>();
      EXPECT_EQ(from, expected_edges[i][0]) << library;
      EXPECT_EQ(to, expected_edges[i][1]) << library;
      EXPECT_EQ(edges[i][3].get<int>(), expected_edges[i][3]) << library;
      // The double read back is the single the file holds.
      EXPECT_EQ(static_cast<float>(edges[i][2].get<double>()), loaded.Value(from, to)) << library << " " << from << "->" << to;
    }
    // One library is enough for the test to count; it is skipped only when neither could read the
    // file.
    ++read_by;
  }
  if (read_by == 0) GTEST_SKIP() << "neither networkx nor igraph is installed for " << python;
}


// The nodes in use of a network file, each as «number description», and its links (from, to, value)
// by node and slot.
struct Imported {
  std::vector<std::string> nodes;
  // The values are compared as floats without a tolerance, so an import must give exactly the
  // single nearest to the text. The expected ones, such as 0.5 and -1.25, have no rounding of
  // their own.
  std::vector<std::tuple<int, int, float>> links;
  bool operator==(const Imported&) const = default;
};
// Lets GoogleTest print both networks in words when a comparison fails, instead of the bytes of
// the objects.
std::ostream& operator<<(std::ostream& out, const Imported& imported) {
  for (const std::string& node : imported.nodes) out << "[" << node << "] ";
  for (const auto& [from, to, value] : imported.links) out << from << "->" << to << "=" << value << " ";
  return out;
}
Imported ImportedFrom(const std::string& path) {
  const Network network = ReadNetworkFile(path);
  Imported imported;
  for (int n : network.NodesInUse()) {
    std::string description = Cp437ToUtf8(network.DescriptionOf(n));
    description.erase(description.find_last_not_of(' ') + 1);
    // Number, one blank and the description without its padding, so a node that has none reads as
    // "2 " with the blank at its end.
    imported.nodes.push_back(std::to_string(n) + " " + description);
    for (const auto [slot, t] : network.Targets(n)) imported.links.emplace_back(n, t, network.Value(n, t));
  }
  return imported;
}

// A file as another tool writes it: by Debian's Python with the library, at sys.argv[1], or (with
// no library) the text as it stands.
struct ForeignFile {
  const char* what;
  const char* library;
  std::string source;
  std::string name;  // its ending tells the form
};

// Makes foreign files either by running the library that writes them or from literal text. Files
// that cannot be made for want of a library are counted in skipped_, and the test goes on with the
// others.
class ForeignFilesTest : public KorvaleNetExchangeTest {
 protected:
  // Writes the file; false when the library that writes it is missing.
  bool Made(const ForeignFile& file) {
    if (file.library == nullptr) {
      Write(file.name, file.source);
      return true;
    }
    const std::string python = DebianPython();
    // Tries the import first: a missing library returns false without failing the test.
    if (python.empty() || Run({python, "-I", "-c", std::string("import ") + file.library}).status != 0) return false;
    // The script gets the file's path as sys.argv[1]; sys is imported ahead of it, so the sources
    // of the cases need not do so. If the script itself fails, that is a failure of the test and
    // not a reason to skip.
    const ToolRun run = Run({python, "-I", "-c", "import sys\n" + file.source, Path(file.name)});
    EXPECT_EQ(run.status, 0) << file.what << ": " << run.err;
    return run.status == 0;
  }
  int skipped_ = 0;
};

TEST_F(ForeignFilesTest, WhatNetworkToolsAndSpreadsheetsWriteImportsRight) {
  struct Case {
    ForeignFile file;
    Imported expected;
  };
  // In the first case two keys share the name weight, one for whole numbers and one for fractions,
  // and each edge uses one of them. Nodes get their numbers in the order they come, and where a
  // node has a word for its id and no name, the id becomes the description, as with lamp and
  // motor. Where fields are parted by semicolons, a comma is the decimal sign, so 0,5 is 0.5.
  const std::vector<Case> cases = {
      {{"networkx GraphML with weights of two types: one key of type long, one double", "networkx", R"(
import networkx
g = networkx.DiGraph()
g.add_edge(1, 2, weight=3)
g.add_edge(2, 3, weight=0.5)
g.add_edge(3, 1, weight=-2)
g.nodes[1]["name"] = "Eye & <ear>"
networkx.write_graphml(g, sys.argv[1])
)", "mixed.graphml"},
       {{"1 Eye & <ear>", "2 ", "3 "}, {{1, 2, 3.0f}, {2, 3, 0.5f}, {3, 1, -2.0f}}}},
      {{"igraph GraphML: the vertex names are the descriptions", "igraph", R"(
import igraph
g = igraph.Graph(directed=True)
g.add_vertices(3)
g.vs["name"] = ["Eye", "Motor", "Lamp"]
g.add_edges([(0, 1), (1, 2), (2, 0)])
g.es["weight"] = [0.5, 2, -1.25]
g.write_graphml(sys.argv[1])
)", "igraph.graphml"},
       {{"1 Eye", "2 Motor", "3 Lamp"}, {{1, 2, 0.5f}, {2, 3, 2.0f}, {3, 1, -1.25f}}}},
      {{"GraphML with labels, as Gephi and Cytoscape name them", "networkx", R"(
import networkx
g = networkx.DiGraph()
g.add_node("a", label="Left eye")
g.add_node("b", label="Lamp")
g.add_edge("a", "b", weight=1.5)
networkx.write_graphml(g, sys.argv[1])
)", "labels.graphml"},
       {{"1 Left eye", "2 Lamp"}, {{1, 2, 1.5f}}}},
      {{"networkx node-link data", "networkx", R"(
import json, networkx
g = networkx.DiGraph()
g.add_node("eye", name="Left eye")
g.add_edge("eye", "lamp", weight=0.25)
g.add_edge("lamp", "motor", weight=3)
json.dump(networkx.node_link_data(g), open(sys.argv[1], "w"))
)", "node-link.json"},
       {{"1 Left eye", "2 lamp", "3 motor"}, {{1, 2, 0.25f}, {2, 3, 3.0f}}}},
      {{"a networkx weighted edge list: no header", "networkx", R"(
import networkx
g = networkx.DiGraph()
g.add_edge(1, 2, weight=0.5)
g.add_edge(2, 3, weight=1.5)
g.add_edge(3, 1, weight=-1)
networkx.write_weighted_edgelist(g, sys.argv[1], delimiter=",")
)", "weighted.csv"},
       {{"1 ", "2 ", "3 "}, {{1, 2, 0.5f}, {2, 3, 1.5f}, {3, 1, -1.0f}}}},
      {{"a spreadsheet's semicolons and decimal commas", nullptr, "from;to;value\r\n1;2;0,5\r\n2;3;-1,25\r\n", "semicolons.csv"},
       {{"1 ", "2 ", "3 "}, {{1, 2, 0.5f}, {2, 3, -1.25f}}}},
      {{"a spreadsheet's bare CR line ends", nullptr, "Source,Target,Weight\r1,2,0.5\r2,3,2\r", "cr.csv"},
       {{"1 ", "2 ", "3 "}, {{1, 2, 0.5f}, {2, 3, 2.0f}}}},
  };
  for (const Case& c : cases) {
    if (!Made(c.file)) {
      ++skipped_;
      continue;
    }
    // Without the result of the case before, an import that wrote nothing cannot pass on an old
    // file.
    fs::remove(Path("NET"));
    const ToolRun run = KorvaleNet({"import", Path(c.file.name), Path("NET")});
    ASSERT_EQ(run.status, 0) << c.file.what << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.file.what;
    EXPECT_EQ(ImportedFrom(Path("NET")), c.expected) << c.file.what << "\n" << ReadWhole(Path(c.file.name));
  }
  // Comes after all the cases, so those that need no library have been checked by then, and the
  // report still shows that some were left out.
  if (skipped_ > 0) GTEST_SKIP() << skipped_ << " of the files need Debian's python3-networkx or python3-igraph";
}

TEST_F(ForeignFilesTest, WhatCannotBeReadRightIsRefusedWithItsPlace) {
  struct Case {
    ForeignFile file;
    std::string error;  // after «korvale-net: FILE: »
  };
  // A message gives the place in the manner of the form: a path of members such as /links/0/value
  // for JSON, a line for an edge list, a line and the tag for GraphML. Two keys named weight are
  // no fault in themselves, as the test above imports such a file; the last case is refused
  // because one edge carries both.
  const std::vector<Case> cases = {
      {{"networkx node-link data of an undirected graph", "networkx", R"(
import json, networkx
g = networkx.Graph()
g.add_edge(1, 2)
json.dump(networkx.node_link_data(g), open(sys.argv[1], "w"))
)", "undirected.json"},
       "/directed: an undirected graph; links lead one way"},
      {{"a header and no links", nullptr, "from,to,value\r\n", "header.csv"}, "line 1: a header and no links"},
      {{"a line longer than the first", nullptr, "from;to;value\r\n1;2;0,5;x\r\n", "unequal.csv"},
       "line 2: 4 fields where line 1 has 3"},
      {{"an id that is not UTF-8", nullptr, "from,to\nEye,\xFFye\n", "latin1.csv"}, "line 2: the node id is not UTF-8 text"},
      {{"a member given twice", nullptr, "{\"nodes\": [{\"number\": 1}, {\"number\": 2}],\n \"links\": [{\"from\": 1, \"to\": 2, \"value\": 1, \"value\": 9}]}",
        "twice.json"},
       "/links/0/value: \"value\" is given twice"},
      {{"a DOCTYPE declaring entities", nullptr,
        "<?xml version=\"1.0\"?>\n<!DOCTYPE graphml [<!ENTITY eye \"Left eye\">]>\n<graphml><graph edgedefault=\"directed\">"
        "<node id=\"1\"/></graph></graphml>\n",
        "doctype.graphml"},
       "line 2, <!DOCTYPE>: a DOCTYPE that declares entities; GraphML has none"},
      {{"an entity nobody declared", nullptr,
        "<graphml><key id=\"d\" for=\"node\" attr.name=\"description\"/><graph edgedefault=\"directed\">\n"
        "<node id=\"1\"><data key=\"d\">&eye;</data></node></graph></graphml>\n",
        "entity.graphml"},
       "line 2, <data key=\"d\">: '&eye;' is no entity of XML's own (&amp; &lt; &gt; &quot; &apos;)"},
      {{"two weights for one edge", nullptr,
        "<graphml><key id=\"d1\" for=\"edge\" attr.name=\"weight\" attr.type=\"long\"/>"
        "<key id=\"d2\" for=\"edge\" attr.name=\"weight\" attr.type=\"double\"/><graph edgedefault=\"directed\">\n"
        "<node id=\"1\"/><node id=\"2\"/>\n<edge source=\"1\" target=\"2\"><data key=\"d1\">3</data><data key=\"d2\">0.5</data></edge>\n"
        "</graph></graphml>\n",
        "conflict.graphml"},
       "line 3, <edge source=\"1\" target=\"2\">: \"weight\" is given twice (keys d1 and d2)"},
  };
  Save(SmallNetwork(), "OLD");
  const std::string old_bytes = ReadWhole(Path("OLD"));
  for (const Case& c : cases) {
    if (!Made(c.file)) {
      ++skipped_;
      continue;
    }
    // Taken for each case after its file has been made, so that the input itself does not count as
    // something left behind.
    const std::set<std::string> before = Names();
    // Each file is imported once over a file that exists and once to a new name: the first must
    // keep its bytes, the second must not appear.
    for (const std::string& output : {Path("OLD"), Path("NEW")}) {
      const ToolRun run = KorvaleNet({"import", Path(c.file.name), output});
      EXPECT_EQ(run.status, 2) << c.file.what;
      EXPECT_EQ(run.err, "korvale-net: " + Path(c.file.name) + ": " + c.error + "\n") << c.file.what;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Names(), before) << c.file.what << ": a file was left behind";
      EXPECT_EQ(ReadWhole(Path("OLD")), old_bytes) << c.file.what;
    }
  }
  if (skipped_ > 0) GTEST_SKIP() << skipped_ << " of the files need Debian's python3-networkx";
}

TEST_F(KorvaleNetExchangeTest, NestedJsonIsRefusedAtOnceInLittleMemory) {
  {
    // Each half is 8388600 brackets, so the file has 16 MiB less 16 bytes. It passes the check of
    // size, and what is tested is the reading of millions of open arrays, which a reader that
    // calls itself for each level could not survive on an ordinary stack.
    const std::size_t half = (std::size_t{16} << 20) / 2 - 8;
    Write("nested.json", std::string(half, '[') + std::string(half, ']'));
    // The same nesting inside a member the import has no use for. Each half is 16 shorter to make
    // room for the text around it, so this file too stays within 16 MiB.
    Write("passed-over.json", "{\"nodes\": [], \"x\": " + std::string(half - 16, '[') + std::string(half - 16, ']') + "}");
  }
  const ToolRun refused = KorvaleNet({"import", Path("nested.json"), Path("NEW")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "korvale-net: " + Path("nested.json") +
                             ": the JSON is neither a KORVALE network (\"nodes\" with \"number\") nor networkx node-link "
                             "data (\"directed\", \"nodes\" with \"id\", \"links\")\n");
  const ToolRun taken = KorvaleNet({"import", Path("passed-over.json"), Path("EMPTY")});
  EXPECT_EQ(taken.status, 0) << taken.err;
  // The member x is passed over without harm, and the empty node list gives a network of no nodes.
  EXPECT_EQ(ReadNetworkFile(Path("EMPTY")).NodeCount(), 0);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizers' own memory would be counted too
  for (const ToolRun* run : {&refused, &taken}) {
    // A peak of 0 would mean that nothing was measured, and the limit below would then pass
    // without saying anything.
    EXPECT_GT(run->peak_kib, 0);
    // The limit is 100 MiB for a file of 16, about six bytes for each bracket. A tree holding an
    // object for each array would need far more.
    EXPECT_LT(run->peak_kib, 100 * 1024);
  }
#endif
}

TEST_F(KorvaleNetExchangeTest, AnEdgeListAndItsNodeListCarryTheDescriptionsThere) {
  const std::string file = Save(SampleNetwork());
  const ToolRun exported = KorvaleNet({"export", "--format", "csv", "--nodes", Path("nodes.csv"), file});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  const std::string nodes = ReadWhole(Path("nodes.csv"));
  // Checks the header and the first row by their bytes. The description holds a comma and quotes,
  // so the field is quoted and its quotes are doubled. The next row begins with 3, as node 2 is
  // not in use.
  EXPECT_EQ(nodes.substr(0, nodes.find("\r\n3,")), "number,description\r\n1,\"Input, \"\"raw\"\" signal\"");
  Write("links.csv", exported.out);
  const ToolRun imported = KorvaleNet({"import", Path("links.csv"), Path("BACK"), "--nodes", Path("nodes.csv")});
  ASSERT_EQ(imported.status, 0) << imported.err;
  // The links, the nodes and their descriptions (a NUL becomes the blank it shows as) come back.
  const ToolRun again = KorvaleNet({"export", "--format=csv", Path("BACK"), "--nodes", Path("nodes-again.csv")});
  // The second export is made from the file just imported, so any loss on the way out or back in
  // would show as a difference between the two edge lists or the two node lists.
  EXPECT_EQ(again.out, exported.out);
  EXPECT_EQ(ReadWhole(Path("nodes-again.csv")), nodes);
  EXPECT_EQ(ImportedFrom(Path("BACK")).nodes, ImportedFrom(file).nodes);

  // Kept because one case below gives the network file as the place for the node list as well, and
  // it has to come through unharmed.
  const std::string file_bytes = ReadWhole(file);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  // The node list may not replace FILE, nor go to standard output, where the edge list already
  // goes. In the last case FILE cannot be read, and the node list must not appear on its own.
  // Status 1 again stands for the one output that cannot be written.
  const std::vector<Case> cases = {
      {{"export", "--nodes", Path("n.csv"), file}, 2,
       "korvale-net: --nodes goes with an edge list (--format csv); 'korvale-net export --help' shows the usage\n"},
      {{"export", "--format", "csv", "--nodes", file, file}, 2,
       "korvale-net: --nodes " + file + " is FILE itself; 'korvale-net export --help' shows the usage\n"},
      {{"export", "--format", "csv", "--nodes", "-", file}, 2,
       "korvale-net: --nodes needs a file: standard output takes the edge list; 'korvale-net export --help' shows the usage\n"},
      {{"export", "--format", "csv", "--nodes", Path("no-folder/n.csv"), file}, 1,
       "korvale-net: " + Path("no-folder/n.csv") + ": No such file or directory\n"},
      {{"export", "--format", "csv", "--nodes", Path("n.csv"), Path("none")}, 2, "korvale-net: " + Path("none") + ": No such file or directory\n"},
  };
  const std::set<std::string> before = Names();
  for (const Case& c : cases) {
    const ToolRun run = KorvaleNet(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[2];
    EXPECT_EQ(run.err, c.error);
    // Holds for the folder that does not exist as well: when the node list cannot be written, the
    // edge list is not printed either, so a caller never gets half of the pair.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(ReadWhole(file), file_bytes);
  }
}
}  // namespace
}  // namespace korvale::testing
