#include "commands/traps.h"

#include <string>

namespace korvale {

std::string_view TrapMessage(Trap trap) {
  switch (trap) {
    case Trap::SaveFailure: return "Retry-problem with saving...";
    case Trap::LoadFailure: return "Retry-problem with loading...";
    case Trap::PrinterFailure: return "Printer problem...";
    case Trap::General:
    case Trap::None: break;
  }
  return "";
}

void TrapState::StepFailed(std::string_view what) {
  if (in_force_ == Trap::General) return;
  throw StepFailure(std::string(what));
}

}  // namespace korvale
