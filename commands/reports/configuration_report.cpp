#include "commands/reports/configuration_report.h"

#include <algorithm>

#include "commands/reports/printer.h"
#include "console/dialogue.h"

namespace korvale {
namespace {

// The connection lines of node n, the same choice in both connection sections: nothing for an
// empty cell or the status 1 of a node with links, "Nothing else." for END_MARK, else a target.
// A status of another value is taken for a target too; one that is no node number is passed over.
template <class PrintTarget>
void PrintConnections(Printer& printer, const NetworkStore& store, int n, PrintTarget print_target) {
  for (int s = 0; s <= NODE_LIMIT; ++s) {
    const std::int16_t v = store.LinkTable[n][s];
    if (v == 0) continue;
    if (s == 0 && v == 1) continue;
    if (v == END_MARK) {
      printer.PrintText("Nothing else.", Ending::LineEnd);
      continue;
    }
    if (!IsNodeNumber(v)) continue;
    print_target(v);
  }
}

}  // namespace

void PrintConfigurationReport(Program& program) {
  Console& console = program.console;
  NetworkStore& store = program.store;

  program.traps.Install(Trap::PrinterFailure);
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
  store.RecountNodes();
  store.NodeCount = 0;
  const int top = store.LastNode();
  for (int n = 1; n <= top; ++n) {
    if (store.NodeTable[n] == 0) continue;
    ++store.NodeCount;
    printer.PrintNumber(store.NodeCount, Ending::Tight);
    printer.PrintText(".", Ending::Tight);
    printer.PrintText("  Node #", Ending::Tight);
    printer.PrintNumber(store.NodeTable[n], Ending::Tight);
    printer.PrintText(" is in current configuration.", Ending::LineEnd);
  }
  printer.PrintText("", Ending::LineEnd);
  printer.PrintText("TOTAL # OF NODES IN CONFIGURATION CURRENTLY IS =", Ending::Tight);
  printer.PrintNumber(store.NodeCount, Ending::LineEnd);
  for (int i = 0; i < 3; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("NODE DESCRIPTIONS:", Ending::LineEnd);
  printer.PrintRule();
  for (int n = 1; n <= top; ++n) {
    if (store.NodeTable[n] == 0) continue;
    printer.PrintText("Node #", Ending::Tight);
    printer.PrintNumber(store.NodeTable[n], Ending::Tight);
    printer.PrintText(" is", Ending::LineEnd);
    printer.PrintText(store.DescriptionOf(n), Ending::LineEnd);
    printer.PrintText("", Ending::LineEnd);
  }
  for (int i = 0; i < 2; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("CONNECTIONS BY NODE #'s:", Ending::LineEnd);
  printer.PrintRule();
  for (int n = 1; n <= top; ++n) {
    if (store.NodeTable[n] == 0) continue;
    printer.PrintRule();
    printer.PrintRule();
    printer.PrintText("Node #", Ending::Tight);
    printer.PrintNumber(n, Ending::Tight);
    printer.PrintText(" CONNECTS TO", Ending::LineEnd);
    PrintConnections(printer, store, n, [&](std::int16_t v) {
      printer.PrintNumber(v, Ending::Tight);
      printer.PrintText("    Value between nodes= ", Ending::Tight);
      printer.PrintNumber(store.ValueTable[n][v], Ending::LineEnd);
    });
    printer.PrintText("", Ending::LineEnd);
    printer.PrintText("ASSOCIATED WITH", Ending::LineEnd);
    bool associated = false;
    for (int k = 1; k <= top; ++k) {
      if (store.LinkTable[k][0] == 0) continue;
      for (int s = 1; s <= NODE_LIMIT; ++s) {
        if (store.LinkTable[k][s] != n) continue;
        printer.PrintNumber(k, Ending::LineEnd);
        associated = true;
      }
    }
    if (!associated) printer.PrintText("nothing else.", Ending::LineEnd);
  }
  for (int i = 0; i < 2; ++i) printer.PrintText("", Ending::LineEnd);

  printer.PrintRule();
  printer.PrintText("CONNECTIONS BY NODE DESCRIPTIONS:", Ending::LineEnd);
  printer.PrintRule();
  for (int n = 1; n <= top; ++n) {
    if (store.NodeTable[n] == 0) continue;
    printer.PrintRule();
    printer.PrintRule();
    printer.PrintText(store.DescriptionOf(n), Ending::LineEnd);
    printer.PrintText("CONNECTS TO", Ending::LineEnd);
    PrintConnections(printer, store, n, [&](std::int16_t v) {
      printer.PrintText(store.DescriptionOf(v), Ending::LineEnd);
    });
  }
  printer.Finish();
}

}  // namespace korvale
