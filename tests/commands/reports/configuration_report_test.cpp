#include "commands/reports/configuration_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/menu_commands.h"
#include "storage/network_file_samples.h"
#include "support/network_builder.h"
#include "support/print_capture.h"
#include "support/program_fixture.h"

namespace korvale {
namespace {

const std::string RULE(79, '-');

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Line by line, so that a fault shows as the first lines that differ.
void ExpectLines(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    EXPECT_EQ(i < lines.size() ? lines[i] : "<missing>", i < expected.size() ? expected[i] : "<extra>")
        << "line " << i + 1;
  }
}

class ConfigurationReport : public testing::ProgramFixture {
 protected:
  ConfigurationReport() {
    device.set_clock(ClockReading{2024, 3, 7, 9, 5, 3});
  }

  // Nodes 1, 2, 3 and 5 in use, 4 a hole. 1 and 2 link both ways; a slot emptied by deleting 4
  // stands between 1's targets. 3 is shut down and keeps its link to 5. 5 lost its only link, to 4
  // (status 0). Row 4 holds a stale target under status 0, and rows 1 and 2 a target outside the
  // tables, which no command or network file brings in.
  void BuildNetwork() {
    testing::UseNodes(network, 1, 5);
    network.Describe(1, "Input \x81nit");
    network.Describe(2, "Hidden");
    network.Describe(3, "Shut down");
    network.Describe(5, "Output");
    testing::Link(network, 1, 2, 1.5f);
    testing::Link(network, 1, 4);
    testing::Link(network, 1, 5, -2.0f);
    testing::Link(network, 2, 1, 0.25f);
    testing::Link(network, 3, 5, 3.0f);
    network.ShutDown(3);
    testing::Link(network, 5, 4);
    network.DeleteNodeTypedAs(4);
    NetworkTables tables = network.Tables();
    tables.LinkTable[1][4] = 60;
    tables.LinkTable[2][2] = -3;
    tables.LinkTable[4][1] = 2;
    network.LoadKeepingShutDownList(Network::FromTables(tables));
  }

  // Runs command 08 answering Y and taking the paper pause.
  void PrintReport() {
    Type("y ");
    Run(PrintConfigurationReport);
  }
};

TEST_F(ConfigurationReport, PrintsTheWholeNetworkLineForLine) {
  BuildNetwork();
  const Network before = network;
  PrintReport();

  const std::string d1 = "Input \xC3\xBC" "nit" + std::string(70, ' ');  // 80 columns, 81 bytes
  const std::string d2 = Padded("Hidden"), d3 = Padded("Shut down"), d5 = Padded("Output");
  const std::vector<std::string> expected = {
      "NODE CONFIGURATIONS  03-07-2024  09:05:03",
      RULE, "NODE COUNTS:", RULE,
      " 1 .  Node # 1  is in current configuration.",
      " 2 .  Node # 2  is in current configuration.",
      " 3 .  Node # 3  is in current configuration.",
      " 4 .  Node # 5  is in current configuration.",
      "",
      "TOTAL # OF NODES IN CONFIGURATION CURRENTLY IS = 4 ",
      "", "", "",
      RULE, "NODE DESCRIPTIONS:", RULE,
      "Node # 1  is", d1, "", "",
      "Node # 2  is", d2, "", "",
      "Node # 3  is", d3, "", "",
      "Node # 5  is", d5, "", "",
      "", "",
      RULE, "CONNECTIONS BY NODE #'s:", RULE,
      RULE, RULE, "Node # 1  CONNECTS TO",
      " 2     Value between nodes=  1.5 ",
      " 5     Value between nodes= -2 ",
      "", "ASSOCIATED WITH", " 2 ",
      RULE, RULE, "Node # 2  CONNECTS TO",
      " 1     Value between nodes=  .25 ",
      "", "ASSOCIATED WITH", " 1 ",
      RULE, RULE, "Node # 3  CONNECTS TO",
      "Nothing else.",
      " 5     Value between nodes=  3 ",
      "", "ASSOCIATED WITH", "nothing else.",
      RULE, RULE, "Node # 5  CONNECTS TO",
      "", "ASSOCIATED WITH", " 1 ", " 3 ",
      "", "",
      RULE, "CONNECTIONS BY NODE DESCRIPTIONS:", RULE,
      RULE, RULE, d1, "", "CONNECTS TO", d2, "", d5, "",
      RULE, RULE, d2, "", "CONNECTS TO", d1, "",
      RULE, RULE, d3, "", "CONNECTS TO", "Nothing else.", d5, "",
      RULE, RULE, d5, "", "CONNECTS TO",
  };

  ASSERT_EQ(capture.jobs().size(), 1u);
  const CaptureDestination::Job& job = capture.jobs()[0];
  EXPECT_TRUE(job.finished);
  EXPECT_EQ(job.title, "NODE CONFIGURATIONS");
  ExpectLines(CaptureDestination::LinesOf(job), expected);
  EXPECT_EQ(job.bytes.substr(job.bytes.size() - 2), "\r\n");
  EXPECT_EQ(network, before);
}

TEST_F(ConfigurationReport, CountsNodesInUseNotNodeNumbers) {
  network.PutInUse(6);
  network.Describe(6, "alone");
  PrintReport();
  const std::vector<std::string> lines = CaptureDestination::LinesOf(capture.jobs().at(0));
  EXPECT_EQ(lines.at(4), " 1 .  Node # 6  is in current configuration.");
  EXPECT_EQ(lines.at(6), "TOTAL # OF NODES IN CONFIGURATION CURRENTLY IS = 1 ");
}

TEST_F(ConfigurationReport, CellsBeyondTheTablesNeverTakeItOutsideThem) {
  // Cells no command or network file makes: a NodeTable entry that is not its node's number puts
  // node 3 into use, and targets outside the tables are passed over.
  NetworkTables tables;
  tables.NodeTable[3] = 77;
  tables.LinkTable[3] = {1, 77, -5};
  testing::Describe(tables, 3, "odd");
  network = Network::FromTables(tables);
  PrintReport();
  const std::string d = Padded("odd");
  ASSERT_EQ(capture.jobs().size(), 1u);
  EXPECT_TRUE(capture.jobs()[0].finished);
  ExpectLines(CaptureDestination::LinesOf(capture.jobs()[0]),
              {"NODE CONFIGURATIONS  03-07-2024  09:05:03", RULE, "NODE COUNTS:", RULE,
               " 1 .  Node # 3  is in current configuration.", "",
               "TOTAL # OF NODES IN CONFIGURATION CURRENTLY IS = 1 ", "", "", "",
               RULE, "NODE DESCRIPTIONS:", RULE, "Node # 3  is", d, "", "", "", "",
               RULE, "CONNECTIONS BY NODE #'s:", RULE,
               RULE, RULE, "Node # 3  CONNECTS TO", "", "ASSOCIATED WITH", "nothing else.", "", "",
               RULE, "CONNECTIONS BY NODE DESCRIPTIONS:", RULE, RULE, RULE, d, "", "CONNECTS TO"});
}

TEST_F(ConfigurationReport, AsksThenSetsThePaperBeforePrinting) {
  BuildNetwork();
  Type("x");  // ignored at the question
  PrintReport();
  EXPECT_EQ(RowTrimmed(12), "Position paper to 'top of form'.");
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");
  EXPECT_EQ(RowTrimmed(15), "");  // printing shows nothing
  EXPECT_EQ(device.keys_left(), 0u);
  EXPECT_EQ(capture.jobs().size(), 1u);

  Type("n");
  Run(PrintConfigurationReport);
  EXPECT_EQ(RowTrimmed(12), "Print all configuration information ,");
  EXPECT_EQ(RowTrimmed(13), "Is this what you want (Y/N)?");
  EXPECT_EQ(RowTrimmed(14), "");
  EXPECT_EQ(capture.jobs().size(), 1u) << "N prints nothing";
}

TEST_F(ConfigurationReport, WithNoNodeSaysSoBelowTheMenuWithoutTouchingThePrinter) {
  capture.fail_at_start = true;
  DrawMenu(console, MENU_ENTRIES);
  Type(" ");
  Run(PrintConfigurationReport);
  // The menu scrolls up under the message and the pause; nothing is cleared.
  EXPECT_EQ(RowTrimmed(21), "No nodes in system...");
  EXPECT_EQ(RowTrimmed(23), "Press any key to continue...");
  EXPECT_NE(Dump().find("12. PRINT Node sketch sheets"), std::string::npos) << Dump();
  EXPECT_TRUE(capture.jobs().empty());
  EXPECT_EQ(device.keys_left(), 0u);
}

TEST_F(ConfigurationReport, APrinterFailureShowsTheTrapMessageAndKeepsWhatWasPrinted) {
  struct Case {
    const char* name;
    bool at_start;
    int after_writes;
    bool at_finish;
    std::size_t lines_printed;
  };
  const Case cases[] = {
      {"no printer", true, -1, false, 0},
      {"out of paper after the counts", false, 9, false, 9},
      {"off line at the end", false, -1, true, 101},  // the whole report
  };
  BuildNetwork();
  for (const Case& c : cases) {
    capture = CaptureDestination{};
    capture.fail_at_start = c.at_start;
    capture.fail_after_writes = c.after_writes;
    capture.fail_at_finish = c.at_finish;
    Type("y k");  // the question, the paper pause, the trap's pause
    Run(PrintConfigurationReport);
    EXPECT_EQ(traps.InForce(), Trap::PrinterFailureTrap) << c.name;
    EXPECT_EQ(RowTrimmed(15), "Printer problem...") << c.name << "\n" << Dump();
    EXPECT_EQ(RowTrimmed(17), "Press any key to continue...") << c.name;
    EXPECT_EQ(device.keys_left(), 0u) << c.name;
    EXPECT_EQ(capture.jobs().size(), c.at_start ? 0u : 1u) << c.name;
    if (!c.at_start) {
      EXPECT_FALSE(capture.jobs()[0].finished);
      EXPECT_EQ(CaptureDestination::LinesOf(capture.jobs()[0]).size(), c.lines_printed) << c.name;
    }
  }
}

TEST_F(ConfigurationReport, RunsFromTheMenuAsCommand08) {
  BuildNetwork();
  Type("08y ");
  EXPECT_TRUE(MenuPass(program, MENU_ENTRIES));
  EXPECT_EQ(capture.jobs().size(), 1u);
}

}  // namespace
}  // namespace korvale
