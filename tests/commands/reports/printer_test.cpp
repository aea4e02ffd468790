#include "commands/reports/printer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/print_capture.h"
#include "support/program_fixture.h"
#include "text/failures.h"

namespace korvale {
namespace {

class PrinterChannel : public testing::ProgramFixture {
 protected:
  std::vector<std::string> Print(const std::function<void(Printer&)>& report) {
    Printer printer(program, "TEST");
    report(printer);
    printer.Finish();
    return CaptureDestination::LinesOf(capture.jobs().back());
  }
};

struct LineCase {
  const char* name;
  std::function<void(Printer&)> report;
  std::vector<std::string> lines;
};

TEST_F(PrinterChannel, EndsAFullLineItselfAndOtherwiseFollowsTheEndings) {
  const std::string full(80, 'x');
  const std::vector<LineCase> cases = {
      {"80 characters then a line end leave an empty line", [&](Printer& p) {
         p.PrintText(full, Ending::LineEnd);
         p.PrintText("next", Ending::LineEnd);
       }, {full, "", "next"}},
      {"79 characters then a line end are one line", [&](Printer& p) {
         p.PrintText(std::string(79, '-'), Ending::LineEnd);
       }, {std::string(79, '-')}},
      {"a full line built of pieces ends itself as well", [&](Printer& p) {
         p.PrintText(std::string(40, 'a'), Ending::Tight);
         p.PrintText(std::string(40, 'b'), Ending::LineEnd);
       }, {std::string(40, 'a') + std::string(40, 'b'), ""}},
      {"a text longer than a line runs on", [&](Printer& p) {
         p.PrintText(std::string(85, 'y'), Ending::LineEnd);
       }, {std::string(80, 'y'), std::string(5, 'y')}},
      {"an item that does not fit a begun line starts the next", [&](Printer& p) {
         p.PrintText(std::string(70, 'a'), Ending::Tight);
         p.PrintText("0123456789AB", Ending::LineEnd);
       }, {std::string(70, 'a'), "0123456789AB"}},
      {"numbers in the number text form", [&](Printer& p) {
         p.PrintText("Node #", Ending::Tight);
         p.PrintNumber(std::int16_t{3}, Ending::Tight);
         p.PrintText(" is", Ending::LineEnd);
         p.PrintNumber(-2.0f, Ending::Tight);
         p.PrintNumber(0.5f, Ending::LineEnd);
       }, {"Node # 3  is", "-2  .5 "}},
      {"zones of 14 columns, five to a line", [&](Printer& p) {
         for (std::int16_t n = 1; n <= 5; ++n) p.PrintNumber(n, Ending::NextZone);
         p.PrintText("x", Ending::LineEnd);
       }, {" 1 " + std::string(11, ' ') + " 2 " + std::string(11, ' ') + " 3 " + std::string(11, ' ') +
               " 4 " + std::string(11, ' ') + " 5 ", "x"}},
      {"an empty text with a line end is an empty line", [&](Printer& p) {
         p.PrintText("", Ending::LineEnd);
         p.PrintText("", Ending::LineEnd);
       }, {"", ""}},
      {"an unfinished line goes out at the end as it stands", [&](Printer& p) {
         p.PrintText("a line", Ending::LineEnd);
         p.PrintSpaces(3);
         p.PrintText("tail", Ending::Tight);
       }, {"a line", "   tail"}},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(Print(c.report), c.lines) << c.name;
  }
}

TEST_F(PrinterChannel, SendsLinesAsUtf8WithCrLf) {
  device.set_clock(ClockReading{2024, 3, 7, 9, 5, 3});
  Printer printer(program, "A REPORT");
  printer.PrintHeading("A REPORT  ");
  printer.PrintRule();
  printer.PrintText("\x81" "ber \xDB\x01", Ending::LineEnd);
  printer.Finish();

  ASSERT_EQ(capture.jobs().size(), 1u);
  const CaptureDestination::Job& job = capture.jobs()[0];
  EXPECT_EQ(job.title, "A REPORT");
  EXPECT_TRUE(job.finished);
  EXPECT_EQ(job.bytes, "A REPORT  03-07-2024  09:05:03\r\n" + std::string(79, '-') +
                           "\r\n\xC3\xBC" "ber \xE2\x96\x88\xE2\x98\xBA\r\n");
}

TEST(HeadingForms, PadDateAndTimeWithZeros) {
  EXPECT_EQ(HeadingDate(ClockReading{1999, 12, 31, 23, 59, 58}), "12-31-1999");
  EXPECT_EQ(HeadingTime(ClockReading{1999, 12, 31, 23, 59, 58}), "23:59:58");
  EXPECT_EQ(HeadingDate(ClockReading{2024, 1, 2, 0, 0, 7}), "01-02-2024");
  EXPECT_EQ(HeadingTime(ClockReading{2024, 1, 2, 0, 0, 7}), "00:00:07");
}

TEST_F(PrinterChannel, FailuresTravelAsStepFailureAndKeepWhatWasPrinted) {
  capture.fail_at_start = true;
  EXPECT_THROW(Printer(program, "TEST"), StepFailure);
  EXPECT_TRUE(capture.jobs().empty());

  capture.fail_at_start = false;
  capture.fail_after_writes = 2;
  {
    Printer printer(program, "TEST");
    printer.PrintText("one", Ending::LineEnd);
    printer.PrintText(std::string(80, '2'), Ending::Tight);  // the second write: the line ends itself
    EXPECT_THROW(printer.PrintText("", Ending::LineEnd), StepFailure);
  }
  ASSERT_EQ(capture.jobs().size(), 1u);
  EXPECT_EQ(capture.jobs()[0].bytes, "one\r\n" + std::string(80, '2') + "\r\n");
  EXPECT_FALSE(capture.jobs()[0].finished);
}

}  // namespace
}  // namespace korvale
