// A program run in a pseudo-terminal, its screen read back through a terminal emulator (libvterm).
//
// The emulated terminal is an xterm-like one of the given size with UTF-8 and the alternate screen
// enabled, so that a program switching screens would show it. Keys are sent as a user types them:
// text as its bytes, special keys encoded by the emulator in the modes the program has set.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/isolated_environment.h"

namespace korvale::e2e {

// Generous, for slow and sanitized builds; no test asserts on elapsed time.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};

struct SessionOptions {
  std::string program = KORVALE_BINARY;
  std::vector<std::string> arguments;
  int rows = 25;
  int columns = 80;
  std::optional<std::string> term = "xterm-256color";  // nullopt: TERM is not set
  std::string working_directory;  // empty: the test's own
  // Added to (or replacing entries of) the isolated environment, e.g. a PATH of stand-in tools.
  // Without a PATH entry the program's PATH is an empty folder of the session's, so that no tool
  // of the machine (the print spooler above all) can be reached.
  EnvironmentEntries environment;
  // Empty: standard error is the terminal too. Otherwise the file that standard error is written
  // to, as with «korvale 2>log».
  std::string error_file;
  // Starts the program with SIGHUP blocked, so that closing the terminal reaches it only as the end
  // of its input.
  bool block_hangup_signal = false;
  // The largest file the program may write, in bytes (RLIMIT_FSIZE); 0 for no limit.
  unsigned long file_size_limit = 0;
  // The emulated terminal keeps the lines that scroll off its top and takes them back into view
  // when it grows taller, moving its cursor down with them, as most terminals do.
  bool scrollback = false;
};

// The terminal's palette index of a colour of the PC text palette (0 to 15): the two orders differ
// in blue/red and cyan/brown.
constexpr int PaletteIndexOf(int pc_colour) {
  constexpr int DARK[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return DARK[pc_colour & 7] + (pc_colour & 8);
}

inline VTermKey FunctionKey(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)); }

struct CellInfo {
  char32_t ch = U' ';        // an empty cell reads as a blank
  int foreground = -1;       // palette index, or -1 for the terminal's default
  int background = -1;
  bool bold = false;
};

struct ProcessEnd {
  bool ended = false;  // false: still running when the wait timed out
  int exit_code = -1;  // when it exited
  int signal = 0;      // when a signal ended it
  friend bool operator==(const ProcessEnd&, const ProcessEnd&) = default;
};
ProcessEnd Exited(int code);
ProcessEnd KilledBy(int signal);
std::ostream& operator<<(std::ostream& out, const ProcessEnd& end);

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Starts the program; throws std::runtime_error when it cannot be started.
  void Start();
  // Output that stands on the terminal before the program starts, such as a shell's lines.
  void WriteBeforeStart(std::string_view output);
  // Starts the program and passes the title screen with the space bar on its two waiting pages.
  ::testing::AssertionResult StartPastTitlePages();
  // Starts the program, passes the title screen and waits until the main menu stands on the screen.
  ::testing::AssertionResult StartAtMenu();
  // Waits until the whole main menu stands on the screen.
  ::testing::AssertionResult WaitForMenu();
  // Menu command 10 with the file name, from the menu back to the menu.
  ::testing::AssertionResult LoadNetworkFile(const std::string& name);

  // Keys as typed: the bytes go to the program's terminal unchanged.
  void Send(std::string_view bytes);
  // A special key (cursor, function, keypad) as the emulated terminal encodes it now.
  void PressKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);

  // Reads the program's output until the condition holds; fails with the screen otherwise.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& condition, std::string_view what,
                                     std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // The text stands at row, column (1-based).
  ::testing::AssertionResult WaitForText(int row, int column, std::string_view text,
                                         std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // Reads whatever output is ready, waiting at most a short while for the first of it.
  void Pump(std::chrono::milliseconds wait = std::chrono::milliseconds{0});

  // The screen: rows and columns count from 1; text is UTF-8.
  std::string RowText(int row) const;
  std::string Text(int row, int column, int length) const;
  CellInfo Cell(int row, int column) const;
  std::pair<int, int> CursorPosition() const;  // row, column
  bool OnAlternateScreen() const { return on_alternate_screen_; }
  bool CursorVisible() const { return cursor_visible_; }
  std::string Dump() const;  // every row, numbered, for failure messages
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::size_t bytes_received() const { return bytes_received_; }

  // Changes the terminal's size; the kernel signals the program (SIGWINCH).
  void Resize(int rows, int columns);
  // Closes the terminal, as a closed window or a dropped line does.
  void Hangup();
  void Signal(int signal_number);
  pid_t pid() const { return pid_; }
  // No process of the group runs any more (one that has ended may wait a while for init to reap
  // it): for the program's own group once it has ended, for the group of a child it started.
  ::testing::AssertionResult ProcessGroupGone(pid_t group);

  // Waits for the program to end, reading its output meanwhile.
  ProcessEnd WaitForExit(std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
  // The terminal's modes are those it had before the program started: line editing, echo,
  // signal keys, input and output translation. Needs the terminal still open.
  ::testing::AssertionResult ModesRestored() const;

 private:
  static void OutputFromTerminal(const char* bytes, std::size_t length, void* user);
  static int TerminalProperty(VTermProp property, VTermValue* value, void* user);
  static int PushLine(int columns, const VTermScreenCell* cells, void* user);
  static int PopLine(int columns, VTermScreenCell* cells, void* user);
  void ReadAvailable(int wait_ms);

  SessionOptions options_;
  int rows_;
  int columns_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int master_ = -1;
  pid_t pid_ = -1;
  std::optional<ProcessEnd> end_;
  bool output_closed_ = false;
  bool on_alternate_screen_ = false;
  bool cursor_visible_ = true;
  std::size_t bytes_received_ = 0;
  termios initial_modes_{};
  std::vector<std::vector<VTermScreenCell>> scrollback_;  // the last line scrolled off at the back
  std::string empty_folder_;  // the default PATH, made at the start and removed at the end
};

}  // namespace korvale::e2e
