#include "console/dialogue.h"

namespace korvale {

Key UpperKey(const Key& key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return Key(1, static_cast<char>(key[0] - 'a' + 'A'));
  return key;
}

char AskYesNo(Console& console) {
  return AskYesNo(console, [] {});
}

void PressAnyKey(Console& console) {
  console.PrintText("", Ending::LineEnd);
  console.SetColour(colours::Pause);
  console.PrintText("Press any key to continue...", Ending::LineEnd);
  console.WaitKey();
  console.SetColour(colours::Ordinary);
}

bool ConfirmCommand(Console& console, std::string_view first_line, std::string_view second_line) {
  console.ClearScreen();
  console.MoveCursor(12, 1);
  console.SetColour(colours::Ordinary);
  console.PrintText(first_line, Ending::LineEnd);
  console.PrintText(second_line, Ending::LineEnd);
  return AskYesNo(console) == 'Y';
}

void PrintAndPause(Console& console, std::string_view message) {
  console.PrintText(message, Ending::LineEnd);
  PressAnyKey(console);
}

void PrintPrompt(Console& console, std::string_view text) {
  console.SetColour(colours::Prompt);
  console.PrintText(text, Ending::LineEnd);
  console.SetColour(colours::Ordinary);
}

}  // namespace korvale
