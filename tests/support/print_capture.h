// A printer destination that keeps every job in memory, for tests; it can be told to fail.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/reports/printer_destination.h"

namespace korvale {

class CaptureDestination : public PrinterDestination {
 public:
  struct Job {
    std::string title;
    std::string bytes;      // as written: UTF-8 with CR LF line ends
    bool finished = false;  // false for a job still open or abandoned
  };

  // Printer failures to stage: no job can start; every write of a job after its first n fails
  // (n >= 0); the job fails as it ends.
  bool fail_at_start = false;
  int fail_after_writes = -1;
  bool fail_at_finish = false;

  std::unique_ptr<PrintJob> StartJob(std::string_view title) override;

  const std::vector<Job>& jobs() const { return jobs_; }
  // The lines of a job without their CR LF; text after the last CR LF is a line of its own.
  static std::vector<std::string> LinesOf(const Job& job);

 private:
  std::vector<Job> jobs_;
};

}  // namespace korvale
