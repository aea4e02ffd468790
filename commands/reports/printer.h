// The printer channel both printed reports write to.
//
// Lines are 80 columns wide: the character that brings a line to 80 ends it at once, so the line
// end the report sends next gives an empty line. Every line goes out, turned from code page 437
// into UTF-8, with CR LF, as soon as it is complete. No form feeds, no line counts, no pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands/program.h"
#include "commands/reports/printer_destination.h"
#include "console/console.h"
#include "text/line_layout.h"

namespace korvale {

inline constexpr int PRINTER_COLUMNS = 80;

// The heading forms: mm-dd-yyyy and hh:mm:ss (24-hour clock).
std::string HeadingDate(const ClockReading& reading);
std::string HeadingTime(const ClockReading& reading);

class Printer : private LineOutput {
 public:
  // Starts one job, titled, on the program's printer destination.
  // Throws StepFailure when the printer cannot take a job; so does every step after.
  Printer(Program& program, std::string_view job_title);
  // A job not finished is abandoned: its complete lines stay printed.
  ~Printer() = default;
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Text is code page 437. The endings act as on the console, over 80 columns.
  void PrintText(std::string_view text, Ending ending);
  void PrintNumber(int number, Ending ending);  // a whole number
  void PrintNumber(float number, Ending ending);
  void PrintSpaces(int count);
  // The title (with its own trailing blanks), the date, two blanks and the time, on one line.
  void PrintHeading(std::string_view title);
  // A rule line: 79 hyphens.
  void PrintRule();
  // Sends an unfinished line as it stands and ends the job.
  void Finish();

 private:
  // Hands bytes to the job, and ends it when last; on a failure the type-ahead is dropped.
  void Send(std::string_view bytes, bool last);
  int ColumnsUsed() const override { return static_cast<int>(line_.size()); }
  void PutChar(char ch) override;
  void EndLine() override;

  Console& console_;
  std::unique_ptr<PrintJob> job_;
  std::string line_;  // the line being printed, code page 437, never 80 characters long
};

}  // namespace korvale
