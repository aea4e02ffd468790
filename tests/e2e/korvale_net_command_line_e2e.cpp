// korvale-net's FILE as standard input and pipes, an import that would write over its input, and
// its manners on the command line: help within 80 columns, help COMMAND, names near a mistyped
// one, surplus operands.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tool_run.h"
#include "e2e/wide_lines.h"
#include "network/network.h"
#include "storage/network_file.h"

namespace korvale::testing {
namespace {

// Writes bytes into a pipe, or into a FIFO once a reader opens it, from a thread of its own, with
// SIGPIPE blocked there: a reader that stops early ends only the writing. Endless writes the bytes
// over and over until the reader goes; held keeps the pipe open after the bytes until the feed
// goes, as a writer that does not end.
class Feed {
 public:
  enum class After { Close, Repeat, Hold };

  explicit Feed(std::string bytes, After after = After::Close) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    read_end_ = ends[0];
    Start(ends[1], std::move(bytes), after);
  }

  // A writer of the FIFO at path, which waits for the reader that opens it.
  Feed(const fs::path& path, std::string bytes) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no FIFO");
    writer_ = std::thread([this, path, bytes = std::move(bytes)] {
      BlockSigpipe();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      int fd = -1;
      while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // no reader yet
      if (fd < 0) return;
      ::fcntl(fd, F_SETFL, 0);
      WriteAll(fd, bytes);
      ::close(fd);
    });
  }

  ~Feed() {
    stop_ = true;
    if (read_end_ >= 0) ::close(read_end_);
    release_.set_value();
    writer_.join();
  }

  Feed(const Feed&) = delete;
  Feed& operator=(const Feed&) = delete;

  int read_end() const { return read_end_; }

 private:
  static void BlockSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  }

  // false once the reader has gone.
  static bool WriteAll(int fd, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return false;
      at += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  void Start(int write_end, std::string bytes, After after) {
    writer_ = std::thread([this, write_end, bytes = std::move(bytes), after] {
      BlockSigpipe();
      while (WriteAll(write_end, bytes) && after == After::Repeat && !stop_) {
      }
      if (after == After::Hold) release_.get_future().wait();
      ::close(write_end);
    });
  }

  int read_end_ = -1;
  std::atomic<bool> stop_{false};
  std::promise<void> release_;
  std::thread writer_;
};

class KorvaleNetCommandLineTest : public ToolTest {
 protected:
  // The run of args with FILE replaced by name.
  static std::vector<std::string> Named(std::vector<std::string> args, const std::string& name) {
    for (std::string& arg : args)
      if (arg == "FILE") arg = name;
    return args;
  }

  static std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
  }

  // How the run on a stream of bytes goes, given as name: "-" and "/dev/stdin" on standard input
  // (a pipe), "/dev/fd/3" a pipe as «<(...)» gives one, "FIFO" a FIFO of the scratch folder.
  ToolRun OnStream(const std::vector<std::string>& args, const std::string& name, const std::string& bytes,
                   Feed::After after = Feed::After::Close) {
    RunOptions options;
    if (name == "FIFO") {
      Feed feed(dir_ / "FIFO", bytes);
      const ToolRun run = KorvaleNet(Named(args, (dir_ / "FIFO").string()), options);
      return run;
    }
    Feed feed(bytes, after);
    (name == "/dev/fd/3" ? options.third_fd : options.input_fd) = feed.read_end();
    return KorvaleNet(Named(args, name), options);
  }

  void Write(const std::string& name, const std::string& bytes) { std::ofstream(dir_ / name, std::ios::binary) << bytes; }
};

TEST_F(KorvaleNetCommandLineTest, EveryCommandThatReadsANetworkTakesStandardInputAndPipes) {
  const std::string file = Save(Diamond());
  const std::string bytes = ReadWhole(file);
  const std::vector<std::vector<std::string>> commands = {
      {"check", "FILE"},
      {"dot", "FILE"},
      {"export", "FILE"},
      {"export", "--format", "graphml", "FILE"},
      {"paths", "FILE", "1", "4"},
      {"paths", "--count", "FILE", "1", "4"},
      {"paths", "FILE", "1", "4", "--strongest", "--format=json"},
      {"paths", "FILE", "1", "9"},  // a node not in use, named in the stream's name
  };
  for (const std::vector<std::string>& command : commands) {
    const ToolRun from_file = KorvaleNet(Named(command, file));
    ASSERT_EQ(from_file.err.empty(), from_file.status == 0) << command[0] << from_file.err;
    for (const std::string name : {"-", "/dev/stdin", "/dev/fd/3", "FIFO"}) {
      SCOPED_TRACE(command[0] + " " + command.back() + " on " + name);
      const ToolRun run = OnStream(command, name, bytes);
      const std::string shown = name == "-" ? "standard input" : name == "FIFO" ? (dir_ / "FIFO").string() : name;
      EXPECT_EQ(run.status, from_file.status);
      EXPECT_EQ(run.out, Replaced(from_file.out, file, shown));
      EXPECT_EQ(run.err, Replaced(from_file.err, file, shown));
      fs::remove(dir_ / "FIFO");
    }
    // Standard input redirected from the file itself.
    RunOptions redirected;
    redirected.input = file;
    const ToolRun run = KorvaleNet(Named(command, "-"), redirected);
    EXPECT_EQ(run.out, Replaced(from_file.out, file, "standard input"));
    EXPECT_EQ(run.status, from_file.status);
  }
}

TEST_F(KorvaleNetCommandLineTest, AStreamIsReadAsFarAsAFileAndNoFurther) {
  const std::string sound = NetworkFileBytes(Diamond());
  std::string faulty = sound;
  faulty.replace(faulty.find("\r\n", 50 * 82 + 9 * 100) + 2, 3, "x,0");  // a line of the records
  const std::string unended = sound.substr(0, sound.size() - 1);         // without its 0x1A
  const std::size_t limit = NETWORK_FILE_SIZE_LIMIT;
  const std::string rest = sound.substr(sound.find('\n') + 1);
  struct Case {
    std::string what;
    std::string bytes;
    int status;
  };
  const std::vector<Case> cases = {
      {"a network file", sound, 0},
      {"a fault in a record", faulty, 2},
      {"junk past the limit after the last line", unended + std::string(2 * limit, 'x'), 0},
      {"no line end within the limit", std::string(2 * limit, '\0'), 2},
      {"a first line ending on the limit's last byte", std::string(limit - 2, 'd') + "\r\n" + rest, 2},
      {"a first line ending past the limit", std::string(limit - 1, 'd') + "\r\n" + rest, 2},
      {"a network whose last line ends just within the limit", std::string(limit - 3 - rest.size(), 'd') + "\r\n" + rest, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("AS-FILE", c.bytes);
    const std::string file = (dir_ / "AS-FILE").string();
    const ToolRun from_file = KorvaleNet({"check", file});
    EXPECT_EQ(from_file.status, c.status) << from_file.err;
    const ToolRun run = OnStream({"check", "FILE"}, "-", c.bytes);
    EXPECT_EQ(run.status, from_file.status);
    EXPECT_EQ(run.out, Replaced(from_file.out, file, "standard input"));
    EXPECT_EQ(run.err, Replaced(from_file.err, file, "standard input"));
  }
  EXPECT_EQ(OnStream({"check", "FILE"}, "-", std::string(limit - 1, 'd') + "\r\n" + rest).err,
            "standard input: line 1: the file goes on past 1048576 bytes, further than any network file\n");

  // A stream without end is read to the limit and refused; one kept open after a whole network
  // is not waited for.
  ToolRun run = OnStream({"check", "FILE"}, "-", "x\r\n", Feed::After::Repeat);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "standard input: line 51: item 1 is not a number\n");
  run = OnStream({"check", "FILE"}, "/dev/fd/3", sound, Feed::After::Hold);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "/dev/fd/3: a network of 5 nodes\n");
}

TEST_F(KorvaleNetCommandLineTest, ImportNeverWritesOverItsInput) {
  const std::string file = Save(Diamond());
  const ToolRun exported = KorvaleNet({"export", file});
  ASSERT_EQ(exported.status, 0) << exported.err;
  Write("net.json", exported.out);
  Write("links.csv", "from,to,value\r\n1,2,0.5\r\n");
  Write("nodes.csv", "number,description\r\n1,Eye\r\n2,Arm\r\n");
  const std::string json = (dir_ / "net.json").string(), links = (dir_ / "links.csv").string(),
                    nodes = (dir_ / "nodes.csv").string();
  fs::create_symlink(json, dir_ / "link.json");
  fs::create_hard_link(json, dir_ / "hard.json");
  const std::string link = (dir_ / "link.json").string(), hard = (dir_ / "hard.json").string();
  struct Case {
    std::vector<std::string> args;
    std::string input;  // standard input
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"import", json, json}, "/dev/null", "'" + json + "' and '" + json + "' are the same file"},
      {{"import", json, link}, "/dev/null", "'" + json + "' and '" + link + "' are the same file"},
      {{"import", link, json}, "/dev/null", "'" + link + "' and '" + json + "' are the same file"},
      {{"import", json, hard}, "/dev/null", "'" + json + "' and '" + hard + "' are the same file"},
      {{"import", "-", json}, json, "standard input and '" + json + "' are the same file"},
      {{"import", links, nodes, "--nodes", nodes}, "/dev/null", "'" + nodes + "' and '" + nodes + "' are the same file"},
  };
  const std::string json_bytes = ReadWhole(json), nodes_bytes = ReadWhole(nodes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    RunOptions options;
    options.input = c.input;
    const ToolRun run = KorvaleNet(c.args, options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korvale-net: " + c.error + "\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadWhole(json), json_bytes);
    EXPECT_EQ(ReadWhole(nodes), nodes_bytes);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.json"));
  }
  // Another file, and standard output, are written as before.
  ToolRun run = KorvaleNet({"import", json, (dir_ / "NET2").string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadWhole(dir_ / "NET2"), ReadWhole(file));
  RunOptions from_json;
  from_json.input = json;
  run = KorvaleNet({"import", "-", "-"}, from_json);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadWhole(file));
}

// The names of the commands the help lists: its lines «  NAME ...» under «Commands:».
std::vector<std::string> ListedCommands(const std::string& help) {
  std::vector<std::string> names;
  const std::regex command_line("\n  ([a-z]+)[ \n]");
  const std::string commands = help.substr(help.find("Commands:"));
  for (std::sregex_iterator it(commands.begin(), commands.end(), command_line), end; it != end; ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST_F(KorvaleNetCommandLineTest, HelpStaysWithinEightyColumns) {
  const ToolRun help = KorvaleNet({"--help"});
  ASSERT_EQ(help.status, 0);
  EXPECT_THAT(e2e::WideLines(help.out), ::testing::IsEmpty());
  EXPECT_EQ(KorvaleNet({"help"}).out, help.out);
  const std::vector<std::string> commands = ListedCommands(help.out);
  EXPECT_THAT(commands, ::testing::ElementsAre("paths", "export", "import", "dot", "check", "help"));
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const ToolRun own = KorvaleNet({command, "--help"});
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_TRUE(own.out.starts_with("Usage: korvale-net " + command) || command == "help") << own.out;
    EXPECT_THAT(e2e::WideLines(own.out), ::testing::IsEmpty());
    const ToolRun asked = KorvaleNet({"help", command});
    EXPECT_EQ(asked.status, 0) << asked.err;
    EXPECT_EQ(asked.out, own.out);
  }
  // A synopsis too long for a line goes on under its operands.
  EXPECT_THAT(KorvaleNet({"help", "paths"}).out,
              ::testing::StartsWith("Usage: korvale-net paths FILE FROM TO [--limit N] [--count]\n"
                                    "                         [--strongest[=K] | --weakest[=K]]"));
}

TEST_F(KorvaleNetCommandLineTest, MistypedNamesAndSurplusOperandsAreNamed) {
  const std::string file = Save(Diamond());
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole of standard error
  };
  const std::vector<Case> cases = {
      {{"pahts", file, "1", "4"}, "unknown command 'pahts' (did you mean 'paths'?); 'korvale-net --help' shows the usage"},
      {{"exprot", file}, "unknown command 'exprot' (did you mean 'export'?); 'korvale-net --help' shows the usage"},
      {{"hlep"}, "unknown command 'hlep' (did you mean 'help'?); 'korvale-net --help' shows the usage"},
      {{"help", "chek"}, "unknown command 'chek' (did you mean 'check'?); 'korvale-net --help' shows the usage"},
      {{"route"}, "unknown command 'route'; 'korvale-net --help' shows the usage"},
      {{"paths", file, "1", "4", "--cuont"},
       "unknown option --cuont (did you mean --count?); 'korvale-net paths --help' shows the usage"},
      {{"export", "--fromat=csv", file},
       "unknown option --fromat (did you mean --format?); 'korvale-net export --help' shows the usage"},
      {{"check", file, "--hepl"}, "unknown option --hepl (did you mean --help?); 'korvale-net check --help' shows the usage"},
      {{"--verison"}, "unknown option --verison (did you mean --version?); 'korvale-net --help' shows the usage"},
      {{"paths", file, "1", "4", "--fast"}, "unknown option --fast; 'korvale-net paths --help' shows the usage"},
      {{"check", file, "NET2"}, "too many operands: 'NET2' (check takes FILE); 'korvale-net check --help' shows the usage"},
      {{"dot", "--", file, "-x"}, "too many operands: '-x' (dot takes FILE); 'korvale-net dot --help' shows the usage"},
      {{"paths", file, "1", "4", "9", "10"},
       "too many operands: '9', '10' (paths takes FILE FROM TO); 'korvale-net paths --help' shows the usage"},
      {{"import", "a.json", "NET2", "NET3"},
       "too many operands: 'NET3' (import takes INPUT OUTPUT); 'korvale-net import --help' shows the usage"},
      {{"help", "paths", "dot"}, "too many operands: 'dot' (help takes COMMAND); 'korvale-net --help' shows the usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    const ToolRun run = KorvaleNet(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korvale-net: " + c.error + "\n");
    EXPECT_EQ(run.out, "");
  }
  // K of --strongest as the operand after it is no surplus; help asked for is shown.
  EXPECT_EQ(KorvaleNet({"paths", file, "1", "4", "--strongest", "2"}).status, 0);
  const ToolRun help = KorvaleNet({"check", file, "NET2", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, ::testing::StartsWith("Usage: korvale-net check FILE\n"));
}

}  // namespace
}  // namespace korvale::testing
