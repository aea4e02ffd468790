// The real program in a terminal: a small network built with commands 01, 02 and 03, then listed
// with 09.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"

namespace korvale::e2e {
namespace {

// Waits until some row of the screen reads text from column 1, trailing blanks aside.
::testing::AssertionResult WaitForLine(TerminalSession& session, std::string_view text) {
  return session.WaitFor(
      [&] {
        for (int row = 1; row <= session.rows(); ++row) {
          std::string line = session.RowText(row);
          line.erase(line.find_last_not_of(' ') + 1);
          if (line == text) return true;
        }
        return false;
      },
      "a row reading \"" + std::string(text) + "\"");
}

TEST(BuildNetworkInTerminal, NewSessionAddAndConnectThenListTheNodes) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());

  // 01: two nodes, and the link 1 to 2 with the value 2.5.
  session.Send("01");
  ASSERT_TRUE(session.WaitForText(14, 1, "is this what is wanted (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(12, 1, "For Node # 1  enter up to a 80 character/1 line description or,"));
  session.Send("Input layer\r");
  ASSERT_TRUE(session.WaitForText(12, 1, "For Node # 2 "));
  session.Send("Output layer\r");
  ASSERT_TRUE(session.WaitForText(12, 1, "For Node # 3 "));
  session.Send("ENDX\r");
  ASSERT_TRUE(session.WaitForText(12, 1, "Interconnection process will now start."));
  EXPECT_EQ(session.Cell(12, 1).foreground, PaletteIndexOf(12));
  session.Send("x");
  ASSERT_TRUE(session.WaitForText(15, 1, "connect TO another node (Y/N)?"));
  EXPECT_EQ(session.Text(13, 1, 14), "Does Node # 1 ");
  EXPECT_EQ(session.Text(14, 1, 11), "Input layer");
  session.Send("yn");
  ASSERT_TRUE(WaitForLine(session, "Connect node # 1  TO what other node number?"));
  session.Send("2\r");
  ASSERT_TRUE(WaitForLine(session, "Node # 2  has following description..."));
  session.Send("2.5\r");
  ASSERT_TRUE(WaitForLine(session, "Your value was 2.5  correct (Y/N)?"));
  session.Send("yn");
  ASSERT_TRUE(WaitForLine(session, "Have you now completed entire interconnection process (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForMenu());

  // 02: the system chooses node 3.
  session.Send("02y");
  ASSERT_TRUE(session.WaitForText(7, 1, "Do you want system to find an unused node for you (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(9, 1, "System selected node # 3  for you."));
  session.Send("x");
  ASSERT_TRUE(WaitForLine(session, "Enter its 80 character/1 line description:"));
  session.Send("Hidden layer\r");
  ASSERT_TRUE(session.WaitForText(7, 1, "Add another (Y/N)?"));
  session.Send("n");
  ASSERT_TRUE(session.WaitForMenu());

  // 03: the link 3 to 1 with the value -1.
  session.Send("03y");
  ASSERT_TRUE(session.WaitForText(12, 1, "You will be asked for a FROM node and a TO node for connecting."));
  session.Send("xn");
  ASSERT_TRUE(session.WaitForText(5, 1, "Enter the FROM node:"));
  session.Send("3\r");
  ASSERT_TRUE(session.WaitForText(8, 1, "Connect node# 3  TO what node number?"));
  session.Send("1\r");
  ASSERT_TRUE(WaitForLine(session, "Enter numeric value for Node # 3  to 1"));
  session.Send("-1\r");
  ASSERT_TRUE(WaitForLine(session, "Your value was-1  correct (Y/N)?"));
  session.Send("yn");
  ASSERT_TRUE(WaitForLine(session, "Have you now completed the entire interconnection process (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForMenu());

  // 09: the numbers in their zones, then the descriptions.
  session.Send("09");
  ASSERT_TRUE(session.WaitForText(12, 1, "Next screen starts showing all active node numbers, 75-76 nodes per screen:"));
  session.Send("x");
  ASSERT_TRUE(session.WaitForText(2, 1, "Press any key to continue..."));
  EXPECT_EQ(session.Text(1, 1, 32), " 1            " " 2            " " 3  ");
  session.Send("x");
  ASSERT_TRUE(session.WaitForText(12, 1, "Display all node descriptions (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(10, 1, "Press any key to continue..."));
  const std::string listing[] = {"NODE DESCRIPTIONS:", std::string(79, '-'), "Node # 1  is", "Input layer",
                                 "Node # 2  is",       "Output layer",       "Node # 3  is", "Hidden layer"};
  for (int i = 0; i < 8; ++i) {
    std::string row = session.RowText(1 + i);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, listing[i]) << session.Dump();
  }
  EXPECT_EQ(session.Cell(1, 1).foreground, PaletteIndexOf(12));
  session.Send("x");
  ASSERT_TRUE(session.WaitForMenu());
}

}  // namespace
}  // namespace korvale::e2e
