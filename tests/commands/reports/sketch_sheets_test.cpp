#include "commands/reports/sketch_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "support/network_builder.h"
#include "support/print_capture.h"
#include "support/program_fixture.h"

namespace korvale {
namespace {

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

class SketchSheets : public testing::ProgramFixture {
 protected:
  SketchSheets() {
    device.set_clock(ClockReading{2023, 11, 30, 17, 45, 9});
  }

  void UseNodes(std::initializer_list<int> nodes) { testing::UseNodes(network, nodes); }
};

// The five lines a node takes: its description, the channel's empty line, its box.
std::vector<std::string> Sheet(int n, int indent) {
  const std::string blanks(static_cast<std::size_t>(indent), ' ');
  return {Padded("Node " + std::to_string(n)), "", blanks + "I----I",
          blanks + "I  " + std::to_string(n) + " ", blanks + "I----I"};
}

TEST_F(SketchSheets, CyclesTheBoxesByTheCountOfNodesInUse) {
  UseNodes({2, 7, 9, 12, 30});
  Type("Y ");
  Run(PrintSketchSheets);

  std::vector<std::string> expected = {"NODE SKETCH WORKSHEETS  11-30-2023  17:45:09",
                                       std::string(79, '-')};
  const int nodes[] = {2, 7, 9, 12, 30};
  const int indents[] = {11, 40, 68, 11, 40};
  for (int i = 0; i < 5; ++i)
    for (const std::string& line : Sheet(nodes[i], indents[i])) expected.push_back(line);

  ASSERT_EQ(capture.jobs().size(), 1u);
  EXPECT_TRUE(capture.jobs()[0].finished);
  EXPECT_EQ(capture.jobs()[0].title, "NODE SKETCH WORKSHEETS");
  EXPECT_EQ(CaptureDestination::LinesOf(capture.jobs()[0]), expected);
  EXPECT_EQ(capture.jobs()[0].bytes.substr(capture.jobs()[0].bytes.size() - 2), "\r\n");

  // Every run starts again at the first position.
  Type("y ");
  Run(PrintSketchSheets);
  ASSERT_EQ(capture.jobs().size(), 2u);
  EXPECT_EQ(CaptureDestination::LinesOf(capture.jobs()[1]), expected);
}

TEST_F(SketchSheets, AsksForThePaperBeforeLookingForNodes) {
  capture.fail_at_start = true;
  Type("?y ");
  Type(" ");
  Run(PrintSketchSheets);
  EXPECT_EQ(RowTrimmed(12), "PRINT node sketch sheets,");
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
  EXPECT_EQ(RowTrimmed(16), "Position paper to 'top of form'.");
  EXPECT_EQ(console.cell(16, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(18), "Press any key to continue...");
  EXPECT_EQ(RowTrimmed(19), "No nodes in system...");
  EXPECT_EQ(RowTrimmed(21), "Press any key to continue...");
  EXPECT_EQ(device.keys_left(), 0u);
  EXPECT_TRUE(capture.jobs().empty());
  EXPECT_EQ(traps.InForce(), Trap::GeneralTrap) << "the printer trap comes only with the printing";
}

TEST_F(SketchSheets, NPrintsNothingAndShowsNothingMore) {
  UseNodes({1});
  Type("n");
  Run(PrintSketchSheets);
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
  for (int row = 14; row <= 24; ++row) EXPECT_EQ(RowTrimmed(row), "") << row;
  EXPECT_TRUE(capture.jobs().empty());
}

TEST_F(SketchSheets, APrinterFailureShowsTheTrapMessage) {
  UseNodes({1, 2});
  capture.fail_after_writes = 4;  // the heading, the rule, node 1's description and empty line
  Type("y k");
  Run(PrintSketchSheets);
  EXPECT_EQ(RowTrimmed(19), "Printer problem...") << Dump();
  EXPECT_EQ(RowTrimmed(21), "Press any key to continue...");
  EXPECT_EQ(device.keys_left(), 0u);
  ASSERT_EQ(capture.jobs().size(), 1u);
  EXPECT_EQ(CaptureDestination::LinesOf(capture.jobs()[0]).size(), 4u);
}

TEST_F(SketchSheets, RunsFromTheMenuAsCommand12) {
  UseNodes({4});
  Type("12y ");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(capture.jobs().size(), 1u);
}

}  // namespace
}  // namespace korvale
