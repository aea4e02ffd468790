// The console in a real terminal without the program around it, so that the end-to-end tests can
// see what the terminal realisation makes of keys, glyphs and colours.
//
// Screen, drawn whole again after every key (so that the cells sent show what changed):
//   rows 1-8    the 256 code page 437 characters, 32 a row, 7 on 0;
//   rows 10-13  'A' to 'P' in foregrounds 0 to 15 on every background 0 to 15, four backgrounds a
//               row, each in 20 columns (background b at row 10 + b / 4, column 1 + 20 * (b % 4));
//   row 15      "Key N: c1 c2" for the N-th key read, with its character codes.
// Keys: "Q" ends normally; "F" raises a failure nothing catches. With the argument "poll" keys are
// polled for instead of waited for.
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "terminal/terminal_device.h"

namespace {

using korvale::Console;
using korvale::Ending;
using korvale::Key;

void Draw(Console& console, int keys_read, const Key& last) {
  console.SetColour(7, 0);
  console.ClearScreen();
  for (int code = 0; code < 256; ++code) {
    console.MoveCursor(1 + code / 32, 1 + code % 32);
    console.PrintText(std::string(1, static_cast<char>(code)), Ending::Tight);
  }
  for (int background = 0; background < 16; ++background)
    for (int foreground = 0; foreground < 16; ++foreground) {
      console.MoveCursor(10 + background / 4, 1 + 20 * (background % 4) + foreground);
      console.SetColour(foreground, background);
      console.PrintText(std::string(1, static_cast<char>('A' + foreground)), Ending::Tight);
    }
  console.SetColour(7, 0);
  console.MoveCursor(15, 1);
  std::string line = "Key " + std::to_string(keys_read) + ":";
  for (unsigned char ch : last) line += " " + std::to_string(ch);
  console.PrintText(line, Ending::Tight);
}

struct Failure {};  // not a std::exception: only the terminate handler sees it

}  // namespace

int main(int argc, char** argv) {
  const bool poll = argc > 1 && std::string_view(argv[1]) == "poll";
  try {
    korvale::TerminalDevice terminal;
    Console console(terminal);
    int keys_read = 0;
    Key key;
    for (;;) {
      Draw(console, keys_read, key);
      key = poll ? console.PollKey() : console.WaitKey();
      if (key.empty()) {
        console.Sleep(std::chrono::milliseconds{10});
        continue;
      }
      ++keys_read;
      if (key == "Q") return 0;
      if (key == "F") throw Failure{};
    }
  } catch (const korvale::InputClosed&) {
    return 1;
  }
}
