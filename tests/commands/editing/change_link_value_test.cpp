#include "commands/editing/change_link_value.h"

#include <gtest/gtest.h>

#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

// Nodes 1 to 4 and 6 in use, 5 free. 1 links to 2 and 3; 2 links to 1 from its last slot; 3 is
// shut down with its target 4; 4 lost its only link, to 5, when 5 was deleted (status 0); 6 has no
// links.
class ChangeLinkValueTest : public EditingFixture {
 protected:
  ChangeLinkValueTest() {
    UseNodes(1, 6);
    LinkInNetwork(1, 2, 0.5f);
    LinkInNetwork(1, 3, 1.5f);
    LinkInNetwork(2, 1, 7, NODE_LIMIT);
    LinkInNetwork(3, 4, 2);
    network.ShutDown(3);
    LinkInNetwork(4, 5);
    network.DeleteNodeTypedAs(5);
  }
};

struct RefusalCase {
  const char* from;
  const char* to;  // nullptr: the FROM number is refused
  const char* message;
};

TEST_F(ChangeLinkValueTest, RefusedPairs) {
  const RefusalCase cases[] = {
      {"0.6", nullptr, "Invalid node..."},  // the FROM number is checked as typed
      {"6.4", nullptr, "Invalid node..."},
      {"", nullptr, "Invalid node..."},
      {"5", nullptr, "Not in configuration..."},
      {"3", nullptr, "It doesn't connect TO any other nodes..."},  // shut down, targets kept
      {"6", nullptr, "It doesn't connect TO any other nodes..."},
      {"4", "3", "Nodes aren't directly connected/linked to one another..."},  // status 0 passes
      {"1", "0.4", "Invalid node..."},
      {"1", "6.6", "Invalid node..."},
      {"1", "1e10", "Invalid node..."},  // beyond any 16-bit node number
      {"1", "-70000", "Invalid node..."},
      {"1", "5", "Not in configuration..."},
      {"1", "4", "Nodes aren't directly connected/linked to one another..."},
      {"1", "1", "Nodes aren't directly connected/linked to one another..."},
  };
  const Network before = network;
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " to " + (c.to ? c.to : "-"));
    Type("Y");
    TypeLine(c.from);
    if (c.to != nullptr) TypeLine(c.to);
    RunUntilWaiting(ChangeLinkValue);  // at the pause
    // The FROM entry stands on row 11, the TO entry on row 14; the message on the row below.
    const int row = c.to == nullptr ? 12 : 15;
    EXPECT_EQ(RowTrimmed(row), c.message) << Dump();
    EXPECT_EQ(RowTrimmed(row + 2), "Press any key to continue...");
    EXPECT_TRUE(network == before);
  }
}

TEST_F(ChangeLinkValueTest, RefusalReturnsToTheOpeningQuestion) {
  Type("Y");
  TypeLine("5");
  Type(" ");
  Type("N");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(12), "Change a numeric value between two nodes,") << Dump();
  EXPECT_EQ(RowTrimmed(13), "is that what you want (Y/N)?");
}

TEST_F(ChangeLinkValueTest, StoresTheValueAtOnceAndReprintsTheConfirmation) {
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("2.5");
  Type("x");
  RunUntilWaiting(ChangeLinkValue);

  EXPECT_EQ(RowTrimmed(10), "Enter 'From Node' node #:") << Dump();
  EXPECT_EQ(RowTrimmed(13), "Enter 'To Node' node #:");
  EXPECT_EQ(RowTrimmed(16), "Old value = .5");
  EXPECT_EQ(RowTrimmed(17), "Enter new numeric value:");
  EXPECT_EQ(console.cell(17, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(18), "2.5");
  EXPECT_EQ(RowTrimmed(19), "");
  EXPECT_EQ(RowTrimmed(20), "Value wanted =  2.5  correct (Y/N)?");
  EXPECT_EQ(RowTrimmed(21), "Value wanted =  2.5  correct (Y/N)?");
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(network.Value(1, 2), 2.5f);
  EXPECT_EQ(network.Value(2, 1), 7.0f);
}

TEST_F(ChangeLinkValueTest, NoShowsTheValueEnteredLast) {
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("2.5");
  Type("n");
  RunUntilWaiting(ChangeLinkValue);
  EXPECT_EQ(RowTrimmed(22), "Old value = 2.5") << Dump();
  EXPECT_EQ(RowTrimmed(23), "Enter new numeric value:");
}

TEST_F(ChangeLinkValueTest, YesAsksTheOpeningQuestionAgain) {
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("2.5");
  Type("n");
  TypeLine("-4");
  Type("y");
  Type("Y");
  TypeLine("2");
  TypeLine("1");
  TypeLine("8");
  Type("YN");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(network.Value(1, 2), -4.0f);
  EXPECT_EQ(network.Value(2, 1), 8.0f);
}

TEST_F(ChangeLinkValueTest, ValueEntryKeepsOnlyNumericCharacters) {
  const struct {
    const char* typed;
    float stored;
  } cases[] = {{"", 0}, {"1,5", 15}, {"1e3", 13}, {"-.5", -0.5f}, {"12 kg", 12}, {"5-3", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Type("Y");
    TypeLine("1");
    TypeLine("3");
    TypeLine(c.typed);
    Type("YN");
    RunToEnd(ChangeLinkValue);
    EXPECT_EQ(network.Value(1, 3), c.stored);
  }
}

// The TO number is rounded before its checks; the FROM number is not (0.6 is refused above).
TEST_F(ChangeLinkValueTest, TypedToNumberIsRoundedFirst) {
  Type("Y");
  TypeLine("2");
  TypeLine("0.6");  // node 1, found in the last slot of row 2
  TypeLine("9");
  Type("Y");
  Type("Y");
  TypeLine("1.4");
  TypeLine("2.6");  // node 3
  TypeLine("3");
  Type("YN");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(network.Value(2, 1), 9.0f);
  EXPECT_EQ(network.Value(1, 3), 3.0f);
}

TEST_F(ChangeLinkValueTest, RepeatedTargetHasOneValue) {
  LinkInNetwork(1, 2, 0.5f, 4);  // 2 in slots 1 and 4, as connecting from a shut-down node leaves it
  Type("Y");
  TypeLine("1");
  TypeLine("2");
  TypeLine("6");
  Type("YN");
  RunToEnd(ChangeLinkValue);
  EXPECT_EQ(network.Value(1, 2), 6.0f);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 3, 0, 2}));
}

}  // namespace
}  // namespace korvale::testing
