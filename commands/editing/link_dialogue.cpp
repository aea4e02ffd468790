#include "commands/editing/link_dialogue.h"

#include <string>

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {
namespace {

// Asks until the line has at most 80 characters; each try starts with a blank line and the prompt.
std::string ReadTargetDescription(Console& console, float typed_target) {
  for (;;) {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("For Node #", Ending::Tight);
    console.PrintNumber(typed_target, Ending::Tight);
    console.PrintText(" enter up to a 80 character/1 line description:", Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    std::string line = console.ReadLine();
    if (line.size() <= ENTRY_LIMIT) return line;
    console.PrintText("Greater than 80 characters...", Ending::LineEnd);
  }
}

}  // namespace

void DescribeTargetNode(Program& program, float typed_target, int t) {
  Console& console = program.console;
  NetworkStore& store = program.store;
  if (store.NodeTable[t] != 0) {
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Node #", Ending::Tight);
    console.PrintNumber(typed_target, Ending::Tight);
    console.PrintText(" has following description...", Ending::LineEnd);
    console.PrintText(store.DescriptionOf(t), Ending::LineEnd);
    console.PrintText("", Ending::LineEnd);
    return;
  }
  // In use from here on, even if the dialogue is left before the description is typed.
  store.PutInUse(t);
  store.StoreDescription(t, ReadTargetDescription(console, typed_target));
}

void EnterLinkValue(Program& program, float typed_from, int f, float typed_target, int t) {
  Console& console = program.console;
  do {
    console.PrintText("", Ending::LineEnd);
    console.SetColour(colours::Prompt);
    console.PrintText("Enter numeric value for Node #", Ending::Tight);
    console.PrintNumber(typed_from, Ending::Tight);
    console.PrintText(" to", Ending::Tight);
    console.PrintNumber(typed_target, Ending::LineEnd);
    console.SetColour(colours::Ordinary);
    console.PrintText("(press <return/enter> for default value of zero)", Ending::LineEnd);
    const float value = NumberFromText(KeepNumericChars(console.ReadLine()));
    program.store.ValueTable[f][t] = value;
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Your value was", Ending::Tight);
    console.PrintNumber(value, Ending::Tight);
    console.PrintText(" correct (Y/N)?", Ending::LineEnd);
  } while (AskYesNo(console) == 'N');
}

}  // namespace korvale
