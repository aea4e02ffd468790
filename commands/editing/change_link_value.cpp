#include "commands/editing/change_link_value.h"

#include <optional>

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {

void ChangeLinkValue(Program& program) {
  Console& console = program.console;
  Network& network = program.network;

  for (;;) {
    if (!ConfirmCommand(console, "Change a numeric value between two nodes,",
                        "is that what you want (Y/N)?"))
      return;

    console.ClearScreen();
    console.MoveCursor(10, 1);
    PrintPrompt(console, "Enter 'From Node' node #:");
    const float typed_from = NumberFromText(console.ReadLine());
    if (typed_from < 1 || typed_from > network.TopNode()) {
      PrintAndPause(console, "Invalid node...");
      continue;
    }
    const int from = *RoundToWhole(typed_from);
    if (!network.InUse(from)) {
      PrintAndPause(console, "Not in configuration...");
      continue;
    }
    // Only END_MARK is refused here: a row at status 0 falls through to the slot search.
    if (network.Status(from).Unlinked()) {
      PrintAndPause(console, "It doesn't connect TO any other nodes...");
      continue;
    }

    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "Enter 'To Node' node #:");
    const std::optional<std::int16_t> to = RoundToWhole(NumberFromText(console.ReadLine()));
    if (!to || *to < 1 || *to > network.TopNode()) {
      PrintAndPause(console, "Invalid node...");
      continue;
    }
    if (!network.InUse(*to)) {
      PrintAndPause(console, "Not in configuration...");
      continue;
    }
    if (!network.HasTarget(from, *to)) {
      PrintAndPause(console, "Nodes aren't directly connected/linked to one another...");
      continue;
    }

    float value = network.Value(from, *to);
    char answer = 'N';
    while (answer == 'N') {
      console.PrintText("", Ending::LineEnd);
      console.PrintText("Old value =", Ending::Tight);
      console.PrintNumber(value, Ending::LineEnd);
      PrintPrompt(console, "Enter new numeric value:");
      value = NumberFromText(KeepNumericChars(console.ReadLine()));
      network.SetValue(from, *to, value);
      console.PrintText("", Ending::LineEnd);

      const auto print_confirmation = [&] {
        console.PrintText("Value wanted = ", Ending::Tight);
        console.PrintNumber(value, Ending::Tight);
        console.PrintText(" correct (Y/N)?", Ending::LineEnd);
      };
      print_confirmation();
      answer = AskYesNo(console, print_confirmation);
    }
  }
}

}  // namespace korvale
