// The console realised in the user's terminal through ncursesw.
//
// The terminal's raw bytes decoded into the program's keys (terminal/key_decoder), cells drawn as
// their Unicode glyphs in the 16-colour palette, only changed cells sent. The terminal is restored
// on every way out: normal end, a terminating or crash signal (process/signals), a failure
// nothing caught, the end of input.
#pragma once

#include <chrono>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/console.h"
#include "terminal/key_decoder.h"
#include "text/failures.h"

namespace korvale {

// The terminal's input has ended (the terminal was closed): the program cannot go on.
class InputClosed : public Failure {
 public:
  using Failure::Failure;
};

class TerminalDevice : public ConsoleDevice {
 public:
  // Takes over the terminal; throws Failure when there is none to take.
  TerminalDevice();
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Shows the screen a last time and gives the terminal back, its screen left as it stands and its
  // cursor at row, column (where the print position is), so that the shell goes on from there.
  void Finish(const Screen& screen, int row, int column);

  void Present(const Screen& screen) override;
  // Also ends the program, once the terminal is restored, when a terminating signal has come.
  Key ReadKey(bool wait) override;
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;
  void DiscardTypeAhead() override;

 private:
  bool TooSmall() const;
  void DrawAll(const Screen& screen);
  void ShowEnlargeNotice();
  // Takes in a change of the terminal's size, if one came.
  void TakeInResize();
  // Draws everything again, from a known cursor.
  void RepaintAll();
  void EndIfTerminationPending();

  Screen shown_{};             // what the terminal shows, when it shows the screen
  bool shown_valid_ = false;   // false: the next Present redraws every cell
  Screen latest_{};            // the screen as last presented by the console
  bool have_latest_ = false;
  KeyDecoder decoder_;
  std::deque<Key> typed_;      // keys decoded and not yet read
};

// Restores the terminal to its normal mode. Safe to call more than once; not from a signal
// handler (process/signals restores from there).
void RestoreTerminal();

}  // namespace korvale
