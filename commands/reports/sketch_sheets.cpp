#include "commands/reports/sketch_sheets.h"

#include <algorithm>

#include "commands/reports/printer.h"
#include "console/dialogue.h"

namespace korvale {
namespace {

// The box indent in blanks for positions 1, 2 and 3: 10 * p + offset(p).
int BoxIndent(int p) {
  constexpr int OFFSET[] = {0, 1, 20, 38};
  return 10 * p + OFFSET[p];
}

}  // namespace

void PrintSketchSheets(Program& program) {
  Console& console = program.console;
  const Network& network = program.network;

  if (!ConfirmCommand(console, "PRINT node sketch sheets,", "is that what you want (Y/N)?")) return;
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  PrintPrompt(console, "Position paper to 'top of form'.");
  PressAnyKey(console);
  if (NoNodesInSystem(program)) return;

  program.traps.Install(Trap::PrinterFailureTrap);
  Printer printer(program, "NODE SKETCH WORKSHEETS");
  printer.PrintHeading("NODE SKETCH WORKSHEETS  ");
  printer.PrintRule();
  int p = 0;
  for (int n : network.NodesInUse()) {
    printer.PrintText(network.DescriptionOf(n), Ending::LineEnd);
    if (++p == 4) p = 1;
    const int indent = BoxIndent(p);
    printer.PrintSpaces(indent);
    printer.PrintText("I----I", Ending::LineEnd);
    printer.PrintSpaces(indent);
    printer.PrintText("I ", Ending::Tight);
    printer.PrintNumber(n, Ending::LineEnd);
    printer.PrintSpaces(indent);
    printer.PrintText("I----I", Ending::LineEnd);
  }
  printer.Finish();
}

}  // namespace korvale
