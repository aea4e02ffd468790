// Where the printer channel's output goes: one job per report, handed over as bytes.
#pragma once

#include <memory>
#include <string_view>

namespace korvale {

// One report on its way to the printer. Every operation throws StepFailure for a printer failure.
// A job destroyed before Finish is abandoned: what was written stays written, nothing is retried.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // UTF-8 text with CR LF line ends, a whole line at a time.
  virtual void Write(std::string_view bytes) = 0;
  // Ends the job; throws when the printer reports that it could not take it.
  virtual void Finish() = 0;
};

class PrinterDestination {
 public:
  virtual ~PrinterDestination() = default;
  // Starts a job under a fixed title that names the report.
  virtual std::unique_ptr<PrintJob> StartJob(std::string_view title) = 0;
};

}  // namespace korvale
