#include "commands/editing/shut_down.h"

#include <gtest/gtest.h>

#include <string>

#include "support/editing_fixture.h"

namespace korvale::testing {
namespace {

class ShutDownTest : public EditingFixture {};

TEST_F(ShutDownTest, RoundTripRestoresRowValuesAndStatus) {
  UseNodes(1, 7);
  LinkInNetwork(4, 2, 0.25f);
  LinkInNetwork(4, 7, -3);
  network.Describe(4, "four");
  const Network before = network;

  RunShutDown("4");
  EXPECT_EQ(testing::RowOf(network, 4), testing::Row({END_MARK, 2, 7}));
  EXPECT_TRUE(network.IsShutDown(4));
  EXPECT_EQ(network.Value(4, 7), -3.0f);

  RunReactivate("4");  // N to the list question, then its pause
  EXPECT_TRUE(network == before);
}

TEST_F(ShutDownTest, ListShowsNodeNumberOrder) {
  UseNodes(1, 9);
  LinkInNetwork(9, 1);
  LinkInNetwork(3, 1);
  Type("YN");
  TypeLine("9");
  Type(" YN");
  TypeLine("3");
  Type(" YY");
  RunUntilWaiting(ShutDownNode);  // at the list's pause
  EXPECT_EQ(RowTrimmed(1), "Shut down node list is...") << Dump();
  EXPECT_EQ(RowTrimmed(2), " 3  9");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");  // the pause's line end ends the numbers
}

TEST_F(ShutDownTest, EmptyListShowsTheHeadingAlone) {
  UseNode(1);
  Type("YY");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(1), "Shut down node list is...") << Dump();
  EXPECT_EQ(RowTrimmed(2), "");
  EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
}

// Nodes 1 to 4, 6 and 8 in use; 5 and 7 free. 1 and 8 have live links; 2 has none; 3 lost its only
// link, to 5 (status 0); 4 is shut down; 5 was shut down and then deleted; 6 was shut down and then
// connected from again (status 1, still listed).
class ShutDownChecksTest : public EditingFixture {
 protected:
  ShutDownChecksTest() {
    UseNodes({1, 2, 3, 4, 5, 6, 8});
    LinkInNetwork(1, 2);
    LinkInNetwork(3, 5);
    LinkInNetwork(4, 1);
    LinkInNetwork(5, 1);
    LinkInNetwork(6, 1);
    LinkInNetwork(8, 1);
    for (int n : {4, 5, 6}) network.ShutDown(n);
    LinkInNetwork(6, 2);
    network.DeleteNodeTypedAs(5);
  }

  // Runs one pass with the typed number and checks the message below it.
  void ExpectRefusal(Command command, const char* typed, const char* message) {
    SCOPED_TRACE(typed);
    const Network before = network;
    Type(command == ReactivateNode ? "YN " : "YN");
    TypeLine(typed);
    RunUntilWaiting(command);  // at the pause
    EXPECT_EQ(RowTrimmed(13), typed) << Dump();
    EXPECT_EQ(RowTrimmed(14), message);
    EXPECT_EQ(RowTrimmed(16), "Press any key to continue...");
    EXPECT_TRUE(network == before);
  }
};

struct CheckCase {
  const char* typed;
  const char* message;
};

TEST_F(ShutDownChecksTest, ShutDownRefusals) {
  const CheckCase cases[] = {
      {"0", "Invalid..."},
      {"", "Invalid..."},
      {"0.6", "Invalid..."},
      {"8.2", "Invalid..."},
      {"9", "Invalid..."},
      {"4", "Already shut down..."},
      {"5", "Already shut down..."},  // the list is asked before the node
      {"6", "Already shut down..."},
      {"7", "No such active node..."},
      {"2", "Can't shutdown, doesn't connect to anything..."},
      {"3", "Can't shutdown, doesn't connect to anything..."},
      {"3.6", "Can't shutdown, doesn't connect to anything..."},  // not listed as typed; node 4
  };
  for (const CheckCase& c : cases) ExpectRefusal(ShutDownNode, c.typed, c.message);
}

TEST_F(ShutDownChecksTest, ReactivateRefusals) {
  const CheckCase cases[] = {
      {"0", "Invalid..."},
      {"abc", "Invalid..."},
      {"9", "Invalid..."},
      {"1", "Node not found in 'turned off' list..."},
      {"4.4", "Node not found in 'turned off' list..."},  // compared with the list as typed
      {"7", "Node not found in 'turned off' list..."},
      {"5", "No such active node..."},
      {"6", "Either non-existant or already 'normal'..."},
  };
  for (const CheckCase& c : cases) ExpectRefusal(ReactivateNode, c.typed, c.message);

  // Listed at status 0: shut down while linked, then a file loaded that holds it at status 0.
  LinkInNetwork(3, 2);
  network.ShutDown(3);
  SetLinkStatus(network, 3, 0);
  ExpectRefusal(ReactivateNode, "3", "Either non-existant or already 'normal'...");
}

TEST_F(ShutDownChecksTest, TypedFractionShutsDownTheRoundedNode) {
  RunShutDown("1.4");
  EXPECT_TRUE(network.IsShutDown(1));
  EXPECT_EQ(testing::RowOf(network, 1), testing::Row({END_MARK, 2}));
}

TEST_F(ShutDownChecksTest, NumberAddedAgainReactivatesWithoutTargets) {
  UseNode(5);
  RunReactivate("5");
  EXPECT_EQ(testing::RowOf(network, 5), testing::Row({1}));
  EXPECT_FALSE(network.IsShutDown(5));
}

TEST_F(ShutDownChecksTest, ReactivateRepeatsUntilNo) {
  Type("YY ");  // the list brings its own pause; no second one follows
  TypeLine("4");
  Type(" ");
  Type("YN ");
  TypeLine("1");
  Type(" N");
  RunToEnd(ReactivateNode);
  EXPECT_EQ(testing::RowOf(network, 4), testing::Row({1, 1}));
  EXPECT_FALSE(network.IsShutDown(4));
}

TEST_F(ShutDownChecksTest, ReactivateListQuestionPausesOnNo) {
  Type("YN");
  RunUntilWaiting(ReactivateNode);
  EXPECT_EQ(RowTrimmed(12), "Display node 'shut down' list (Y/N)?") << Dump();
  EXPECT_EQ(RowTrimmed(13), "");
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");
  EXPECT_EQ(console.cell(14, 1).foreground, 4);
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(RowTrimmed(r), "") << r;
}

TEST_F(ShutDownChecksTest, EntryScreens) {
  const struct {
    Command command;
    const char* keys;
    const char* first_line;
    const char* prompt;
  } cases[] = {
      {ShutDownNode, "YN", "Temporarily 'shut down' a nodes output,",
       "Enter node # to be temporarily shut down:"},
      {ReactivateNode, "YN ", "Reactivate 'shut down' nodes,",
       "Enter node # to be returned to normal:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    RunUntilWaiting(c.command);
    EXPECT_EQ(RowTrimmed(12), c.first_line) << Dump();
    EXPECT_EQ(RowTrimmed(13), "is that what you want to do (Y/N)?");

    Type(c.keys);
    RunUntilWaiting(c.command);
    EXPECT_EQ(RowTrimmed(12), c.prompt) << Dump();
    EXPECT_EQ(console.cell(12, 1).foreground, 12);
    EXPECT_EQ(console.colour(), colours::Ordinary);
    EXPECT_EQ(console.row(), 13);
  }
}

TEST_F(ShutDownTest, EmptyNetworkEndsBothCommands) {
  for (Command command : {ShutDownNode, ReactivateNode}) {
    Type("Y");
    RunUntilWaiting(command);
    EXPECT_EQ(RowTrimmed(1), "No nodes in system...") << Dump();
    EXPECT_EQ(RowTrimmed(3), "Press any key to continue...");
    Type("Y ");
    RunToEnd(command);
  }
}

}  // namespace
}  // namespace korvale::testing
