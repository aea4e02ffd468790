// Dialogue patterns every command shares.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"

namespace korvale {

// Longest line the dialogues accept for a description or a typed entry.
inline constexpr std::size_t ENTRY_LIMIT = 80;

// The key in upper case when it is a single letter; other keys unchanged.
Key UpperKey(const Key& key);

// The yes/no question: takes keys until one is Y or N in either case, showing nothing; returns 'Y'
// or 'N'. Waits on the key queue rather than spinning.
char AskYesNo(Console& console);

// Like AskYesNo, but calls reprint before waiting again whenever another key comes.
template <class Reprint>
char AskYesNo(Console& console, Reprint reprint) {
  for (;;) {
    const Key key = UpperKey(console.WaitKey());
    if (key == "Y" || key == "N") return key[0];
    reprint();
  }
}

// A command's opening question: the screen cleared, two white lines from row 12, column 1, then the
// yes/no question. True when the answer is Y.
bool ConfirmCommand(Console& console, std::string_view first_line, std::string_view second_line);

// A refusal: the message on its own line, then the press-any-key pause.
void PrintAndPause(Console& console, std::string_view message);

// The press-any-key pause: a line end, "Press any key to continue..." in red, one key, white.
void PressAnyKey(Console& console);

// Prints text in light red on its own line, then sets white.
void PrintPrompt(Console& console, std::string_view text);

}  // namespace korvale
