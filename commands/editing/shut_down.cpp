#include "commands/editing/shut_down.h"

#include <string_view>

#include "console/dialogue.h"
#include "text/number_text.h"

namespace korvale {

namespace {

// "Shut down node list is...", then the listed numbers in node-number order, each bringing its own
// blanks, then the pause.
void ShowShutDownList(Program& program) {
  Console& console = program.console;
  console.ClearScreen();
  console.PrintText("Shut down node list is...", Ending::LineEnd);
  for (int n : program.network.ShutDownNodes()) console.PrintNumber(n, Ending::Tight);
  PressAnyKey(console);
}

// What tells shutting a node down from reactivating it; the dialogue is the same.
struct OutputSwitch {
  std::string_view question;         // the opening question's first line
  bool pause_without_list;           // N to the list question pauses too
  std::string_view prompt;
  bool needs_listed;                 // the node must be on the list (or must not)
  std::string_view list_refusal;
  bool (*refuses)(LinkStatus);       // the statuses the switch refuses
  std::string_view status_refusal;
  void (Network::*flip)(int);
};

// Opening question, the offer of the list, the node as typed (checked as typed against the top
// node and the list, then rounded to the node), the checks and the switch; until N to the opening
// question. Ends without clearing the screen.
void SwitchOutput(Program& program, const OutputSwitch& to) {
  Console& console = program.console;
  Network& network = program.network;
  for (;;) {
    if (!ConfirmCommand(console, to.question, "is that what you want to do (Y/N)?")) return;

    console.ClearScreen();
    if (NoNodesInSystem(program)) return;

    console.MoveCursor(12, 1);
    console.PrintText("Display node 'shut down' list (Y/N)?", Ending::LineEnd);
    if (AskYesNo(console) == 'Y')
      ShowShutDownList(program);
    else if (to.pause_without_list)
      PressAnyKey(console);

    console.ClearScreen();
    console.MoveCursor(12, 1);
    PrintPrompt(console, to.prompt);
    const float typed = NumberFromText(console.ReadLine());
    if (typed < 1 || typed > network.TopNode()) {
      console.PrintText("Invalid...", Ending::LineEnd);
    } else if (network.ShutDownListHolds(typed) != to.needs_listed) {
      console.PrintText(to.list_refusal, Ending::LineEnd);
    } else {
      const int node = *RoundToWhole(typed);
      if (!network.InUse(node)) {
        console.PrintText("No such active node...", Ending::LineEnd);
      } else if (to.refuses(network.Status(node))) {
        console.PrintText(to.status_refusal, Ending::LineEnd);
      } else {
        (network.*to.flip)(node);
      }
    }
    PressAnyKey(console);
  }
}

}  // namespace

void ShutDownNode(Program& program) {
  SwitchOutput(program, OutputSwitch{
      .question = "Temporarily 'shut down' a nodes output,",
      .pause_without_list = false,
      .prompt = "Enter node # to be temporarily shut down:",
      .needs_listed = false,
      .list_refusal = "Already shut down...",
      .refuses = [](LinkStatus status) { return !status.InForce(); },
      .status_refusal = "Can't shutdown, doesn't connect to anything...",
      .flip = &Network::ShutDown,
  });
}

void ReactivateNode(Program& program) {
  SwitchOutput(program, OutputSwitch{
      .question = "Reactivate 'shut down' nodes,",
      .pause_without_list = true,
      .prompt = "Enter node # to be returned to normal:",
      .needs_listed = true,
      .list_refusal = "Node not found in 'turned off' list...",
      .refuses = [](LinkStatus status) { return status.Linked() || status.Cleared(); },
      .status_refusal = "Either non-existant or already 'normal'...",
      .flip = &Network::Reactivate,
  });
}

}  // namespace korvale
