#include "app/menu_commands.h"
#include "e2e/terminal_session.h"
#include "support/process_group.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace korvale::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string Utf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct colour: never one of the palette's
}

void SetCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// The child's environment: the isolated one with the terminal type, then the options' entries.
// Size variables are never passed: they would override the terminal's real size.
std::vector<std::string> ChildEnvironment(const SessionOptions& options, const std::string& empty_folder) {
  EnvironmentEntries entries{{"PATH", empty_folder}};
  if (options.term) entries.emplace_back("TERM", *options.term);
  entries.insert(entries.end(), options.environment.begin(), options.environment.end());
  return IsolatedEnvironment(entries);
}

}  // namespace

ProcessEnd Exited(int code) { return ProcessEnd{true, code, 0}; }
ProcessEnd KilledBy(int signal) { return ProcessEnd{true, -1, signal}; }

std::ostream& operator<<(std::ostream& out, const ProcessEnd& end) {
  if (!end.ended) return out << "still running";
  if (end.signal != 0) return out << "ended by signal " << end.signal << " (" << strsignal(end.signal) << ")";
  return out << "exited with status " << end.exit_code;
}

TerminalSession::TerminalSession(SessionOptions options)
    : options_(std::move(options)), rows_(options_.rows), columns_(options_.columns) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &TerminalSession::OutputFromTerminal, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &TerminalSession::TerminalProperty;
  if (options_.scrollback) {
    callbacks_.sb_pushline = &TerminalSession::PushLine;
    callbacks_.sb_popline = &TerminalSession::PopLine;
  }
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0 && !end_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
  if (!empty_folder_.empty()) rmdir(empty_folder_.c_str());
}

void TerminalSession::Start() {
  if (pid_ > 0) throw std::runtime_error("the session has already started");
  std::string folder = (std::filesystem::temp_directory_path() / "korvale-e2e-path-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  empty_folder_ = folder;
  int error_fd = -1;
  if (!options_.error_file.empty()) {
    error_fd = open(options_.error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (error_fd < 0) throw std::runtime_error(options_.error_file + ": " + std::strerror(errno));
  }
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  // Other sessions' programs must not hold this terminal open: a hang-up needs its last close.
  SetCloseOnExec(master_);
  SetCloseOnExec(slave);
  tcgetattr(slave, &initial_modes_);

  std::vector<std::string> argument_strings{options_.program};
  argument_strings.insert(argument_strings.end(), options_.arguments.begin(), options_.arguments.end());
  std::vector<std::string> environment_strings = ChildEnvironment(options_, empty_folder_);
  std::vector<char*> argv = Pointers(argument_strings);
  std::vector<char*> envp = Pointers(environment_strings);
  const char* directory = options_.working_directory.empty() ? nullptr : options_.working_directory.c_str();
  const unsigned long file_size_limit = options_.file_size_limit;
  const rlimit file_size_limit_value{file_size_limit, file_size_limit};

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // Child: only async-signal-safe calls until exec.
    close(master_);
    if (login_tty(slave) != 0) _exit(126);
    if (error_fd >= 0 && dup2(error_fd, STDERR_FILENO) < 0) _exit(126);
    if (directory != nullptr && chdir(directory) != 0) _exit(126);
    sigset_t mask;
    sigemptyset(&mask);
    if (options_.block_hangup_signal) sigaddset(&mask, SIGHUP);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    const rlimit no_core{0, 0};  // the crash tests leave no core files behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (file_size_limit != 0) setrlimit(RLIMIT_FSIZE, &file_size_limit_value);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  if (error_fd >= 0) close(error_fd);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

::testing::AssertionResult TerminalSession::StartAtMenu() {
  if (auto passed = StartPastTitlePages(); !passed) return passed;
  return WaitForMenu();
}

::testing::AssertionResult TerminalSession::StartPastTitlePages() {
  Start();
  // The title screen comes first; its equipment and thanks pages each wait for the space bar.
  struct TitlePage {
    int row;
    std::string_view text;
  };
  const TitlePage waiting_pages[] = {{9, "Equipment needed:"}, {5, "Send all inquiries and feedback to:"}};
  for (const TitlePage& page : waiting_pages) {
    const auto shown = WaitFor(
        [&] {
          return Text(page.row, 1, static_cast<int>(page.text.size())) == page.text &&
                 Text(13, 28, 25) == "Hit Space Bar To Continue";
        },
        "the title page with \"" + std::string(page.text) + "\"");
    if (!shown) return shown;
    Send(" ");
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TerminalSession::WaitForMenu() {
  // The prompt, and the last entry in its row: the menu is drawn to its end.
  const std::size_t last = MENU_ENTRIES.size() - 1;
  const std::string last_entry = MenuEntryText(MENU_ENTRIES, last);
  return WaitFor(
      [&] {
        return Text(23, 21, 33) == "Enter desired TWO digit number..." &&
               Text(5 + static_cast<int>(last), 21, static_cast<int>(last_entry.size())) == last_entry;
      },
      "the main menu");
}

::testing::AssertionResult TerminalSession::LoadNetworkFile(const std::string& name) {
  Send("10");
  if (auto asked = WaitForText(12, 1, "Load a 'previously saved' file,"); !asked) return asked;
  Send("y");
  if (auto prompt = WaitForText(12, 1, "Enter up to an eight character input file name:"); !prompt) return prompt;
  Send(name + "\r");
  if (auto loaded = WaitForText(19, 1, "Press any key to continue..."); !loaded) return loaded;
  if (Text(17, 1, 34 + static_cast<int>(name.size())) != "Information now loaded from file " + name + ".")
    return ::testing::AssertionFailure() << "the load did not succeed\n" << Dump();
  Send("k");
  return WaitForMenu();
}

void TerminalSession::OutputFromTerminal(const char* bytes, std::size_t length, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  if (session->master_ < 0) return;
  while (length > 0) {
    const ssize_t written = write(session->master_, bytes, length);
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd ready{session->master_, POLLOUT, 0};
        poll(&ready, 1, 100);
        continue;
      }
      return;  // the program has gone; what it was sent no longer matters
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

int TerminalSession::TerminalProperty(VTermProp property, VTermValue* value, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  if (property == VTERM_PROP_ALTSCREEN) session->on_alternate_screen_ = value->boolean;
  if (property == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean;
  return 1;
}

int TerminalSession::PushLine(int columns, const VTermScreenCell* cells, void* user) {
  static_cast<TerminalSession*>(user)->scrollback_.emplace_back(cells, cells + columns);
  return 1;
}

int TerminalSession::PopLine(int columns, VTermScreenCell* cells, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  if (session->scrollback_.empty()) return 0;
  const std::vector<VTermScreenCell>& line = session->scrollback_.back();
  VTermScreenCell blank{};
  blank.width = 1;
  vterm_state_get_default_colors(vterm_obtain_state(session->vterm_), &blank.fg, &blank.bg);
  for (int c = 0; c < columns; ++c)
    cells[c] = c < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(c)] : blank;
  session->scrollback_.pop_back();
  return 1;
}

void TerminalSession::WriteBeforeStart(std::string_view output) {
  vterm_input_write(vterm_, output.data(), output.size());
}

void TerminalSession::Send(std::string_view bytes) { OutputFromTerminal(bytes.data(), bytes.size(), this); }

void TerminalSession::PressKey(VTermKey key, VTermModifier modifiers) { vterm_keyboard_key(vterm_, key, modifiers); }

void TerminalSession::ReadAvailable(int wait_ms) {
  if (master_ < 0 || output_closed_) {
    if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds{wait_ms});
    return;
  }
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, wait_ms) <= 0) return;
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) {
      bytes_received_ += static_cast<std::size_t>(got);
      vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    output_closed_ = true;  // EIO: no process holds the terminal any more
    return;
  }
}

void TerminalSession::Pump(std::chrono::milliseconds wait) {
  ReadAvailable(static_cast<int>(wait.count()));
  ReadAvailable(0);
}

::testing::AssertionResult TerminalSession::WaitFor(const std::function<bool()>& condition, std::string_view what,
                                                    std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    Pump();
    if (condition()) {
      // The frame that satisfied the condition may still be arriving: take what follows until the
      // program has been quiet for a moment (it is then waiting for a key), and check again.
      std::size_t before = 0;
      do {
        before = bytes_received_;
        ReadAvailable(150);
      } while (bytes_received_ != before && !output_closed_ && Clock::now() < deadline);
      if (condition()) return ::testing::AssertionSuccess();
    }
    if (output_closed_ || Clock::now() >= deadline) break;
    ReadAvailable(50);
  }
  return ::testing::AssertionFailure() << "waited in vain for " << what
                                       << (output_closed_ ? " (the program has closed its terminal)" : "")
                                       << "; the screen:\n"
                                       << Dump();
}

::testing::AssertionResult TerminalSession::WaitForText(int row, int column, std::string_view text,
                                                        std::chrono::milliseconds timeout) {
  std::ostringstream what;
  what << '"' << text << "\" at row " << row << ", column " << column;
  // The cells hold characters, the text is UTF-8: compare as many cells as it has characters.
  int length = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++length;
  return WaitFor([&] { return Text(row, column, length) == text; }, what.str(), timeout);
}

std::string TerminalSession::Text(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) text += Utf8(Cell(row, c).ch);
  return text;
}

std::string TerminalSession::RowText(int row) const { return Text(row, 1, columns_); }

CellInfo TerminalSession::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  CellInfo info;
  if (cell.chars[0] != 0 && cell.chars[0] != static_cast<uint32_t>(-1)) info.ch = cell.chars[0];
  info.foreground = ColourIndex(cell.fg, true);
  info.background = ColourIndex(cell.bg, false);
  info.bold = cell.attrs.bold != 0;
  return info;
}

std::pair<int, int> TerminalSession::CursorPosition() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return {position.row + 1, position.col + 1};
}

std::string TerminalSession::Dump() const {
  std::ostringstream out;
  for (int r = 1; r <= rows_; ++r) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d|", r);
    out << number << RowText(r) << "|\n";
  }
  const auto [row, column] = CursorPosition();
  out << "cursor at row " << row << ", column " << column
      << (on_alternate_screen_ ? "; on the alternate screen" : "");
  return out.str();
}

void TerminalSession::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalSession::Hangup() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void TerminalSession::Signal(int signal_number) {
  if (pid_ > 0 && !end_) kill(pid_, signal_number);
}

::testing::AssertionResult TerminalSession::ProcessGroupGone(pid_t group) {
  if (group <= 0) return ::testing::AssertionFailure() << "no process group " << group;
  const auto deadline = Clock::now() + DEFAULT_TIMEOUT;
  std::vector<pid_t> left;
  do {
    left = testing::RunningInGroup(group);
    if (left.empty()) return ::testing::AssertionSuccess();
    ReadAvailable(20);
  } while (Clock::now() < deadline);
  auto failure = ::testing::AssertionFailure() << "processes of the group " << group << " still run:";
  for (pid_t pid : left) failure << " " << pid;
  return failure;
}

ProcessEnd TerminalSession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!end_) {
    int status = 0;
    const pid_t reaped = waitpid(pid_, &status, WNOHANG);
    if (reaped == pid_) {
      end_ = WIFSIGNALED(status) ? KilledBy(WTERMSIG(status)) : Exited(WEXITSTATUS(status));
      // What the program wrote before it ended is still in the terminal: read it all.
      for (int round = 0; round < 100 && master_ >= 0 && !output_closed_; ++round) ReadAvailable(20);
      break;
    }
    if (Clock::now() >= deadline) return ProcessEnd{};
    ReadAvailable(20);
  }
  return *end_;
}

::testing::AssertionResult TerminalSession::ModesRestored() const {
  if (master_ < 0) return ::testing::AssertionFailure() << "the terminal has been closed";
  termios now{};
  if (tcgetattr(master_, &now) != 0)
    return ::testing::AssertionFailure() << "tcgetattr: " << std::strerror(errno);
  struct Flags {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t mask;
  };
  const Flags checked[] = {
      {"local modes (ICANON ECHO ECHOE ECHOK ISIG IEXTEN)", &termios::c_lflag,
       ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN},
      {"input modes (ICRNL INLCR IGNCR IXON ISTRIP)", &termios::c_iflag, ICRNL | INLCR | IGNCR | IXON | ISTRIP},
      {"output modes (OPOST ONLCR)", &termios::c_oflag, OPOST | ONLCR},
      {"control modes (CSIZE PARENB)", &termios::c_cflag, CSIZE | PARENB},
  };
  for (const Flags& flags : checked) {
    const tcflag_t before = initial_modes_.*flags.field & flags.mask;
    const tcflag_t after = now.*flags.field & flags.mask;
    if (before != after)
      return ::testing::AssertionFailure() << flags.name << " were 0" << std::oct << before << " and are 0" << after;
  }
  if (now.c_cc[VEOF] != initial_modes_.c_cc[VEOF] || now.c_cc[VINTR] != initial_modes_.c_cc[VINTR])
    return ::testing::AssertionFailure() << "control characters differ";
  return ::testing::AssertionSuccess();
}

}  // namespace korvale::e2e
