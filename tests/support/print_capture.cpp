#include "support/print_capture.h"

#include "text/failures.h"

namespace korvale {
namespace {

class CapturedJob : public PrintJob {
 public:
  CapturedJob(CaptureDestination& destination, std::vector<CaptureDestination::Job>& jobs,
              std::size_t index)
      : destination_(destination), jobs_(jobs), index_(index) {}

  void Write(std::string_view bytes) override {
    if (destination_.fail_after_writes >= 0 && writes_ >= destination_.fail_after_writes)
      throw StepFailure("printer: out of paper");
    ++writes_;
    jobs_[index_].bytes += bytes;
  }

  void Finish() override {
    if (destination_.fail_at_finish) throw StepFailure("printer: off line");
    jobs_[index_].finished = true;
  }

 private:
  CaptureDestination& destination_;
  std::vector<CaptureDestination::Job>& jobs_;
  std::size_t index_;
  int writes_ = 0;
};

}  // namespace

std::unique_ptr<PrintJob> CaptureDestination::StartJob(std::string_view title) {
  if (fail_at_start) throw StepFailure("printer: not present");
  jobs_.push_back(Job{std::string(title), "", false});
  return std::make_unique<CapturedJob>(*this, jobs_, jobs_.size() - 1);
}

std::vector<std::string> CaptureDestination::LinesOf(const Job& job) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = job.bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(job.bytes.substr(start, end - start));
    start = end + 2;
  }
  if (start < job.bytes.size()) lines.push_back(job.bytes.substr(start));
  return lines;
}

}  // namespace korvale
