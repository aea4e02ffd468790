#include "commands/reports/configuration_report.h"

#include <algorithm>

#include "commands/reports/printer.h"
#include "console/dialogue.h"

namespace korvale {
namespace {

// The connection lines of node n, the same in both connection sections: its status first, as a
// line of its own only where it is END_MARK ("Nothing else.") or a number other than 0 and 1, which
// is taken for a target (and passed over when it is no node number); then its targets in slot
// order, a shut-down node's kept targets included (one that is no node number passed over too).
template <class PrintTarget>
void PrintConnections(Printer& printer, const Network& network, int n, PrintTarget print_target) {
  const LinkStatus status = network.Status(n);
  if (status.Unlinked())
    printer.PrintText("Nothing else.", Ending::LineEnd);
  else if (!status.Cleared() && !status.Linked() && IsNodeNumber(status.Value()))
    print_target(status.Value());
  for (const auto [slot, target] : network.Targets(n))
    if (IsNodeNumber(target)) print_target(target);
}

}  // namespace

void PrintConfigurationReport(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;

  program.traps.Install(Trap::PrinterFailureTrap);
  if (NoNodesInSystem(program)) return;
  if (!ConfirmCommand(console, "Print all configuration information ,",
                      "Is this what you want (Y/N)?"))
    return;
  console.ClearScreen();
  console.MoveCursor(12, 1);
  PrintPrompt(console, "Position paper to 'top of form'.");
  PressAnyKey(console);

  Printer printer(program, "NODE CONFIGURATIONS");
  printer.PrintHeading("NODE CONFIGURATIONS  ");
  printer.PrintRule();
  printer.PrintText("NODE COUNTS:", Ending::LineEnd);
  printer.PrintRule();
  int counted = 0;
  for (int n : network.NodesInUse()) {
    ++counted;
    printer.PrintNumber(counted, Ending::Tight);
    printer.PrintText(".", Ending::Tight);
    printer.PrintText("  Node #", Ending::Tight);
    printer.PrintNumber(n, Ending::Tight);
    printer.PrintText(" is in current configuration.", Ending::LineEnd);
  }
  printer.PrintText("", Ending::LineEnd);
  printer.PrintText("TOTAL # OF NODES IN CONFIGURATION CURRENTLY IS =", Ending::Tight);
  printer.PrintNumber(counted, Ending::LineEnd);
  for (int i = 0; i < 3; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("NODE DESCRIPTIONS:", Ending::LineEnd);
  printer.PrintRule();
  for (int n : network.NodesInUse()) {
    printer.PrintText("Node #", Ending::Tight);
    printer.PrintNumber(n, Ending::Tight);
    printer.PrintText(" is", Ending::LineEnd);
    printer.PrintText(network.DescriptionOf(n), Ending::LineEnd);
    printer.PrintText("", Ending::LineEnd);
  }
  for (int i = 0; i < 2; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("CONNECTIONS BY NODE #'s:", Ending::LineEnd);
  printer.PrintRule();
  for (int n : network.NodesInUse()) {
    printer.PrintRule();
    printer.PrintRule();
    printer.PrintText("Node #", Ending::Tight);
    printer.PrintNumber(n, Ending::Tight);
    printer.PrintText(" CONNECTS TO", Ending::LineEnd);
    PrintConnections(printer, network, n, [&](int target) {
      printer.PrintNumber(target, Ending::Tight);
      printer.PrintText("    Value between nodes= ", Ending::Tight);
      printer.PrintNumber(network.Value(n, target), Ending::LineEnd);
    });
    printer.PrintText("", Ending::LineEnd);
    printer.PrintText("ASSOCIATED WITH", Ending::LineEnd);
    bool associated = false;
    network.ForEachSourceOf(static_cast<float>(n), [&](int source) {
      printer.PrintNumber(source, Ending::LineEnd);
      associated = true;
    });
    if (!associated) printer.PrintText("nothing else.", Ending::LineEnd);
  }
  for (int i = 0; i < 2; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("CONNECTIONS BY NODE DESCRIPTIONS:", Ending::LineEnd);
  printer.PrintRule();
  for (int n : network.NodesInUse()) {
    printer.PrintRule();
    printer.PrintRule();
    printer.PrintText(network.DescriptionOf(n), Ending::LineEnd);
    printer.PrintText("CONNECTS TO", Ending::LineEnd);
    PrintConnections(printer, network, n, [&](int target) {
      printer.PrintText(network.DescriptionOf(target), Ending::LineEnd);
    });
  }
  printer.Finish();
}

}  // namespace korvale
