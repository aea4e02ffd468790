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

TargetCheck CheckTarget(Program& program, float typed_from, int from, float typed_to,
                        std::string_view out_of_range) {
  Console& console = program.console;
  const Network& network = program.network;
  if (typed_to == typed_from) {
    PrintAndPause(console, "You entered the original node...");
    return TargetCheck::OriginalNode;
  }
  if (typed_to < 1 || typed_to > network.TopNode()) {
    PrintAndPause(console, out_of_range);
    return TargetCheck::OutOfRange;
  }
  const int t = *RoundToWhole(typed_to);
  if (t == from) {
    PrintAndPause(console, "You entered the original node...");
    return TargetCheck::OriginalNode;
  }
  if (network.LinksInForce(from) && network.HasTarget(from, t)) {
    console.PrintText("", Ending::LineEnd);
    PrintPrompt(console, "It is already connected.");
    PressAnyKey(console);
    return TargetCheck::AlreadyConnected;
  }
  return TargetCheck::Accepted;
}

void ShowSlotLimit(Console& console, float typed_from) {
  console.PrintText("Node ", Ending::Tight);
  console.PrintNumber(typed_from, Ending::Tight);
  console.PrintText(" has used its limit of", Ending::Tight);
  console.PrintNumber(NODE_LIMIT, Ending::Tight);
  PrintAndPause(console, " links to it.");
}

void DescribeTargetNode(Program& program, float typed_target, int t) {
  Console& console = program.console;
  Network& network = program.network;
  if (network.InUse(t)) {
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Node #", Ending::Tight);
    console.PrintNumber(typed_target, Ending::Tight);
    console.PrintText(" has following description...", Ending::LineEnd);
    console.PrintText(network.DescriptionOf(t), Ending::LineEnd);
    console.PrintText("", Ending::LineEnd);
    return;
  }
  // In use from here on, even if the dialogue is left before the description is typed.
  network.PutInUse(t);
  network.Describe(t, ReadTargetDescription(console, typed_target));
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
    program.network.SetValue(f, t, value);
    console.PrintText("", Ending::LineEnd);
    console.PrintText("Your value was", Ending::Tight);
    console.PrintNumber(value, Ending::Tight);
    console.PrintText(" correct (Y/N)?", Ending::LineEnd);
  } while (AskYesNo(console) == 'N');
}

}  // namespace korvale
