#include "commands/editing/interconnection.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue_fixture.h"

namespace korvale::testing {
namespace {

// Nodes 1 to 3 just defined by a new session; the opening pause already answered.
class InterconnectionTest : public DialogueFixture {
 protected:
  InterconnectionTest() {
    UseNodes(1, 3);
    Type("x");
  }
  // Y at the question, N to the node list, the target, then the value confirmed.
  void LinkTo(std::string_view target, std::string_view value) {
    Type("yn");
    TypeLine(target);
    TypeLine(value);
    Type("y");
  }
};

TEST_F(InterconnectionTest, QuestionsOfTheFirstVisit) {
  RunUntilWaiting(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(12), "");
  EXPECT_EQ(RowTrimmed(13), "Does Node # 1");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "Node 1");
  EXPECT_EQ(console.cell(14, 1).foreground, 7);
  EXPECT_EQ(RowTrimmed(15), "connect TO another node (Y/N)?");
}

TEST_F(InterconnectionTest, NoThenNoMovesOnAndNoThenYesEndsTheProcess) {
  Type("nn");
  RunUntilWaiting(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 2");
  EXPECT_EQ(console.row(), 16);

  Type("x" "nn" "ny");
  RunToEnd(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 2");
  EXPECT_EQ(RowTrimmed(16), "Have you now completed entire interconnection process (Y/N)?");
  EXPECT_EQ(console.cell(16, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
}

TEST_F(InterconnectionTest, OtherKeysPrintTheQuestionsAgainBelow) {
  Type("q");
  RunUntilWaiting(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(17), "Does Node # 1");
  EXPECT_EQ(RowTrimmed(19), "connect TO another node (Y/N)?");

  Type("x" "q" "n" "5");
  RunUntilWaiting(RunInterconnectionProcess);
  const int closing = RowOf("Have you now completed entire interconnection process (Y/N)?");
  ASSERT_GT(closing, 0) << Dump();
  EXPECT_EQ(RowTrimmed(closing + 1), "Have you now completed entire interconnection process (Y/N)?");
}

TEST_F(InterconnectionTest, LinksOfOneVisitFillSlotsInTurnAndRefuseADuplicate) {
  LinkTo("2", "2.5");
  LinkTo("3", "");
  Type("yn");
  TypeLine("2");
  Type("x");  // "It is already connected." and its pause, then the target dialogue again
  Type("n");
  TypeLine("1");
  Type("x");  // "You entered the original node..."
  Type("n");
  TypeLine("4");
  Type("x");  // "Not valid...", then the question for node 1 again
  Type("nn" "nn" "ny");
  RunToEnd(RunInterconnectionProcess);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 3}));
  EXPECT_EQ(network.Value(1, 2), 2.5F);
  EXPECT_TRUE(network.Status(2).Unlinked());
}

TEST_F(InterconnectionTest, MessagesOfTheTargetDialogue) {
  LinkTo("2", "2.5");
  Type("yn");
  TypeLine("2");
  RunUntilWaiting(RunInterconnectionProcess);
  const int connected = RowOf("It is already connected.");
  ASSERT_GT(connected, 0) << Dump();
  EXPECT_EQ(RowTrimmed(connected - 1), "");
  EXPECT_EQ(RowTrimmed(connected - 2), "2");
  EXPECT_EQ(console.cell(connected, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(connected + 2), "Press any key to continue...");

  struct Case {
    const char* typed;
    const char* message;
  };
  for (const Case& c : {Case{"1", "You entered the original node..."}, Case{"4", "Not valid..."},
                        Case{"0.7", "Not valid..."}, Case{"letters", "Not valid..."},
                        Case{"3.5", "Not valid..."}}) {
    device = HeadlessDevice{};
    Type("x" "yn");
    TypeLine(c.typed);
    RunUntilWaiting(RunInterconnectionProcess);
    // The pause's last line end scrolled the screen up by one row.
    EXPECT_EQ(RowTrimmed(20), c.typed) << Dump();
    EXPECT_EQ(RowTrimmed(21), c.message) << Dump();
  }
}

TEST_F(InterconnectionTest, PrintedFormsOfALinkToANodeInUse) {
  Type("yn");
  TypeLine("2");
  TypeLine("2.5");
  RunUntilWaiting(RunInterconnectionProcess);
  const char* expected[] = {"Connect node # 1  TO what other node number?",
                            "Node 1",
                            "2",
                            "",
                            "Node # 2  has following description...",
                            "Node 2",
                            "",
                            "",
                            "Enter numeric value for Node # 1  to 2",
                            "(press <return/enter> for default value of zero)",
                            "2.5",
                            "",
                            "Your value was 2.5  correct (Y/N)?"};
  const int first = RowOf(expected[0]);
  ASSERT_GT(first, 0) << Dump();
  for (int i = 0; i < 13; ++i) EXPECT_EQ(RowTrimmed(first + i), expected[i]) << Dump();
  EXPECT_EQ(Row(first + 8), "Enter numeric value for Node # 1  to 2 " + std::string(41, ' '));
}

TEST_F(InterconnectionTest, NoToTheValueAsksAgainAndReplacesIt) {
  Type("yn");
  TypeLine("2");
  TypeLine("7");
  Type("qn");  // keys other than Y or N are ignored
  TypeLine("8");
  Type("y" "nn" "nn" "nn");
  RunToEnd(RunInterconnectionProcess);
  EXPECT_EQ(network.Value(1, 2), 8.0F);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2}));
}

TEST_F(InterconnectionTest, TypedFractionDesignatesTheRoundedNodeAndIsPrintedAsTyped) {
  Type("yn");
  TypeLine("2.6");
  RunUntilWaiting(RunInterconnectionProcess);
  const int shown = RowOf("Node # 2.6  has following description...");
  ASSERT_GT(shown, 0) << Dump();
  EXPECT_EQ(RowTrimmed(shown + 1), "Node 3");
  EXPECT_EQ(network.TargetIn(1, 1), 3);
}

TEST_F(InterconnectionTest, NodeListIsOfferedBeforeEachTarget) {
  Type("yy" "xx" "n");
  RunUntilWaiting(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(12), "Display all node descriptions (Y/N)?");
  EXPECT_EQ(RowTrimmed(14), "Connect node # 1  TO what other node number?");
}

TEST_F(InterconnectionTest, TypedValuesThatRoundOntoTheNodeOrAStoredTargetAreRefused) {
  // With 1 -> 2 stored, 1.4 designates node 1 itself and 2.3 node 2 again. Each refusal prints
  // the value as typed, pauses and asks for the target again; 2.6 (node 3) is then stored.
  const std::string linked = "x" "yn" "2\r" "1\r" "y";
  struct Case {
    const char* typed;
    const char* message;
    int below;  // rows from the typed value to the message
  };
  const Network defined = network;
  for (const Case& c :
       {Case{"1.4", "You entered the original node...", 1}, Case{"2.3", "It is already connected.", 2}}) {
    network = defined;
    device = HeadlessDevice{};
    Type(linked + "yn" + c.typed + "\r");
    RunUntilWaiting(RunInterconnectionProcess);
    const int typed = LastRowOf(c.typed);
    ASSERT_GT(typed, 0) << Dump();
    EXPECT_EQ(RowTrimmed(typed + c.below), c.message) << Dump();
    EXPECT_EQ(network.TargetIn(1, 2), 0);
  }
  network = defined;
  device = HeadlessDevice{};
  Type(linked + "yn" "1.4\r" "x" "n" "2.3\r" "x" "n" "2.6\r" "\r" "y" "n" "y");
  RunToEnd(RunInterconnectionProcess);
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({1, 2, 3}));
}

TEST_F(InterconnectionTest, NodesNotInUseAreNotVisited) {
  network = Network{};
  UseNodes({1, 3});
  Type("nn");
  RunUntilWaiting(RunInterconnectionProcess);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 3");
}

}  // namespace
}  // namespace korvale::testing
