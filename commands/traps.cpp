#include "commands/traps.h"

#include <string>

namespace korvale {

std::string_view TrapMessage(Trap trap) {
  switch (trap) {
    case Trap::SaveFailureTrap: return "Retry-problem with saving...";
    case Trap::LoadFailureTrap: return "Retry-problem with loading...";
    case Trap::PrinterFailureTrap: return "Printer problem...";
    case Trap::GeneralTrap:
    case Trap::None: break;
  }
  return "";
}

void TrapState::StepFailed(std::string_view what) {
  if (in_force_ == Trap::GeneralTrap) return;
  throw StepFailure(std::string(what));
}

}  // namespace korvale
