#include "shell/terminal_device.h"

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
#include <thread>
#include <unistd.h>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>  // last: its capability macros would clash with ordinary names

#include "shell/code_page_437.h"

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

void FatalSignal(int signal_number) {
  RestoreTerminal();
  static const char report[] = "\r\nkorvale: stopped by a fatal signal\r\n";
  if (signal_number != SIGTERM && signal_number != SIGHUP && signal_number != SIGINT &&
      signal_number != SIGQUIT) {
    [[maybe_unused]] const auto written = write(STDERR_FILENO, report, sizeof report - 1);
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// A failure that nothing caught: the terminal first, then a short report and the usual abort.
[[noreturn]] void UncaughtFailure() {
  RestoreTerminal();
  static const char report[] = "korvale: ended by an unexpected failure\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, report, sizeof report - 1);
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  for (int s : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = FatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(s, &action, nullptr);
  }
  std::set_terminate(UncaughtFailure);
}

// The terminal has been closed (or the input has reached its end): a read would give nothing ever
// again. Curses reports that as it reports "no key yet", so a read that tried again would spin.
bool InputHasEnded() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  // Readable, yet curses found no key in it: an end of file.
  int available = 0;
  return (input.revents & POLLIN) != 0 && (ioctl(STDIN_FILENO, FIONREAD, &available) != 0 || available == 0);
}

// A waiting read wakes this often. Curses takes in a resize when its signal interrupts a read or a
// read ends without a key; one signalled between two reads would otherwise wait for the next key.
constexpr int RESIZE_CHECK_MS = 200;

// Typed UTF-8 arrives decoded as a wide character; keypad keys as curses key codes.
Key KeypadKey(unsigned int code) {
  switch (code) {
    case KEY_UP: return keys::Up;
    case KEY_DOWN: return keys::Down;
    case KEY_LEFT: return keys::Left;
    case KEY_RIGHT: return keys::Right;
    case KEY_HOME: return keys::Home;
    case KEY_END: return keys::End;
    case KEY_PPAGE: return keys::PageUp;
    case KEY_NPAGE: return keys::PageDown;
    case KEY_IC: return keys::Insert;
    case KEY_DC: return keys::Delete;
    case KEY_BACKSPACE: return keys::Backspace;
    case KEY_ENTER: return keys::Enter;
    default: break;
  }
  for (int n = 1; n <= 10; ++n)
    if (code == static_cast<unsigned int>(KEY_F(n))) return keys::Function(n);
  return "";
}

// The terminal's text for a capability, or nullptr when it has none.
char* Capability(const char* name) {
  char* text = tigetstr(name);
  return (text == nullptr || text == reinterpret_cast<char*>(-1)) ? nullptr : text;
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
  }
}

TerminalDevice::TerminalDevice() {
  // Only the character type follows the user's locale: numbers are read and written with a point.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  InstallSignalHandlers();
  if (newterm(nullptr, stdout, stdin) == nullptr)
    throw std::runtime_error("the terminal could not be taken over");
  g_curses_active = 1;
  LeaveAlternateScreen();
  WatchForContinue();

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  InitColours();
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
  if (TooSmall()) {
    ShowEnlargeNotice();
    return;
  }
  DrawAll(screen);
}

void TerminalDevice::HandleResize() {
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

Key TerminalDevice::Translate(int status, unsigned int code) {
  if (status == KEY_CODE_YES) {
    if (code == static_cast<unsigned int>(KEY_RESIZE)) {
      HandleResize();
      return "";
    }
    return KeypadKey(code);
  }
  if (code == 0x7F || code == 0x08) return keys::Backspace;
  if (code == '\r' || code == '\n') return keys::Enter;
  if (code < 0x20) return Key(1, static_cast<char>(code));
  const auto byte = UnicodeToCp437(static_cast<char32_t>(code));
  if (!byte) return "";  // no code page 437 form: ignored
  return Key(1, static_cast<char>(*byte));
}

Key TerminalDevice::ReadKey(bool wait) {
  for (;;) {
    if (g_continued) {
      g_continued = 0;
      LeaveAlternateScreen();
      HandleResize();  // as after a resize, everything is drawn again, now on the normal screen
    }
    if (!TooSmall() && !held_.empty()) {
      Key key = held_.front();
      held_.pop_front();
      return key;
    }
    const bool block = wait || TooSmall();
    timeout(block ? RESIZE_CHECK_MS : 0);
    wint_t code = 0;
    const int status = get_wch(&code);
    if (status == ERR) {  // no key in time, a signal, or the end of input
      if (InputHasEnded()) throw InputClosed("the terminal's input has ended");
      if (block) continue;
      return "";
    }
    Key key = Translate(status, static_cast<unsigned int>(code));
    if (key.empty()) continue;
    if (TooSmall()) {
      held_.push_back(key);  // handed over once the screen can be shown again
      continue;
    }
    return key;
  }
}

ClockReading TerminalDevice::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return ClockReading{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour,        local.tm_min,     local.tm_sec};
}

void TerminalDevice::Sleep(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace korvale
