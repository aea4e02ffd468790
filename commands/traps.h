// Failure traps: one is in force at a time; installing one replaces the one in force.
//
// A step the platform cannot carry out throws StepFailure. Under Trap::GeneralTrap a failing console
// step is skipped where it fails; under the three command traps the failure abandons the running
// command and travels on to whoever runs the command, which shows the trap's message.
#pragma once

#include <string_view>

#include "console/console.h"
#include "text/failures.h"

namespace korvale {

enum class Trap { None, GeneralTrap, SaveFailureTrap, LoadFailureTrap, PrinterFailureTrap };

// The message a command trap prints, or "" for Trap::GeneralTrap and no trap.
std::string_view TrapMessage(Trap trap);

class TrapState : public StepFailureHandler {
 public:
  void Install(Trap trap) { in_force_ = trap; }
  Trap InForce() const { return in_force_; }

  // Console steps: skipped under Trap::GeneralTrap, otherwise the failure travels on as
  // StepFailure.
  void StepFailed(std::string_view what) override;

 private:
  Trap in_force_ = Trap::None;
};

}  // namespace korvale
