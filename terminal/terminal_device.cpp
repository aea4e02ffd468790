#include "terminal/terminal_device.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>  // last: its capability macros would clash with ordinary names

#include "process/signals.h"
#include "text/code_page_437.h"

namespace korvale {
namespace {

volatile std::sig_atomic_t g_curses_active = 0;
volatile std::sig_atomic_t g_continued = 0;  // the program was continued after a stop

// The PC palette's dark colours in curses numbering (blue and red, cyan and brown swap places).
constexpr short PC_TO_CURSES[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool g_colours = false;         // the terminal has colour pairs for all 8 foregrounds on 8 backgrounds
bool g_bright_colours = false;  // ... and for all 16 foregrounds

// Pair 0 is set to white on black (the ordinary colour 7 on 0), so that an 8-colour terminal with
// the usual 64 pairs, pair 0 among them, holds all of its 64 combinations; every other combination
// of the foreground shown and the dark background has a pair of its own.
constexpr int ORDINARY_COMBINATION = 7 * 8 + 0;

short PairFor(int foreground, int background) {
  if (!g_colours) return 0;
  const int combination = (g_bright_colours ? foreground : (foreground & 7)) * 8 + (background & 7);
  if (combination == ORDINARY_COMBINATION) return 0;
  return static_cast<short>(combination < ORDINARY_COMBINATION ? combination + 1 : combination);
}

void InitColours() {
  if (!has_colors() || start_color() == ERR || COLOR_PAIRS < 8 * 8) return;
  g_colours = true;
  g_bright_colours = COLORS >= 16 && COLOR_PAIRS >= 16 * 8;
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int foregrounds = g_bright_colours ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg)
    for (int bg = 0; bg < 8; ++bg) {
      const short pair = PairFor(fg, bg);
      if (pair == 0) continue;
      const short curses_fg = static_cast<short>(PC_TO_CURSES[fg & 7] + (fg >= 8 ? 8 : 0));
      init_pair(pair, curses_fg, PC_TO_CURSES[bg]);
    }
}

// A failure that nothing caught: a running child and the terminal first, then a short report and
// the usual abort.
[[noreturn]] void UncaughtFailure() {
  KillChildGroup();
  RestoreTerminal();
  static const char report[] = "korvale: ended by an unexpected failure\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, report, sizeof report - 1);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

// A waiting read wakes this often, to take in a resize or a terminating signal that came
// between two reads.
constexpr int WAKE_UP_MS = 200;

// The terminal's text for a capability, or nullptr when it has none.
char* Capability(const char* name) {
  char* text = tigetstr(name);
  return (text == nullptr || text == reinterpret_cast<char*>(-1)) ? nullptr : text;
}

// The bytes a crash sends to give the terminal its ordinary look back: attributes reset, the
// normal screen (after a stop and continue curses may have left it), the cursor on the last row
// and shown.
void PrepareCrashRestoration() {
  std::string bytes;
  if (const char* reset = Capability("sgr0")) bytes += reset;
  if (const char* leave = Capability("rmcup")) bytes += leave;
  if (const char* move = Capability("cup")) bytes += tiparm(move, LINES - 1, 0);
  if (const char* show = Capability("cnorm")) bytes += show;
  SetRestorationBytes(bytes);
}

// Puts the terminal's cursor home by absolute address and lets curses know it is there. For when the
// terminal may have moved its cursor behind curses' back: where no terminal capability erases in
// colour, curses clears the screen by writing blanks from where it believes the cursor stands.
void HomeCursorByAddress() {
  mvcur(-1, -1, 0, 0);
  std::fflush(stdout);  // the move goes through the output stream's buffer, ahead of any refresh
}

// The program's screens belong on the terminal's normal screen, so that the last of them (the
// farewell band) stays in view once the program has ended, with the shell's prompt below it. Curses
// switches to the alternate screen as it starts: this switches back at once with the terminal's
// own string for leaving it. When the program ends, curses sends that string once more; on the
// normal screen it only puts the cursor back, and Finish then moves it below the band.
void LeaveAlternateScreen() {
  const char* leave = Capability("rmcup");
  if (leave == nullptr) return;
  refresh();  // sends what curses has queued, the switch to the alternate screen among it
  putp(leave);
  std::fflush(stdout);
  // Leaving put the cursor back where the shell had it.
  HomeCursorByAddress();
  clearok(curscr, TRUE);
}

void NoteContinued(int) { g_continued = 1; }

// A stop and continue (kill -TSTP, then the shell's fg) goes through curses' own handler, which
// switches to the alternate screen again as it redraws; the next key read switches back.
void WatchForContinue() {
  struct sigaction action {};
  action.sa_handler = NoteContinued;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGCONT, &action, nullptr);
}

}  // namespace

void RestoreTerminal() {
  if (g_curses_active) {
    g_curses_active = 0;
    endwin();
    // Only now: a signal that ends the program in the middle of endwin restores from its handler.
    TerminalGivenBack();
  }
}

TerminalDevice::TerminalDevice() {
  // Only the character type follows the user's locale: numbers are read and written with a point.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  InstallTerminalSignals();
  std::set_terminate(UncaughtFailure);
  termios modes{};
  const bool have_modes = tcgetattr(STDOUT_FILENO, &modes) == 0;
  // The size the terminal reports, not LINES and COLUMNS, which a shell or a script may have set
  // for another terminal or before the last resize; they size only a terminal that reports none.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    use_env(FALSE);
    use_tioctl(TRUE);
  }
  if (newterm(nullptr, stdout, stdin) == nullptr)
    throw Failure("the terminal could not be taken over");
  g_curses_active = 1;
  if (have_modes) TerminalTaken(STDOUT_FILENO, modes);
  PrepareCrashRestoration();
  LeaveAlternateScreen();
  WatchForContinue();

  raw();
  noecho();
  nonl();
  // Keys are read and decoded here, from the bytes (terminal/key_decoder): curses reads none, and
  // is not to break off drawing for input it will never read.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  InitColours();
  decoder_ = KeyDecoder(TerminalKeyStrings(Capability));
}

TerminalDevice::~TerminalDevice() { RestoreTerminal(); }

void TerminalDevice::Finish(const Screen& screen, int row, int column) {
  Present(screen);
  const bool screen_shown = !TooSmall();
  RestoreTerminal();
  // Restoring leaves the cursor on the terminal's last row; the shell goes on below what was shown.
  char* move = Capability("cup");
  if (!screen_shown || move == nullptr) return;
  tputs(tiparm(move, row - 1, column - 1), 1, [](int ch) { return std::putchar(ch); });
  std::fflush(stdout);
}

bool TerminalDevice::TooSmall() const { return LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS; }

void TerminalDevice::ShowEnlargeNotice() {
  attrset(A_NORMAL);
  erase();
  mvaddstr(0, 0, "Please enlarge the terminal to 80 columns by 25 rows.");
  curs_set(0);
  refresh();
  shown_valid_ = false;
}

void TerminalDevice::DrawAll(const Screen& screen) {
  for (int r = 0; r < SCREEN_ROWS; ++r)
    for (int c = 0; c < SCREEN_COLUMNS; ++c) {
      const Cell& cell = screen.cells[r][c];
      if (shown_valid_ && shown_.cells[r][c] == cell) continue;
      wchar_t glyph[2] = {static_cast<wchar_t>(CP437_TO_UNICODE[cell.ch]), 0};
      attr_t attributes = A_NORMAL;
      if (!g_bright_colours && cell.foreground >= 8) attributes |= A_BOLD;
      cchar_t character;
      setcchar(&character, glyph, attributes, PairFor(cell.foreground, cell.background), nullptr);
      mvadd_wch(r, c, &character);
    }
  shown_.cells = screen.cells;
  shown_valid_ = true;
  if (screen.cursor_shown) {
    curs_set(1);
    move(screen.cursor_row - 1, screen.cursor_column - 1);
  } else {
    curs_set(0);
  }
  refresh();
}

void TerminalDevice::Present(const Screen& screen) {
  latest_ = screen;
  have_latest_ = true;
  TakeInResize();
  if (TooSmall()) {
    ShowEnlargeNotice();
    return;
  }
  DrawAll(screen);
}

void TerminalDevice::TakeInResize() {
  if (!TakeResize()) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  resizeterm(size.ws_row, size.ws_col);
  PrepareCrashRestoration();
  RepaintAll();
}

void TerminalDevice::RepaintAll() {
  // Changing size, the terminal may have moved its lines and its cursor (lines taken back from its
  // scrollback, text reflowed): neither what curses believes is shown nor where it believes the
  // cursor stands holds any more, so the next refresh repaints everything from a known cursor.
  HomeCursorByAddress();
  clearok(curscr, TRUE);
  if (TooSmall()) {
    ShowEnlargeNotice();
  } else {
    erase();
    shown_valid_ = false;
    if (have_latest_) DrawAll(latest_);
  }
}

void TerminalDevice::EndIfTerminationPending() {
  const int signal_number = PendingTermination();
  if (signal_number == 0) return;
  RestoreTerminal();
  EndAsSignalled(signal_number);
}

void TerminalDevice::DiscardTypeAhead() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  typed_.clear();
  decoder_.Reset();
}

Key TerminalDevice::ReadKey(bool wait) {
  for (;;) {
    EndIfTerminationPending();
    TakeInResize();
    if (g_continued) {
      g_continued = 0;
      LeaveAlternateScreen();
      RepaintAll();  // as after a resize, everything is drawn again, now on the normal screen
    }
    if (!TooSmall() && !typed_.empty()) {
      Key key = typed_.front();
      typed_.pop_front();
      return key;
    }
    // Keys typed while the terminal is too small wait in typed_ until it is large enough again.
    const bool block = wait || TooSmall();
    int timeout_ms = block ? WAKE_UP_MS : 0;
    // The rest of what the terminal has begun to send is waited for only until its deadline.
    if (const std::optional<KeyDecoder::Clock::time_point> deadline = decoder_.Deadline()) {
      const KeyDecoder::Clock::time_point now = KeyDecoder::Clock::now();
      if (now >= *deadline) {
        decoder_.Expire(now, typed_);
        continue;
      }
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
      if (block) timeout_ms = std::min(timeout_ms, static_cast<int>(left.count()));
    }

    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) throw InputClosed("the terminal's input cannot be read");
    if (ready <= 0) {
      if (!block) return "";
      continue;
    }
    if ((input.revents & POLLIN) == 0) throw InputClosed("the terminal's input has ended");
    char bytes[512];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
      decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), KeyDecoder::Clock::now(), typed_);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The end of the input, or the terminal closed (EIO): no key will ever come again.
      throw InputClosed("the terminal's input has ended");
    }
  }
}

ClockReading TerminalDevice::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
}

void TerminalDevice::Sleep(std::chrono::milliseconds duration) {
  // In short stretches, so that a terminating signal ends the program at once.
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    EndIfTerminationPending();
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds::zero()) return;
    const std::chrono::steady_clock::duration stretch = std::chrono::milliseconds(WAKE_UP_MS);
    std::this_thread::sleep_for(std::min(left, stretch));
  }
}

}  // namespace korvale
