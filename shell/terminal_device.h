// The console realised in the user's terminal through ncursesw.
//
// Raw keys with keypad decoding into the program's key form, typed UTF-8 turned into code page 437,
// cells drawn as their Unicode glyphs in the 16-colour palette, only changed cells sent. The
// terminal is restored on every way out: normal end, SIGTERM, SIGHUP, a crash signal, a failure
// nothing caught, the end of input.
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "shell/console.h"

namespace korvale {

// The terminal's input has ended (the terminal was closed): the program cannot go on.
class InputClosed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalDevice : public ConsoleDevice {
 public:
  // Takes over the terminal; throws std::runtime_error when there is none to take.
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Shows the screen a last time and gives the terminal back, its screen left as it stands and its
  // cursor at row, column (where the print position is), so that the shell goes on from there.
  void Finish(const Screen& screen, int row, int column);

  void Present(const Screen& screen) override;
  Key ReadKey(bool wait) override;
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;

 private:
  bool TooSmall() const;
  void DrawAll(const Screen& screen);
  void ShowEnlargeNotice();
  void HandleResize();
  // The next key from the terminal in the program's form; "" when none came or it has no form.
  Key Translate(int status, unsigned int code);

  Screen shown_{};             // what the terminal shows, when it shows the screen
  bool shown_valid_ = false;   // false: the next Present redraws every cell
  Screen latest_{};            // the screen as last presented by the console
  bool have_latest_ = false;
  std::deque<Key> held_;       // keys typed while the terminal was too small
};

// Restores the terminal to its normal mode. Safe to call more than once, and from signal handlers.
void RestoreTerminal();

}  // namespace korvale
