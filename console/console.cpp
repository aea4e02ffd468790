#include "console/console.h"

#include <string>

#include "text/failures.h"
#include "text/line_layout.h"
#include "text/number_text.h"

namespace korvale {

Console::Console(ConsoleDevice& device) : LineOutput(SCREEN_COLUMNS), device_(device) {
  for (auto& row : screen_.cells) row.fill(Blank());
}

void Console::Fail(std::string_view what) {
  if (failure_handler_ != nullptr) {
    failure_handler_->StepFailed(what);
    return;
  }
  throw StepFailure(std::string(what));
}

Cell Console::Blank() const {
  return Cell{' ', static_cast<std::uint8_t>(colour_.foreground),
              static_cast<std::uint8_t>(colour_.background)};
}

void Console::ClearScreen() {
  for (auto& row : screen_.cells) row.fill(Blank());
  row_ = 1;
  column_ = 1;
  pending_wrap_ = false;
}

void Console::MoveCursor(int row, int column) {
  if (row < 1 || row > SCROLL_ROWS || column < 1 || column > SCREEN_COLUMNS) {
    Fail("cursor position outside the screen");
    return;
  }
  row_ = row;
  column_ = column;
  pending_wrap_ = false;
}

void Console::SetColour(int foreground, int background) {
  if (foreground < 0 || foreground > 15 || background < 0 || background > 15) {
    Fail("colour outside the palette");
    return;
  }
  colour_ = ColourPair{foreground, background};
}

void Console::ScrollUp() {
  for (int r = 1; r < SCROLL_ROWS; ++r) screen_.cells[r - 1] = screen_.cells[r];
  screen_.cells[SCROLL_ROWS - 1].fill(Blank());
}

void Console::NewLine() {
  pending_wrap_ = false;
  column_ = 1;
  if (row_ >= SCROLL_ROWS) {
    ScrollUp();
    row_ = SCROLL_ROWS;
  } else {
    ++row_;
  }
}

void Console::PutChar(char ch) {
  if (pending_wrap_) NewLine();
  Cell& target = screen_.cells[row_ - 1][column_ - 1];
  target = Blank();
  target.ch = static_cast<std::uint8_t>(ch);
  if (column_ == SCREEN_COLUMNS) {
    pending_wrap_ = true;
  } else {
    ++column_;
  }
}

void Console::PrintText(std::string_view text, Ending ending) { PrintItem(text, ending); }

void Console::PrintNumber(int number, Ending ending) { PrintText(NumberText(number), ending); }

void Console::PrintNumber(float number, Ending ending) { PrintText(NumberText(number), ending); }

void Console::TabTo(int column) {
  if (column < 1 || column > SCREEN_COLUMNS) {
    Fail("tab column outside the screen");
    return;
  }
  if (pending_wrap_ || column_ > column) NewLine();
  while (column_ < column) PutChar(' ');
}

void Console::PrintSpaces(int count) { PrintBlanks(count); }

Key Console::WaitKey() {
  screen_.cursor_shown = false;
  device_.Present(screen_);
  return device_.ReadKey(true);
}

Key Console::PollKey() {
  screen_.cursor_shown = false;
  device_.Present(screen_);
  return device_.ReadKey(false);
}

void Console::Backspace() {
  if (pending_wrap_) {
    pending_wrap_ = false;
  } else if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = SCREEN_COLUMNS;
  } else {
    return;
  }
  screen_.cells[row_ - 1][column_ - 1] = Blank();
}

std::string Console::ReadLine() {
  std::string line;
  for (;;) {
    // The cursor marks where the next typed character goes.
    screen_.cursor_shown = true;
    if (pending_wrap_) {
      screen_.cursor_row = row_ < SCROLL_ROWS ? row_ + 1 : SCROLL_ROWS;
      screen_.cursor_column = 1;
    } else {
      screen_.cursor_row = row_;
      screen_.cursor_column = column_;
    }
    device_.Present(screen_);
    const Key key = device_.ReadKey(true);
    if (key == keys::Enter) break;
    if (key == keys::Backspace) {
      if (!line.empty()) {
        line.pop_back();
        Backspace();
      }
      continue;
    }
    if (key.size() != 1 || static_cast<unsigned char>(key[0]) < 32) continue;  // other control keys
    if (line.size() >= READ_LINE_LIMIT) continue;
    line += key[0];
    PutChar(key[0]);
  }
  screen_.cursor_shown = false;
  NewLine();
  return line;
}

ClockReading Console::Now() { return device_.Now(); }

void Console::Sleep(std::chrono::milliseconds duration) {
  device_.Present(screen_);
  device_.Sleep(duration);
}

const Cell& Console::cell(int row, int column) const { return screen_.cells[row - 1][column - 1]; }

std::string Console::row_text(int row) const {
  std::string text;
  for (const Cell& c : screen_.cells[row - 1]) text += c.ch == 0 ? ' ' : static_cast<char>(c.ch);
  return text;
}

}  // namespace korvale
