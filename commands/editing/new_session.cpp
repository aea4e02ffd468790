#include "commands/editing/new_session.h"

#include <string>
#include <string_view>

#include "commands/editing/interconnection.h"
#include "console/dialogue.h"

namespace korvale {
namespace {

// Only these three spellings end the description loop; any other text is a description.
bool IsEndWord(std::string_view line) { return line == "ENDX" || line == "Endx" || line == "endx"; }

}  // namespace

void StartNewSession(Program& program) {
  Console& console = program.console;
  Network& network = program.network;

  console.ClearScreen();
  console.MoveCursor(12, 1);
  console.PrintText("This is start of a NEW session and definitions,", Ending::LineEnd);
  console.SetColour(colours::Prompt);
  console.PrintText("any previous data you entered will be erased", Ending::LineEnd);
  console.SetColour(colours::Ordinary);
  console.PrintText("is this what is wanted (Y/N)?", Ending::LineEnd);
  if (AskYesNo(console) == 'N') return;

  console.ClearScreen();
  console.MoveCursor(12, 1);
  console.PrintText("INITIALIZING +5,000 COMBINATIONS FOR USE...", Ending::LineEnd);
  // No key is read before the next screen clears it: shown now, or never.
  console.Present();
  network.EraseForNewSession();

  for (int n = 1; n <= NODE_LIMIT; ++n) {
    console.ClearScreen();
    std::string line;
    for (;;) {
      // After an over-long line the prompt is printed again over the same rows, without clearing.
      console.MoveCursor(12, 1);
      console.PrintText("For Node #", Ending::Tight);
      console.PrintNumber(n, Ending::Tight);
      console.PrintText(" enter up to a 80 character/1 line description or,", Ending::LineEnd);
      PrintPrompt(console, "enter ENDX when done.");
      line = console.ReadLine();
      if (line.size() <= ENTRY_LIMIT) break;
      console.PrintText("Longer than 80...", Ending::LineEnd);
    }
    if (IsEndWord(line)) break;
    network.PutInUse(n);
    network.Describe(n, line);
  }

  RunInterconnectionProcess(program);
}

}  // namespace korvale
