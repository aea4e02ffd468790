#include "commands/reports/printer.h"

#include <cstdio>

#include "text/code_page_437.h"
#include "text/failures.h"
#include "text/line_layout.h"
#include "text/number_text.h"

namespace korvale {

std::string HeadingDate(const ClockReading& reading) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", reading.month, reading.day, reading.year);
  return text;
}

std::string HeadingTime(const ClockReading& reading) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", reading.hour, reading.minute, reading.second);
  return text;
}

Printer::Printer(Program& program, std::string_view job_title)
    : LineOutput(PRINTER_COLUMNS), console_(program.console), job_(program.printer.StartJob(job_title)) {}

void Printer::Send(std::string_view bytes, bool last) {
  try {
    if (!bytes.empty()) job_->Write(bytes);
    if (last) job_->Finish();
  } catch (const StepFailure&) {
    // Keys typed while the printer kept the program waiting were typed at no question: none of
    // them is to answer the failure's pause or choose a command after it.
    console_.DiscardTypeAhead();
    throw;
  }
}

void Printer::EndLine() {
  std::string bytes = Cp437ToUtf8(line_);
  bytes += "\r\n";
  line_.clear();
  Send(bytes, false);
}

void Printer::PutChar(char ch) {
  line_ += ch;
  if (static_cast<int>(line_.size()) == PRINTER_COLUMNS) EndLine();
}

void Printer::PrintText(std::string_view text, Ending ending) { PrintItem(text, ending); }

void Printer::PrintNumber(int number, Ending ending) { PrintText(NumberText(number), ending); }

void Printer::PrintNumber(float number, Ending ending) { PrintText(NumberText(number), ending); }

void Printer::PrintSpaces(int count) { PrintBlanks(count); }

void Printer::PrintHeading(std::string_view title) {
  const ClockReading now = console_.Now();
  PrintText(title, Ending::Tight);
  PrintText(HeadingDate(now), Ending::Tight);
  PrintText("  ", Ending::Tight);
  PrintText(HeadingTime(now), Ending::LineEnd);
}

void Printer::PrintRule() { PrintText(std::string(79, '-'), Ending::LineEnd); }

void Printer::Finish() {
  const std::string rest = Cp437ToUtf8(line_);
  line_.clear();
  Send(rest, true);
}

}  // namespace korvale
