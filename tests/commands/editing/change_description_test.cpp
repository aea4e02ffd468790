#include "commands/editing/change_description.h"

#include <gtest/gtest.h>

#include <string>

#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

class ChangeDescriptionTest : public EditingFixture {
 protected:
  ChangeDescriptionTest() {
    UseNodes(1, 5);
  }
};

TEST_F(ChangeDescriptionTest, ShowsTheOldTextAndStoresTheNewOneAtOnce) {
  network.Describe(3, "old three");
  Type("YN");
  TypeLine("3");
  TypeLine("new three");
  RunUntilWaiting(ChangeDescription);  // at "Another change wanted (Y/N)?"

  EXPECT_EQ(network.DescriptionOf(3), "new three" + std::string(71, ' '));
  EXPECT_EQ(RowTrimmed(7), "Another change wanted (Y/N)?") << Dump();
  EXPECT_EQ(console.cell(7, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
}

TEST_F(ChangeDescriptionTest, EntryScreenLayout) {
  network.Describe(3, "old three");
  Type("YN");
  TypeLine("3");
  RunUntilWaiting(ChangeDescription);  // reading the new description

  EXPECT_EQ(RowTrimmed(7), "Enter Node # for which a new description will be used:") << Dump();
  EXPECT_EQ(console.cell(7, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(8), "3");
  EXPECT_EQ(RowTrimmed(9), "");
  EXPECT_EQ(RowTrimmed(10), "Description =");
  EXPECT_EQ(RowTrimmed(11), "old three");
  EXPECT_EQ(RowTrimmed(12), "");
  EXPECT_EQ(RowTrimmed(13), "Enter new, up to 80 character/1 line description:");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(console.row(), 14);
  EXPECT_EQ(console.colour(), colours::Ordinary);
}

TEST_F(ChangeDescriptionTest, AnotherChangeReturnsToTheListQuestion) {
  Type("YN");
  TypeLine("1");
  TypeLine("first");
  Type("YN");
  TypeLine("2");
  TypeLine("second");
  Type("N");
  RunToEnd(ChangeDescription);

  EXPECT_EQ(network.DescriptionOf(1).substr(0, 6), "first ");
  EXPECT_EQ(network.DescriptionOf(2).substr(0, 7), "second ");
}

struct NumberCase {
  const char* typed;
  const char* message;
};

// Nodes 1 to 5 are in use; the range is 1 to NODE_LIMIT as typed, the node is the rounded number.
TEST_F(ChangeDescriptionTest, RefusedNodeNumbers) {
  const NumberCase cases[] = {
      {"60", "Out of range value..."},        {"20", "Node not in configuration..."},
      {"0", "Out of range value..."},         {"", "Out of range value..."},
      {"0.6", "Out of range value..."},
      {"50.4", "Out of range value..."},      {"49.6", "Node not in configuration..."},
      {"abc", "Out of range value..."},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.typed);
    Type("YN");
    TypeLine(c.typed);
    RunUntilWaiting(ChangeDescription);  // at the pause
    EXPECT_EQ(RowTrimmed(9), c.message) << Dump();
    EXPECT_EQ(RowTrimmed(11), "Press any key to continue...");
  }
}

TEST_F(ChangeDescriptionTest, RefusalLeadsBackToTheListQuestion) {
  Type("YN");
  TypeLine("20");
  Type(" ");
  RunUntilWaiting(ChangeDescription);
  EXPECT_EQ(RowTrimmed(12), "Display current node list (Y/N)?") << Dump();
  EXPECT_EQ(RowTrimmed(7), "");
}

TEST_F(ChangeDescriptionTest, TypedFractionDesignatesTheRoundedNode) {
  network.Describe(5, "five");
  Type("YN");
  TypeLine("4.6");
  TypeLine("changed");
  Type("N");
  RunToEnd(ChangeDescription);
  EXPECT_EQ(network.DescriptionOf(5).substr(0, 8), "changed ");
  EXPECT_EQ(network.DescriptionOf(4).substr(0, 7), "Node 4 ");
}

TEST_F(ChangeDescriptionTest, DescriptionLengths) {
  const std::string eighty(80, 'x');
  Type("YN");
  TypeLine("1");
  TypeLine(eighty);
  Type("YN");
  TypeLine("2");
  TypeLine("");
  Type("N");
  RunToEnd(ChangeDescription);
  EXPECT_EQ(network.DescriptionOf(1), eighty);
  EXPECT_EQ(network.DescriptionOf(2), std::string(80, ' '));
}

TEST_F(ChangeDescriptionTest, OverlongDescriptionIsAskedAgain) {
  Type("YN");
  TypeLine("2");
  TypeLine(std::string(81, 'y'));
  RunUntilWaiting(ChangeDescription);
  // The 81 characters fill row 14 and one cell of row 15.
  EXPECT_EQ(RowTrimmed(16), "Greater than one line/80 characters...") << Dump();
  EXPECT_EQ(RowTrimmed(17), "");
  EXPECT_EQ(RowTrimmed(18), "Enter new, up to 80 character/1 line description:");
  EXPECT_EQ(network.DescriptionOf(2).substr(0, 7), "Node 2 ");
}

TEST_F(ChangeDescriptionTest, OverlongDescriptionIsNotStored) {
  Type("YN");
  TypeLine("2");
  TypeLine(std::string(81, 'y'));
  TypeLine("short");
  Type("N");
  RunToEnd(ChangeDescription);
  EXPECT_EQ(network.DescriptionOf(2), "short" + std::string(75, ' '));
}

TEST_F(ChangeDescriptionTest, OffersTheNodeList) {
  Type("YY");
  Type(" ");   // the list's opening pause
  Type(" ");   // the pause below the numbers
  Type("N");   // no descriptions
  TypeLine("1");
  TypeLine("one");
  Type("N");
  RunToEnd(ChangeDescription);
  EXPECT_EQ(network.DescriptionOf(1).substr(0, 4), "one ");
}

class ChangeDescriptionEndsTest : public EditingFixture {};

TEST_F(ChangeDescriptionEndsTest, NoLeavesTheNetworkAlone) {
  UseNode(1);
  const Network before = network;
  Type("n");
  RunToEnd(ChangeDescription);
  EXPECT_TRUE(network == before);
}

TEST_F(ChangeDescriptionEndsTest, EmptyNetwork) {
  Type("y");
  RunUntilWaiting(ChangeDescription);
  EXPECT_EQ(RowTrimmed(14), "No nodes in system...") << Dump();
  EXPECT_EQ(RowTrimmed(16), "Press any key to continue...");
}

}  // namespace
}  // namespace korvale::testing
