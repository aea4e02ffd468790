// The whole program under hostile input: long seeded streams of random keys drive the headless
// program through its menu and every dialogue. After each command the network and the screen must
// still be sound, and what the program tells must be so: a file it says it saved reads back as the
// network, a network it says it loaded is the file's, and every path it shows is the path enumerator's
// next one for that request. Every command of the menu must have completed in each run. A
// sanitizer build turns any memory or undefined-behaviour fault into a failure.
//
// Every run is fixed by its seed (for one standard library), so a failure report's seed replays it.
// The budget is small enough for every test run. For a longer local run:
//   KORVALE_FUZZ_KEYS   keys per seed (default 60000)
//   KORVALE_FUZZ_ROUNDS seeds per test case (default 1)
//   KORVALE_FUZZ_SEED   adds WholeProgramFuzzReplay.ReplaysOneSeed, which runs only that seed, as a
//                       failure report prints it (run korvale_tests itself with the filter)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "app/title_screen.h"
#include "commands/program.h"
#include "commands/traps.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "network/network.h"
#include "network/path_enumerator.h"
#include "storage/network_file.h"
#include "storage/network_file_samples.h"
#include "support/print_capture.h"
#include "text/code_page_437.h"
#include "text/number_text.h"

namespace korvale {
namespace {

namespace fs = std::filesystem;

std::size_t EnvNumber(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

std::size_t KeysPerSeed() { return EnvNumber("KORVALE_FUZZ_KEYS", 60000); }
std::size_t RoundsPerCase() { return EnvNumber("KORVALE_FUZZ_ROUNDS", 1); }

std::string RowOf(const Screen& screen, int row) {
  std::string text(SCREEN_COLUMNS, ' ');
  const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < cells.size(); ++i)
    if (cells[i].ch != 0) text[i] = static_cast<char>(cells[i].ch);
  return text;
}

// The whole screen as one text, rows one after another.
std::string ScreenText(const Screen& screen) {
  std::string text;
  text.reserve(SCREEN_ROWS * SCREEN_COLUMNS);
  for (int row = 1; row <= SCREEN_ROWS; ++row) text += RowOf(screen, row);
  return text;
}

// A key as it reads in a failure report: printable ASCII as itself, others as <code> or <0,scan>.
std::string KeyText(const Key& key) {
  if (key.size() == 1 && key[0] >= 32 && key[0] < 127 && key[0] != '<') return key;
  std::string text = "<";
  for (std::size_t i = 0; i < key.size(); ++i)
    text += (i > 0 ? "," : "") + std::to_string(static_cast<unsigned char>(key[i]));
  return text + ">";
}

enum class LineKind { Number, Target, Value, Text, SessionText, FileName };

// Every line the program reads, by the prompt just above it (the nearest row that holds one of
// these texts, at most two rows up, past a description), and what it asks for. A line read under
// any other prompt is a fault: a reworded prompt must not quietly change what the run types.
struct Prompt {
  std::string_view text;
  LineKind kind;
};
constexpr Prompt PROMPTS[] = {
    {"enter ENDX when done.", LineKind::SessionText},
    {"Enter up to an eight character file save name:", LineKind::FileName},
    {"Enter up to an eight character input file name:", LineKind::FileName},
    {"Enter its 80 character/1 line description:", LineKind::Text},
    {"Enter new, up to 80 character/1 line description:", LineKind::Text},
    {" enter up to a 80 character/1 line description:", LineKind::Text},
    {"Enter new numeric value:", LineKind::Value},
    {"(press <return/enter> for default value of zero)", LineKind::Value},
    {"Enter Node # to be added:", LineKind::Number},
    {"Enter Node # for which a new description will be used:", LineKind::Number},
    {"Enter 'From Node' node #:", LineKind::Number},
    {"Enter 'To Node' node #:", LineKind::Target},
    {"Enter the FROM node:", LineKind::Number},
    {" TO what node number?", LineKind::Target},
    {" TO what other node number?", LineKind::Target},
    {"Enter node # to be deleted:", LineKind::Number},
    {"(Enter <return/end> to exit)", LineKind::Number},
    {"Enter node # to be temporarily shut down:", LineKind::Number},
    {"Enter node # to be returned to normal:", LineKind::Number},
};

// The rows' texts without their trailing blanks; rows[r - 1] is row r.
using Rows = std::array<std::string, SCREEN_ROWS>;

// Whether the row begins with text, read from its cells (most reads look at screens that hold
// nothing to check; this keeps them cheap).
bool RowStartsWith(const Screen& screen, int row, std::string_view text) {
  const auto& cells = screen.cells[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < text.size(); ++i)
    if (cells[i].ch != static_cast<unsigned char>(text[i])) return false;
  return true;
}

Rows TrimmedRows(const Screen& screen) {
  Rows rows;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::string& text = rows[static_cast<std::size_t>(row - 1)];
    text = RowOf(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
  }
  return rows;
}

// What the program tells, checked against what is so, at every key read: the file named in
// "Information now saved in file X." reads back as the network; after "Information now loaded from
// file X." the network is the file's; each path screen shows the path enumerator's next
// path for its request, and "No path, or further paths, found..." comes when it has none left.
class BehaviourWatch {
 public:
  void set_network(const Network* network) {
    network_ = network;
    request_.reset();
  }
  const std::string& fault() const { return fault_; }
  int saves_checked() const { return saves_; }
  int loads_checked() const { return loads_; }
  int paths_checked() const { return paths_; }
  int path_ends_checked() const { return path_ends_; }

  void Seen(const Screen& screen) {
    if (!fault_.empty() || network_ == nullptr) return;
    bool told_saved = false, told_loaded = false, told_no_path = false;
    for (int row = 1; row <= SCROLL_ROWS; ++row) {
      told_saved = told_saved || RowStartsWith(screen, row, SAVED);
      told_loaded = told_loaded || RowStartsWith(screen, row, LOADED);
      told_no_path = told_no_path || RowStartsWith(screen, row, NO_PATH);
    }
    const bool path_screen = RowStartsWith(screen, 1, "For Node #");
    if (!told_saved && !told_loaded && !told_no_path && !path_screen) {
      request_.reset();  // the path finder asks for a new request, or another command runs
      return;
    }
    const Rows rows = TrimmedRows(screen);
    for (const std::string& text : rows) {
      if (text.starts_with(SAVED)) CheckFile(text.substr(SAVED.size()), "saved", saves_);
      if (text.starts_with(LOADED)) CheckFile(text.substr(LOADED.size()), "loaded", loads_);
    }
    if (path_screen && Holds(rows, "Find another path (Y/N)?")) {
      CheckPathScreen(rows);
    } else if (Holds(rows, NO_PATH)) {
      CheckPathsEnd();
    } else {
      request_.reset();  // the path finder asks for a new request, or another command runs
    }
  }

 private:
  static constexpr std::string_view SAVED = "Information now saved in file ";
  static constexpr std::string_view LOADED = "Information now loaded from file ";
  static constexpr std::string_view NO_PATH = "No path, or further paths, found...";

  // The paths of one request, as far as the screens have shown them.
  struct Request {
    int from = 0;
    int to = 0;
    std::unique_ptr<PathEnumerator> paths;
    int shown = 0;
  };

  static bool Holds(const Rows& rows, std::string_view text) {
    return std::find(rows.begin(), rows.end(), text) != rows.end();
  }

  void Fail(std::string what) {
    if (fault_.empty()) fault_ = std::move(what);
  }

  // told: "NAME." as the message ends; the name is as typed, in code page 437.
  void CheckFile(const std::string& told, const char* verb, int& checked) {
    if (told.empty() || told.back() != '.') return Fail(std::string("a message of a file ") + verb + " without its full stop");
    const std::string name = told.substr(0, told.size() - 1);
    try {
      // A save keeps each value to the 7 significant digits of the number text form.
      const bool saved = std::string_view(verb) == "saved";
      if (const std::string part = FirstDifference(ReadNetworkFile(Cp437ToUtf8(name)), *network_, saved); !part.empty())
        return Fail("the network and the file '" + name + "' differ after \"Information now " + verb + "\" in " + part);
    } catch (const StepFailure& failure) {
      return Fail("the file '" + name + "' does not read after \"Information now " + verb + "\": " + failure.what());
    }
    ++checked;
  }

  // The first part of nodes 1 to NODE_LIMIT where the file's network and the program's differ, or
  // ""; with as_shown, values count as equal when their number text forms are.
  static std::string FirstDifference(const Network& file, const Network& network, bool as_shown) {
    for (int n = 1; n <= NODE_LIMIT; ++n) {
      const std::string node = "node " + std::to_string(n);
      if (file.InUse(n) != network.InUse(n)) return "whether " + node + " is in use";
      if (file.DescriptionOf(n) != network.DescriptionOf(n)) return "the description of " + node;
      if (file.Status(n).Value() != network.Status(n).Value()) return "the link status of " + node;
      for (int s = 1; s <= NODE_LIMIT; ++s)
        if (file.TargetIn(n, s) != network.TargetIn(n, s)) return "slot " + std::to_string(s) + " of " + node;
      for (int t = 1; t <= NODE_LIMIT; ++t) {
        const float a = file.Value(n, t);
        const float b = network.Value(n, t);
        if (as_shown ? BareNumberText(a) != BareNumberText(b) : a != b)
          return "the value of the link from " + std::to_string(n) + " to " + std::to_string(t);
      }
    }
    return "";
  }

  void CheckPathScreen(const Rows& rows) {
    const auto row_text = [&](int row) -> const std::string& { return rows[static_cast<std::size_t>(row - 1)]; };
    const std::string& number_row = row_text(2);
    const std::size_t arrow = number_row.find("->");
    if (!number_row.starts_with("Path Number:") || arrow == std::string::npos) return Fail("a path screen without its number");
    const int number = static_cast<int>(NumberFromText(number_row.substr(12, arrow - 12)));
    // The path's nodes, from row 3 to the row of its links.
    std::vector<int> nodes;
    int row = 3;
    for (; row < SCROLL_ROWS && !row_text(row).starts_with("Node connections required ="); ++row) {
      const std::string& text = row_text(row);
      for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos;) {
        const std::size_t end = text.find(' ', at);
        nodes.push_back(static_cast<int>(NumberFromText(text.substr(at, end - at))));
        at = end == std::string::npos ? end : text.find_first_not_of(' ', end);
      }
    }
    if (row >= SCROLL_ROWS || nodes.size() < 2) return Fail("a path screen without its path or its links");
    const float links = NumberFromText(row_text(row).substr(27));
    const std::string& sum_row = row_text(row + 1);
    const std::size_t sum_at = sum_row.find_first_not_of(' ', 9);
    if (!sum_row.starts_with("Path Sum=") || sum_at == std::string::npos) return Fail("a path screen without its Path Sum");
    const std::string sum = sum_row.substr(sum_at);

    if (number == 1) {
      request_ = Request{nodes.front(), nodes.back(), std::make_unique<PathEnumerator>(*network_, nodes.front(), nodes.back()), 0};
    }
    if (!request_ || request_->from != nodes.front() || request_->to != nodes.back())
      return Fail("path " + std::to_string(number) + " of a request whose path 1 was not shown");
    if (number == request_->shown) return;  // the same screen, read again
    if (number != request_->shown + 1)
      return Fail("path " + std::to_string(number) + " follows path " + std::to_string(request_->shown));
    CheckHeading(row_text(1));
    PathEnumerator& paths = *request_->paths;
    if (!paths.Next()) return Fail("path " + std::to_string(number) + " is shown; the enumerator has no more");
    ++request_->shown;
    const std::vector<int> expected(paths.PathList().begin(), paths.PathList().end());
    if (nodes != expected) return Fail("path " + std::to_string(number) + " is not the enumerator's");
    if (links != static_cast<float>(paths.Links()))
      return Fail("path " + std::to_string(number) + " shows " + BareNumberText(links) + " links, not " +
                  std::to_string(paths.Links()));
    if (sum != BareNumberText(paths.PathSum()))
      return Fail("path " + std::to_string(number) + " shows the Path Sum " + sum + ", not " + BareNumberText(paths.PathSum()));
    ++paths_;
  }

  // «For Node # 3.4  to Node # 9»: the From node as typed, which rounds to the path's first node,
  // and the To node, its last.
  void CheckHeading(const std::string& heading) {
    const std::size_t to_at = heading.find(" to Node #");
    if (to_at == std::string::npos) return Fail("a path screen without its To node");
    const float from_typed = NumberFromText(heading.substr(10, to_at - 10));
    const float to = NumberFromText(heading.substr(to_at + 10));
    if (std::fabs(from_typed - static_cast<float>(request_->from)) > 0.5001f || to != static_cast<float>(request_->to))
      Fail("the path screen's heading \"" + heading + "\" is not its path's request");
  }

  void CheckPathsEnd() {
    if (!request_) return;  // a request without any path: nothing was shown to check against
    if (request_->paths->Next())
      Fail("\"No path, or further paths, found...\" after path " + std::to_string(request_->shown) +
           "; the enumerator has another");
    ++path_ends_;
    request_.reset();
  }

  const Network* network_ = nullptr;
  std::optional<Request> request_;
  std::string fault_;
  int saves_ = 0;
  int loads_ = 0;
  int paths_ = 0;
  int path_ends_ = 0;
};

// A keyboard that makes up its keys as the program asks for them, from a seeded generator and the
// screen of the moment: menu choices at the menu, whole lines where a line is read (numbers, names,
// descriptions, end words, over-long lines), mostly Y and N where one key is taken; and, everywhere,
// now and then a key that does not belong there. When the budget is spent the script runs out and
// the next blocking read throws ScriptExhausted, the normal end of a run.
//
// '/' is never typed: a file name is handed to the file system as typed, and only names without a
// slash are sure to stay inside the scratch folder.
class FuzzKeyboard : public HeadlessDevice {
 public:
  FuzzKeyboard(std::uint32_t seed, std::size_t budget) : random_(seed), budget_(budget) {}

  // The network of the program being driven: node numbers are drawn from its nodes in use as
  // often as from anywhere, so that dialogues which ask again until they get a node get one.
  void set_network(const Network* network) {
    network_ = network;
    watch_.set_network(network);
  }

  std::size_t keys_read() const { return read_; }
  bool spent() const { return generated_ >= budget_; }
  const BehaviourWatch& watch() const { return watch_; }
  // How often a line was read under each of PROMPTS.
  const std::array<int, std::size(PROMPTS)>& prompts_seen() const { return prompts_seen_; }
  // The first fault the keyboard met itself: a line read under a prompt it does not know.
  const std::string& fault() const { return fault_; }

  // The keys read last, oldest first.
  std::string RecentKeys() const {
    std::string text;
    for (const Key& key : recent_) text += KeyText(key);
    return text;
  }

  void Present(const Screen& screen) override {
    screen_ = &screen;
    HeadlessDevice::Present(screen);
  }

  Key ReadKey(bool wait) override {
    if (screen_ != nullptr) watch_.Seen(*screen_);
    if (wait && keys_left() == 0 && !spent() && screen_ != nullptr) Generate(*screen_);
    Key key = HeadlessDevice::ReadKey(wait);
    if (!key.empty()) {
      ++read_;
      recent_.push_back(key);
      if (recent_.size() > RECENT_KEYS) recent_.pop_front();
    }
    return key;
  }

 private:
  static constexpr std::size_t RECENT_KEYS = 160;

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <class T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[static_cast<std::size_t>(Uniform(0, static_cast<int>(N) - 1))];
  }
  const char* Pick(std::initializer_list<const char*> items) {
    return items.begin()[Uniform(0, static_cast<int>(items.size()) - 1)];
  }

  void Push(const Key& key) {
    Press(key);
    ++generated_;
  }
  void PushText(std::string_view text) {
    for (char ch : text) Push(Key(1, ch));
  }

  void Generate(const Screen& screen) {
    if (screen.cursor_shown) {
      Line(screen);
      return;
    }
    const std::string text = ScreenText(screen);
    if (RowOf(screen, 23).find("Enter desired TWO digit number...") != std::string::npos) {
      MenuChoice();
    } else if (text.find("Are you sure you want to quit") != std::string::npos) {
      // Quitting ends this run of the program; mostly stay.
      const int roll = Uniform(0, 99);
      Push(roll < 78 ? "N" : roll < 84 ? "n" : roll < 94 ? "Y" : roll < 97 ? " " : StrayKey());
    } else if (text.find("Hit Space Bar To Continue") != std::string::npos) {
      Push(Chance(0.8) ? Key(" ") : StrayKey());
    } else if (text.find("Find another path (Y/N)?") != std::string::npos) {
      // Mostly on to the next path, so that requests are followed to their end.
      Push(Chance(0.8) ? Key("Y") : Chance(0.7) ? Key("N") : StrayKey());
    } else {
      SingleKey();
    }
  }

  void MenuChoice() {
    const int roll = Uniform(0, 99);
    std::string choice;
    // The quit entry is the last; every other entry is a command.
    const int last = static_cast<int>(MENU_ENTRIES.size()) - 1;
    if (roll < 90) {
      choice = korvale::MenuChoice(static_cast<std::size_t>(Uniform(0, last - 1)));
    } else if (roll < 93) {
      choice = korvale::MenuChoice(static_cast<std::size_t>(last));
    } else {
      static const char* const junk[] = {"1\r", "18", "00", "0A", "99", "1 ", " 1", "\r\r", "ab", "7\b"};
      choice = Pick(junk);
      if (Chance(0.3)) choice[static_cast<std::size_t>(Uniform(0, 1))] = '\x1b';
    }
    PushText(choice);
  }

  // A key outside the dialogue's expectations.
  Key StrayKey() {
    switch (Uniform(0, 9)) {
      case 0: return keys::Enter;
      case 1: return keys::Backspace;
      case 2: return keys::Escape;
      case 3: return " ";
      case 4: return Key(1, static_cast<char>('0' + Uniform(0, 9)));
      case 5: return Key(1, static_cast<char>('A' + Uniform(0, 25)));
      case 6: return Key(1, static_cast<char>(Uniform(1, 31)));
      case 7: return Key(1, static_cast<char>(Uniform(128, 255)));
      case 8: {
        static const Key scans[] = {keys::Up,     keys::Down,   keys::Left,   keys::Right,
                                    keys::Home,   keys::End,    keys::PageUp, keys::PageDown,
                                    keys::Insert, keys::Delete, keys::Function(1), keys::Function(10)};
        return Pick(scans);
      }
      default: {
        const int ch = Uniform(32, 126);
        return Key(1, static_cast<char>(ch == '/' ? '.' : ch));
      }
    }
  }

  void SingleKey() {
    const int roll = Uniform(0, 99);
    Push(roll < 45 ? "Y" : roll < 70 ? "N" : roll < 77 ? "y" : roll < 82 ? "n" : StrayKey());
  }

  // What the prompt above the input position asks for: the nearest row up that holds a prompt.
  LineKind KindOf(const Screen& screen) {
    for (int row = screen.cursor_row; row >= std::max(1, screen.cursor_row - 2); --row) {
      const std::string text = RowOf(screen, row);
      for (std::size_t i = 0; i < std::size(PROMPTS); ++i) {
        if (text.find(PROMPTS[i].text) == std::string::npos) continue;
        ++prompts_seen_[i];
        return PROMPTS[i].kind;
      }
    }
    if (fault_.empty()) fault_ = "a line is read under a prompt the fuzz keyboard does not know";
    return LineKind::Number;
  }

  void Line(const Screen& screen) {
    LineKind kind = KindOf(screen);
    if (Chance(0.08)) kind = static_cast<LineKind>(Uniform(0, 5));
    std::string line;
    switch (kind) {
      case LineKind::Number: line = NodeNumber(); break;
      case LineKind::Target: line = TargetNumber(); break;
      case LineKind::Value: line = Chance(0.5) ? ValueText() : NodeNumber(); break;
      case LineKind::Text: line = Text(); break;
      case LineKind::SessionText: line = SessionText(); break;
      case LineKind::FileName: line = FileName(); break;
    }
    TypeWithNoise(line);
    Push(keys::Enter);
    if (kind == LineKind::Number) {
      const std::optional<std::int16_t> node = RoundToWhole(NumberFromText(line));
      last_node_ = node && IsNodeNumber(*node) ? *node : 0;
    }
    if (Chance(0.02)) {
      // Typed ahead: whatever the dialogue reads next takes them.
      for (int i = Uniform(1, 4); i > 0; --i) Push(StrayKey());
    }
  }

  // Types the line, now and then with editing keys, cursor keys or control codes among it.
  void TypeWithNoise(const std::string& line) {
    const bool noisy = Chance(0.07);
    for (char ch : line) {
      if (noisy && Chance(0.15)) {
        if (Chance(0.5)) {
          for (int i = Uniform(1, 3); i > 0; --i) Push(keys::Backspace);
        } else {
          Key stray = StrayKey();
          if (stray != keys::Enter) Push(stray);
        }
      }
      Push(Key(1, ch));
    }
    if (Chance(0.02)) {
      for (int i = Uniform(1, static_cast<int>(line.size()) + 3); i > 0; --i) Push(keys::Backspace);
    }
  }

  // A node number of the network that is in use (in_use) or free, at random; nothing when none
  // is. With live, only nodes in use whose links are in force as the commands leave them (status 1).
  std::optional<int> NodeOfNetwork(bool in_use, bool live = false) {
    if (network_ == nullptr) return std::nullopt;
    int found[NODE_LIMIT];
    int count = 0;
    for (int n = 1; n <= NODE_LIMIT; ++n)
      if (network_->InUse(n) == in_use && (!live || network_->Status(n).Linked())) found[count++] = n;
    if (count == 0) return std::nullopt;
    return found[Uniform(0, count - 1)];
  }

  int HighestInUse() const { return network_ != nullptr ? network_->TopNode() : 0; }

  // A TO node: often a target of the node last typed (a link to change, a path to find, a link
  // already there), or a free number below the highest node (a node made on the spot).
  std::string TargetNumber() {
    const int roll = Uniform(0, 99);
    if (roll < 45 && network_ != nullptr && last_node_ != 0) {
      int targets[NODE_LIMIT];
      int count = 0;
      for (const auto [slot, target] : network_->Targets(last_node_)) targets[count++] = target;
      if (count > 0) return std::to_string(targets[Uniform(0, count - 1)]);
    }
    if (roll < 80) {
      const int top = HighestInUse();
      if (const std::optional<int> free = NodeOfNetwork(false); free && *free < top) return std::to_string(*free);
    }
    return NodeNumber();
  }

  std::string NodeNumber() {
    // An empty line is how some dialogues are left.
    if (Chance(0.06)) return "";
    if (Chance(0.35)) {
      // Half of them with links in force: a FROM node whose links can be changed or followed.
      const bool live = Chance(0.5);
      if (const std::optional<int> node = NodeOfNetwork(true, live)) {
        static const char* const endings[] = {".4", ".5", ".6", ".0", "e0", " ", "x"};
        return std::to_string(*node) + (Chance(0.8) ? "" : Pick(endings));
      }
    }
    const int roll = Uniform(0, 99);
    if (roll < 25) return std::to_string(Uniform(1, 8));
    if (roll < 37) return std::to_string(Uniform(1, 50));
    if (roll < 60) {
      // Just inside and just outside every range a dialogue checks.
      const int top = HighestInUse();
      switch (Uniform(0, 5)) {
        case 0: return std::to_string(top + 1);
        case 1: return std::to_string(top) + Pick({".4", ".5", ".6"});
        case 2: {
          const std::optional<int> free = NodeOfNetwork(false);
          return free ? std::to_string(*free) : "0";
        }
        default: {
          static const char* const edges[] = {"0", "51", "50", "50.5", "50.49", "50.51", ".5", ".49",
                                              ".51", "-0", "-1", "52", "-.5", "1"};
          return Pick(edges);
        }
      }
    }
    if (roll < 72) {
      static const char* const fractions[] = {".5", ".4999", ".5001", ".25", ".75", ".6", ".4", ".1"};
      const int whole = Uniform(0, 50);
      return std::to_string(whole) + Pick(fractions);
    }
    if (roll < 80) {
      static const char* const large[] = {"99", "32767", "32768", "-32768", "-32769", "65536",
                                          "100000", "1E+07", "+3", "32767.5", "-32768.5"};
      return Pick(large);
    }
    if (roll < 90) {
      static const char* const forms[] = {"1e1",   "5E0",   "2.5D1", "1e38",  "1e39", "-1e39",
                                          "1e-45", "3E",    "4e+",   "&H1F",  "&O17", "&777",
                                          "&H",    "&H7FFF", "2e1",  ".05e2", "4.9999999", "49.5",
                                          "&H33",  "&62",   "5.1e1", "0.0000001"};
      return Pick(forms);
    }
    static const char* const junk[] = {" ", "abc", "-", ".", "+.", "1..2", "--3", " 7x",
                                       "\t5", "1,2", "3 4", "Y", "N", "ENDX"};
    return Pick(junk);
  }

  std::string ValueText() {
    const int roll = Uniform(0, 99);
    if (roll < 60) {
      char text[40];
      // Random draws stay one to a statement, so that a seed gives the same keys whatever order a
      // compiler evaluates operands in.
      const int exponent = Uniform(-12, 12);
      const double magnitude = std::pow(10.0, exponent) * Uniform(1, 999) / 100.0;
      const double value = Chance(0.3) ? -magnitude : magnitude;
      if (Chance(0.5))
        std::snprintf(text, sizeof text, "%g", value);
      else
        std::snprintf(text, sizeof text, "%.9f", value);
      return text;
    }
    static const char* const forms[] = {"",       "0",      "-",       ".",      "1e39",  "-1e39",
                                        "3.4E38", "1e-46",  "--1",     "1-2",    "1.2.3", "12abc34",
                                        "-.5",    "1E+07",  "9999999", "1234567.89", "x", "-0"};
    return Pick(forms);
  }

  std::string RandomText(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
      const int roll = Uniform(0, 99);
      char ch = roll < 75 ? static_cast<char>(Uniform(32, 126)) : static_cast<char>(Uniform(128, 255));
      if (ch == '/') ch = '\\';
      text += ch;
    }
    return text;
  }

  std::string Text() {
    const int roll = Uniform(0, 99);
    if (roll < 60) return RandomText(Uniform(0, 30));
    if (roll < 85) return RandomText(Uniform(31, 80));
    if (roll < 97) return RandomText(Uniform(81, 120));
    return RandomText(Uniform(200, 300));
  }

  std::string SessionText() {
    const int roll = Uniform(0, 99);
    if (roll < 18) {
      static const char* const ends[] = {"ENDX", "Endx", "endx"};
      return Pick(ends);
    }
    if (roll < 23) {
      static const char* const near[] = {"ENDx", "ENDX ", " ENDX", "eNDX", "END", "ENDXX"};
      return Pick(near);
    }
    return Text();
  }

  std::string FileName() {
    const int roll = Uniform(0, 99);
    if (roll < 60) {
      static const char* const names[] = {"NET1", "A", "SAMPLE", "FULL", "CHAIN", "FOREIGN", "BAD",
                                          "net1", "N2", "B.NET", "12345678", "LINKS"};
      return Pick(names);
    }
    if (roll < 75) return RandomText(Uniform(1, 8));
    if (roll < 87) return RandomText(Uniform(9, 14));
    static const char* const odd[] = {"", ".", "..", " ", "A B", "\xE9t\xE9", "-", "~"};
    return Pick(odd);
  }

  std::mt19937 random_;
  std::size_t budget_;
  std::size_t generated_ = 0;
  std::size_t read_ = 0;
  const Screen* screen_ = nullptr;
  const Network* network_ = nullptr;
  std::deque<Key> recent_;
  BehaviourWatch watch_;
  std::array<int, std::size(PROMPTS)> prompts_seen_{};
  int last_node_ = 0;  // the node the last number line designated, or 0
  std::string fault_;
};

// A fresh folder that is the current directory while it lives, two levels below the system's
// temporary folder, so that even «..» names a folder of this run.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::uint32_t seed) : previous_(fs::current_path()) {
    std::random_device entropy;
    root_ = fs::temp_directory_path() /
            ("korvale-fuzz-" + std::to_string(seed) + "-" + std::to_string(entropy()));
    fs::create_directories(root_ / "work");
    fs::current_path(root_ / "work");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  fs::path previous_;
  fs::path root_;
};

// Statuses that no command writes, which only a file made elsewhere brings; the reader takes any.
constexpr std::int16_t FOREIGN_STATUSES[] = {2, -7, 30000};

// What a file made elsewhere can hold and the reader still takes: the statuses above, a node in use
// with status 0 and targets, status 1 without targets, a shut-down status with targets, a link to
// itself, links to numbers not in use, a target twice, rows with links for numbers not in use,
// descriptions with control bytes, values at the edges of single precision. Written cell by cell,
// as such a file holds them.
Network ForeignNetwork() {
  NetworkTables tables;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 33}) {
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    testing::Describe(tables, n, "Foreign " + std::to_string(n) + " \r\t\x7f\x01");
  }
  const auto link = [&](int from, std::initializer_list<int> targets) {
    int slot = 1;
    for (int t : targets) {
      tables.LinkTable[from][slot] = static_cast<std::int16_t>(t);
      tables.ValueTable[from][t] = slot % 2 == 0 ? -3.4e38F : 1.0e-45F;
      slot += 2;
    }
  };
  tables.LinkTable[1][0] = FOREIGN_STATUSES[0];
  link(1, {2, 3, 20});
  tables.LinkTable[2][0] = FOREIGN_STATUSES[1];
  link(2, {1, 33});
  tables.LinkTable[3][0] = 0;
  link(3, {4, 1});
  tables.LinkTable[4][0] = 1;
  tables.LinkTable[5][0] = FOREIGN_STATUSES[2];
  link(5, {6, 7, 8});
  tables.LinkTable[6][0] = END_MARK;
  link(6, {1, 2});
  tables.LinkTable[7][0] = 1;
  link(7, {7, 8});
  tables.LinkTable[8][0] = 1;
  link(8, {40, 41, 9});
  tables.LinkTable[9][0] = 1;
  link(9, {10, 10, 10});
  tables.LinkTable[10][0] = 1;
  link(10, {1, 11, 12});
  tables.LinkTable[11][0] = END_MARK;
  tables.LinkTable[20][0] = 1;
  link(20, {33, 1});
  tables.LinkTable[33][0] = 1;
  link(33, {20, 50});
  tables.LinkTable[45][0] = 1;
  link(45, {1, 2, 33});
  tables.LinkTable[50][0] = END_MARK;
  link(50, {1});
  return Network::FromTables(tables);
}

void PutFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A network file the reader takes; throws NetworkFileFault when it would refuse it, as a seed file
// that no load can bring in would quietly narrow every run.
void PutNetworkFile(const std::string& name, const Network& network) {
  const std::string bytes = NetworkFileBytes(network);
  ParseNetworkFile(bytes);
  PutFile(name, bytes);
}

// Networks a load can bring in: a varied one, a full one, a chain through all 50 nodes in the last
// slots, as the program itself writes them; a foreign one; and a file the reader refuses.
void PutNetworkFiles() {
  PutNetworkFile("SAMPLE", testing::SampleNetwork());

  // Every node links to every other one and to its successor a second time, so every slot is
  // taken: a link from any node (a fraction passes the duplicate check) finds no slot. Every
  // seventh node is shut down, its targets kept.
  Network full;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    full.PutInUse(n);
    full.Describe(n, "Full " + std::to_string(n));
    int slot = 1;
    for (int t = 1; t <= NODE_LIMIT; ++t) {
      if (t == n) continue;
      full.LinkInSlot(n, slot++, t);
      full.SetValue(n, t, static_cast<float>(n - t) / 4.0F);
    }
    full.LinkInSlot(n, NODE_LIMIT, n % NODE_LIMIT + 1);
    if (n % 7 == 0) full.ShutDown(n);
  }
  PutNetworkFile("FULL", full);

  Network chain;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    chain.PutInUse(n);
    chain.Describe(n, std::string(80, static_cast<char>('A' + n % 26)));
    if (n < NODE_LIMIT) {
      chain.LinkInSlot(n, NODE_LIMIT, n + 1);
      // Sums that overflow, upwards along the first half and downwards along the second.
      chain.SetValue(n, n + 1, n <= NODE_LIMIT / 2 ? 3.4e38F : -3.4e38F);
    }
  }
  PutNetworkFile("CHAIN", chain);

  PutNetworkFile("FOREIGN", ForeignNetwork());

  const std::string sample = NetworkFileBytes(testing::SmallNetwork());
  PutFile("BAD", testing::UpToLine(sample, 300));
}

// The first broken rule of the network, or "". Files the program writes hold statuses 0, 1 and
// END_MARK only; any other status a run meets must have come from the foreign file.
std::string NetworkFault(const Network& network) {
  const auto node = [](int n) { return "node " + std::to_string(n); };
  for (int n : network.NodesInUse())
    if (!IsNodeNumber(n)) return node(n) + " is in use";
  for (int n : network.ShutDownNodes())
    if (!IsNodeNumber(n)) return node(n) + " is shut down";
  // Nothing but the cells of nodes 1 to NODE_LIMIT may be written: the network rebuilt from those
  // cells, with its shut-down list, is the network itself.
  Network rebuilt = network;
  rebuilt.LoadKeepingShutDownList(Network::FromTables(network.Tables()));
  if (rebuilt != network) return "a cell of row 0 was written";
  const NetworkTables tables = network.Tables();
  for (int n = 1; n <= NODE_LIMIT; ++n)
    if (tables.ValueTable[n][0] != 0) return "column 0 of the values was written";

  for (int n = 1; n <= NODE_LIMIT; ++n) {
    const std::int16_t status = network.Status(n).Value();
    if (status != 0 && status != 1 && status != END_MARK &&
        std::find(std::begin(FOREIGN_STATUSES), std::end(FOREIGN_STATUSES), status) == std::end(FOREIGN_STATUSES))
      return "the link status of " + node(n) + " is " + std::to_string(status);
    for (const auto [slot, target] : network.Targets(n))
      if (target < 0 || target > NODE_LIMIT)
        return "slot " + std::to_string(slot) + " of " + node(n) + " names " + std::to_string(target);
    for (int t = 1; t <= NODE_LIMIT; ++t)
      if (!std::isfinite(network.Value(n, t)))
        return "the value of the link from " + std::to_string(n) + " to " + std::to_string(t) + " is " +
               std::to_string(network.Value(n, t));
    // Neither byte may stand in a description: a saved file would not read back.
    for (char ch : network.DescriptionOf(n))
      if (ch == '\n' || ch == END_OF_FILE_BYTE) return "the description of " + node(n) + " holds a line feed or 0x1A";
  }
  // The counters follow every change.
  int top = 0;
  int count = 0;
  for (int n : network.NodesInUse()) {
    top = n;
    ++count;
  }
  if (network.TopNode() != top) return "TopNode is " + std::to_string(network.TopNode()) + ", not " + std::to_string(top);
  if (network.NodeCount() != count)
    return "NodeCount is " + std::to_string(network.NodeCount()) + ", not " + std::to_string(count);
  return "";
}

std::string ConsoleFault(const Console& console) {
  const auto in_palette = [](int colour) { return colour >= 0 && colour <= 15; };
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const Cell& cell = console.cell(row, column);
      if (!in_palette(cell.foreground) || !in_palette(cell.background))
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " has colours " +
               std::to_string(cell.foreground) + " on " + std::to_string(cell.background);
    }
  if (!in_palette(console.colour().foreground) || !in_palette(console.colour().background))
    return "the colour in force is outside the palette";
  if (console.row() < 1 || console.row() > SCREEN_ROWS || console.column() < 1 ||
      console.column() > SCREEN_COLUMNS)
    return "the print position is off the screen";
  return "";
}

// Hands console step failures on to the traps and keeps them: every console argument the commands
// pass is a position, colour or column of their own layout, so a failing one is a fault even where
// the general trap skips it.
class WatchedTraps : public StepFailureHandler {
 public:
  explicit WatchedTraps(TrapState& traps) : traps_(traps) {}
  void StepFailed(std::string_view what) override {
    if (first_failure_.empty()) first_failure_ = std::string(what);
    traps_.StepFailed(what);
  }
  const std::string& first_failure() const { return first_failure_; }

 private:
  TrapState& traps_;
  std::string first_failure_;
};

// Printer jobs of one command: mostly sound, now and then failing in one of the ways a printer
// fails, so that the printer trap is driven too.
void StagePrinter(CaptureDestination& printer, std::mt19937& random) {
  const int roll = std::uniform_int_distribution<int>(0, 99)(random);
  if (roll < 4) printer.fail_at_start = true;
  else if (roll < 8) printer.fail_after_writes = std::uniform_int_distribution<int>(0, 60)(random);
  else if (roll < 11) printer.fail_at_finish = true;
}

// How often each entry of the menu completed in the run of one seed: its command returned (under
// its trap or not) or, for the quit entry, the user quit.
std::array<int, MENU_ENTRIES.size()> g_completed{};

template <std::size_t I>
void CountedCommand(Program& program) {
  MENU_ENTRIES[I].command(program);
  ++g_completed[I];
}

// The menu's entries, each command counted as it completes.
template <std::size_t... I>
std::array<MenuEntry, sizeof...(I)> CountedEntries(std::index_sequence<I...>) {
  return {MenuEntry{MENU_ENTRIES[I].label, MENU_ENTRIES[I].command == nullptr ? nullptr : CountedCommand<I>}...};
}
const auto COUNTED_ENTRIES = CountedEntries(std::make_index_sequence<MENU_ENTRIES.size()>{});

struct RunResult {
  std::string fault;  // "" when every check held
  std::size_t commands = 0;
  std::size_t program_runs = 0;
  std::array<int, MENU_ENTRIES.size()> completed{};
  std::array<int, std::size(PROMPTS)> prompts_seen{};
  int saves_checked = 0;
  int loads_checked = 0;
  int paths_checked = 0;
  int path_ends_checked = 0;
};

// Runs the program with one seed until the keys are spent, starting it again whenever the user
// quits, and checks the network and the screen after every menu pass.
RunResult FuzzOneSeed(std::uint32_t seed, std::size_t keys) {
  ScratchFolder folder(seed);
  PutNetworkFiles();
  FuzzKeyboard keyboard(seed, keys);
  std::mt19937 printer_random(seed ^ 0x5bd1e995U);
  RunResult result;

  const auto report = [&](const std::string& what, const Console& console) {
    return "seed " + std::to_string(seed) + ", after " + std::to_string(keyboard.keys_read()) +
           " keys (" + std::to_string(result.commands) + " commands): " + what +
           "\nreplay: KORVALE_FUZZ_SEED=" + std::to_string(seed) + " KORVALE_FUZZ_KEYS=" +
           std::to_string(keys) + " korvale_tests --gtest_filter=WholeProgramFuzzReplay.ReplaysOneSeed" +
           "\nlast keys: " + keyboard.RecentKeys() + "\nscreen:\n" + ScreenDump(console.screen());
  };

  const auto fault_of = [&](const Network& network, const Console& console, const WatchedTraps& watched) {
    std::string fault = NetworkFault(network);
    if (fault.empty()) fault = ConsoleFault(console);
    if (fault.empty() && !watched.first_failure().empty())
      fault = "a console step failed: " + watched.first_failure();
    if (fault.empty()) fault = keyboard.fault();
    if (fault.empty()) fault = keyboard.watch().fault();
    return fault;
  };

  g_completed = {};

  while (!keyboard.spent()) {
    ++result.program_runs;
    Network network;
    TrapState traps;
    WatchedTraps watched(traps);
    Console console(keyboard);
    console.set_failure_handler(&watched);
    CaptureDestination printer;
    Program program{console, network, traps, printer};
    keyboard.set_network(&network);
    bool going_on = true;
    try {
      ShowTitleScreen(console);
      while (going_on) {
        printer = CaptureDestination{};
        StagePrinter(printer, printer_random);
        going_on = MenuPass(program, COUNTED_ENTRIES);
        if (!going_on) ++g_completed.back();
        ++result.commands;
        if (const std::string fault = fault_of(network, console, watched); !fault.empty()) {
          result.fault = report(fault, console);
          return result;
        }
      }
    } catch (const ScriptExhausted&) {
      if (const std::string fault = fault_of(network, console, watched); !fault.empty())
        result.fault = report(fault + " (as the keys ran out)", console);
      break;
    } catch (const StepFailure& failure) {
      result.fault = report(std::string("a step failure escaped the menu: ") + failure.what(), console);
      break;
    } catch (const std::exception& failure) {
      result.fault = report(std::string("exception escaped the menu: ") + failure.what(), console);
      break;
    }
  }
  result.completed = g_completed;
  result.prompts_seen = keyboard.prompts_seen();
  result.saves_checked = keyboard.watch().saves_checked();
  result.loads_checked = keyboard.watch().loads_checked();
  result.paths_checked = keyboard.watch().paths_checked();
  result.path_ends_checked = keyboard.watch().path_ends_checked();
  return result;
}

// What the run did not reach, or "": every entry of the menu completed and each kind of behaviour
// was checked at least once.
std::string Unreached(const RunResult& result) {
  std::string missing;
  for (std::size_t i = 0; i < result.completed.size(); ++i)
    if (result.completed[i] == 0) missing += " menu entry " + MenuChoice(i) + " never completed;";
  if (result.saves_checked == 0) missing += " no save checked;";
  if (result.loads_checked == 0) missing += " no load checked;";
  if (result.paths_checked == 0) missing += " no path screen checked;";
  if (result.path_ends_checked == 0) missing += " no end of the paths checked;";
  return missing;
}

// The counts of a run, for a failure report.
std::string Summary(std::uint32_t seed, const RunResult& result) {
  std::string text = "seed " + std::to_string(seed) + ": " + std::to_string(result.commands) +
                     " menu passes in " + std::to_string(result.program_runs) + " runs; completed";
  for (std::size_t i = 0; i < result.completed.size(); ++i)
    text += " " + MenuChoice(i) + ":" + std::to_string(result.completed[i]);
  text += "; checked " + std::to_string(result.saves_checked) + " saves, " + std::to_string(result.loads_checked) +
          " loads, " + std::to_string(result.paths_checked) + " path screens, " +
          std::to_string(result.path_ends_checked) + " ends of the paths; prompts";
  for (int n : result.prompts_seen) text += " " + std::to_string(n);
  return text;
}

// One seed's run: no fault, and everything reached.
void ExpectSoundAndComplete(std::uint32_t seed, const RunResult& result) {
  if (!result.fault.empty()) FAIL() << result.fault;
  const std::string missing = Unreached(result);
  EXPECT_TRUE(missing.empty()) << "seed " << seed << ":" << missing << "\n" << Summary(seed, result);
}

class WholeProgramFuzz : public ::testing::TestWithParam<std::uint32_t> {};

constexpr std::uint32_t SEED_GROUPS = 8;

TEST_P(WholeProgramFuzz, EveryCommandCompletesAndTellsTheTruth) {
  const std::size_t keys = KeysPerSeed();
  for (std::size_t round = 0; round < RoundsPerCase(); ++round) {
    const auto seed = static_cast<std::uint32_t>(GetParam() + round * SEED_GROUPS);
    ExpectSoundAndComplete(seed, FuzzOneSeed(seed, keys));
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeProgramFuzz, ::testing::Range<std::uint32_t>(1, SEED_GROUPS + 1));

// The seed of a failure report, replayed. The test exists only when KORVALE_FUZZ_SEED is set, so
// that an ordinary run lists no test that would only skip.
class ReplayOneSeed : public ::testing::Test {
 public:
  explicit ReplayOneSeed(std::uint32_t seed) : seed_(seed) {}
  void TestBody() override { ExpectSoundAndComplete(seed_, FuzzOneSeed(seed_, KeysPerSeed())); }

 private:
  std::uint32_t seed_;
};

[[maybe_unused]] const bool REPLAY_REGISTERED = [] {
  const char* seed = std::getenv("KORVALE_FUZZ_SEED");
  if (seed == nullptr || *seed == '\0') return false;
  const auto value = static_cast<std::uint32_t>(std::strtoul(seed, nullptr, 10));
  ::testing::RegisterTest("WholeProgramFuzzReplay", "ReplaysOneSeed", nullptr, nullptr, __FILE__, __LINE__,
                          [value]() -> ::testing::Test* { return new ReplayOneSeed(value); });
  return true;
}();

}  // namespace
}  // namespace korvale
