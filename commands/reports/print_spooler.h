// The system print spooler as the printer: each job is one run of `lp` found on the PATH.
#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "commands/reports/printer_destination.h"

namespace korvale {

// How long `lp` has to take a whole job and end.
inline constexpr std::chrono::seconds PRINT_DEADLINE{15};

// Starts `lp -t <title>` directly (no shell), in a process group of its own, with the job on its
// standard input and its own output discarded, so printing never shows on the screen; the user's
// default destination and the spooler's settings decide where the job goes. No `lp`, an `lp` that
// cannot start, a failed write and an `lp` that ends with an error are printer failures
// (StepFailure). So is an `lp` that has not taken the whole job and ended within the deadline
// from the job's start: no write waits past it, and the spooler's process group is then ended
// (SIGTERM, then SIGKILL). A terminating signal to the program ends the job in the same way at
// once; should the program end from a signal handler meanwhile (a second terminating signal within
// the grace period, a crash), the handler kills the spooler's process group (process/signals). The
// child is always reaped, also when the job is abandoned.
class SpoolerDestination : public PrinterDestination {
 public:
  explicit SpoolerDestination(std::chrono::milliseconds deadline = PRINT_DEADLINE) : deadline_(deadline) {}
  std::unique_ptr<PrintJob> StartJob(std::string_view title) override;

 private:
  std::chrono::milliseconds deadline_;
};

}  // namespace korvale
