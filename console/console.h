// The 25-row, 80-column colour character console every screen is drawn on.
//
// Console is the model: cells of code page 437 bytes with a colour pair, the print position with its
// pending wrap, the scrolling area of rows 1 to 24, print zones (text/line_layout.h), and the key
// queue of a device. A
// ConsoleDevice realises it: the terminal for the program, a headless device for tests.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/line_layout.h"

namespace korvale {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCROLL_ROWS = 24;      // rows 1 to 24 scroll; row 25 is never printed on
inline constexpr std::size_t READ_LINE_LIMIT = 255;  // longest line ReadLine accepts

struct ColourPair {
  int foreground = 7;
  int background = 0;
  friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

// Colour roles: those the dialogues share, then those of the menu and the title pages.
namespace colours {
inline constexpr ColourPair Ordinary{7, 0};    // white
inline constexpr ColourPair Prompt{12, 0};     // light red
inline constexpr ColourPair Pause{4, 0};       // red: the press-any-key pause
inline constexpr ColourPair MenuEntry{14, 0};  // yellow
inline constexpr ColourPair Banner{0, 12};     // black on light red: the menu's heading, the farewell
inline constexpr ColourPair MenuRule{1, 0};    // blue: the rule under the menu's heading
inline constexpr ColourPair Emblem{15, 2};     // white on green: the maker's emblem and its name
inline constexpr ColourPair EmblemGround{2, 15};  // green on white: the emblem page, the half blocks
inline constexpr ColourPair Presents{4, 7};    // red on light grey: "QUILLSTAR PRESENTS"
inline constexpr ColourPair TitleBar{14, 7};   // yellow on light grey: the product's title
inline constexpr ColourPair Copyright{1, 15};  // blue on bright white: the copyright lines
inline constexpr ColourPair TitleBand{15, 0};  // bright white on black: the band below the maker
inline constexpr ColourPair SpaceBar{1, 7};    // blue on light grey: "Hit Space Bar To Continue"
}  // namespace colours

struct Cell {
  std::uint8_t ch = ' ';        // code page 437
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// What a device shows: every cell, and where the cursor stands when it is visible.
struct Screen {
  std::array<std::array<Cell, SCREEN_COLUMNS>, SCREEN_ROWS> cells{};  // [row - 1][column - 1]
  bool cursor_shown = false;
  int cursor_row = 1;
  int cursor_column = 1;
};

// A keystroke: one character (a code page 437 byte or a control code: Enter 13, Backspace 8,
// Escape 27), or two characters for a function or cursor key: code 0 followed by its scan code.
using Key = std::string;

namespace keys {
inline const Key Enter{"\r"};
inline const Key Backspace{"\b"};
inline const Key Escape{"\x1b"};
inline Key Scan(unsigned char code) { return Key{'\0', static_cast<char>(code)}; }
inline const Key Up = Scan(72), Down = Scan(80), Left = Scan(75), Right = Scan(77);
inline const Key Home = Scan(71), End = Scan(79), PageUp = Scan(73), PageDown = Scan(81);
inline const Key Insert = Scan(82), Delete = Scan(83);
inline Key Function(int n) { return Scan(static_cast<unsigned char>(58 + n)); }  // F1 to F10: 59 to 68
}  // namespace keys

// The date and the time of day of the platform clock.
struct ClockReading {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

// A realisation of the console on a platform.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Shows the screen as it stands now. Called before every key read and every sleep.
  virtual void Present(const Screen& screen) = 0;
  // The next queued keystroke. With wait, blocks until there is one; without, returns "" at once
  // when none is queued.
  virtual Key ReadKey(bool wait) = 0;
  virtual ClockReading Now() = 0;
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
  // Drops the keys typed and not yet read. A scripted device keeps its script: each of its keys
  // stands for one typed when the read that takes it comes.
  virtual void DiscardTypeAhead() {}
};

// Decides what happens when a console step fails (an argument outside the screen or the palette):
// returns to skip the step, or throws to abandon the command.
class StepFailureHandler {
 public:
  virtual ~StepFailureHandler() = default;
  virtual void StepFailed(std::string_view what) = 0;
};

// Text goes to the print position by the rules of a line (text/line_layout.h) over the 80 columns.
class Console : private LineOutput {
 public:
  explicit Console(ConsoleDevice& device);

  // A failed step is reported to the handler; without one, it throws StepFailure.
  void set_failure_handler(StepFailureHandler* handler) { failure_handler_ = handler; }

  void ClearScreen();
  void MoveCursor(int row, int column);
  void SetColour(int foreground, int background);
  void SetColour(ColourPair pair) { SetColour(pair.foreground, pair.background); }
  void PrintText(std::string_view text, Ending ending);
  void PrintNumber(int number, Ending ending);  // a whole number
  void PrintNumber(float number, Ending ending);
  void TabTo(int column);
  void PrintSpaces(int count);
  Key WaitKey();
  Key PollKey();
  std::string ReadLine();

  // Shows the screen as it stands now: for a notice that no key read follows before it changes,
  // such as one shown while the program works. Every key read and sleep shows it anyway.
  void Present() { device_.Present(screen_); }

  ClockReading Now();
  void Sleep(std::chrono::milliseconds duration);
  // Drops keys typed while the program could not take them, so they are not read as answers.
  void DiscardTypeAhead() { device_.DiscardTypeAhead(); }

  // Inspection.
  const Screen& screen() const { return screen_; }
  const Cell& cell(int row, int column) const;
  std::string row_text(int row) const;  // the row's 80 characters, code 0 read as a blank
  int row() const { return row_; }
  int column() const { return column_; }
  bool pending_wrap() const { return pending_wrap_; }
  ColourPair colour() const { return colour_; }

 private:
  void Fail(std::string_view what);
  // Of the print position's row: all 80 when a pending wrap stands in column 80.
  int ColumnsUsed() const override { return pending_wrap_ ? SCREEN_COLUMNS : column_ - 1; }
  void PutChar(char ch) override;
  void EndLine() override { NewLine(); }
  void NewLine();
  void ScrollUp();
  void Backspace();
  Cell Blank() const;

  ConsoleDevice& device_;
  StepFailureHandler* failure_handler_ = nullptr;
  Screen screen_{};
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;  // a character stands in column 80; the next one goes to a new row
  ColourPair colour_ = colours::Ordinary;
};

}  // namespace korvale
