// The system print spooler as the printer: each job is one run of `lp` found on the PATH.
#pragma once

#include <memory>
#include <string_view>

#include "reports/printer_destination.h"

namespace korvale {

// Starts `lp -t <title>` directly (no shell) with the job on its standard input and its own output
// discarded, so printing never shows on the screen; the user's default destination and the
// spooler's settings decide where the job goes. No `lp`, an `lp` that cannot start, a failed write
// and an `lp` that ends with an error are printer failures (StepFailure). The child is always
// reaped, also when the job is abandoned.
class SpoolerDestination : public PrinterDestination {
 public:
  std::unique_ptr<PrintJob> StartJob(std::string_view title) override;
};

}  // namespace korvale
