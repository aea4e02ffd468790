#include "commands/editing/new_session.h"

#include <gtest/gtest.h>

#include <string>

#include "support/dialogue_fixture.h"
#include "support/recording_device.h"

namespace korvale::testing {
namespace {

class NewSessionTest : public DialogueFixture {};

std::string Padded(std::string text) {
  text.resize(DESCRIPTION_WIDTH, ' ');
  return text;
}

TEST_F(NewSessionTest, NoAtTheConfirmationChangesNothing) {
  UseNodes(1, 4);
  store.LinkTable[1][0] = 1;
  store.LinkTable[1][1] = 2;
  const NetworkStore before = store;
  Type("xN");  // keys other than Y or N are ignored
  RunToEnd(StartNewSession);
  EXPECT_EQ(store, before);
  EXPECT_EQ(RowTrimmed(12), "This is start of a NEW session and definitions,");
  EXPECT_EQ(RowTrimmed(13), "any previous data you entered will be erased");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "is this what is wanted (Y/N)?");
  EXPECT_EQ(console.cell(14, 1).foreground, 7);
}

TEST_F(NewSessionTest, InitializingReachesTheTerminalBeforeTheFirstPrompt) {
  RecordingDevice recorder;
  Console recorded{recorder};
  Program recorded_program{recorded, store, traps, capture};
  recorder.Type("y");
  EXPECT_THROW(StartNewSession(recorded_program), ScriptExhausted);
  const std::string initializing = "12|INITIALIZING +5,000 COMBINATIONS FOR USE...\n";
  int shown = 0;
  for (const std::string& screen : recorder.shown) shown += screen.find(initializing) != std::string::npos;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(recorded.row_text(12).substr(0, 11), "For Node # ");
}

TEST_F(NewSessionTest, ThreeNodesWithLinksAndValues) {
  Type("y");
  TypeLine("Alpha");
  TypeLine("Beta");
  TypeLine("Gamma");
  TypeLine("ENDX");
  Type("x");  // the interconnection process's opening pause
  // Node 1: to 2 with 2.5, to 3 with the default value, then on to node 2.
  Type("yn");
  TypeLine("2");
  TypeLine("2.5");
  Type("yyn");
  TypeLine("3");
  TypeLine("");
  Type("ynn");
  // Node 2: to 1 with -1; node 3: no links, and the process is complete.
  Type("yn");
  TypeLine("1");
  TypeLine("-1");
  Type("ynn");
  Type("ny");
  RunToEnd(StartNewSession);

  for (int n = 1; n <= 3; ++n) EXPECT_EQ(store.NodeTable[n], n);
  EXPECT_EQ(store.NodeTable[4], 0);
  EXPECT_EQ(store.DescriptionOf(1), Padded("Alpha"));
  EXPECT_EQ(store.DescriptionOf(3), Padded("Gamma"));
  EXPECT_EQ(store.LinkTable[1][0], 1);
  EXPECT_EQ(store.LinkTable[1][1], 2);
  EXPECT_EQ(store.LinkTable[1][2], 3);
  EXPECT_EQ(store.LinkTable[1][3], 0);
  EXPECT_EQ(store.LinkTable[2][0], 1);
  EXPECT_EQ(store.LinkTable[2][1], 1);
  EXPECT_EQ(store.LinkTable[3][0], END_MARK);
  EXPECT_EQ(store.ValueTable[1][2], 2.5F);
  EXPECT_EQ(store.ValueTable[1][3], 0.0F);
  EXPECT_EQ(store.ValueTable[2][1], -1.0F);
}

TEST_F(NewSessionTest, DescriptionPromptAndErasingMessage) {
  Type("y");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "For Node # 1  enter up to a 80 character/1 line description or,");
  EXPECT_EQ(RowTrimmed(13), "enter ENDX when done.");
  EXPECT_EQ(console.cell(13, 1).foreground, 12);
  EXPECT_EQ(console.colour(), colours::Ordinary);
  EXPECT_EQ(console.row(), 14);
}

TEST_F(NewSessionTest, EndxAtNodeOneLeavesTheStoreEmptyAfterTheOpeningPause) {
  UseNodes(1, 3);
  Press(keys::Enter);  // the confirmation ignores keys other than Y and N
  Press(keys::Up);
  Type("y");
  TypeLine("endx");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "Interconnection process will now start.");
  EXPECT_EQ(console.cell(12, 1).foreground, 12);
  EXPECT_EQ(RowTrimmed(14), "Press any key to continue...");

  Type("y");
  TypeLine("endx");
  Type("x");
  RunToEnd(StartNewSession);
  store.RecountNodes();
  EXPECT_EQ(store.TopNode, 0);
}

// Only three spellings end the loop; every other text, near misses included, is a description.
TEST_F(NewSessionTest, OnlyTheExactEndWordsEndTheDescriptions) {
  struct Case {
    const char* line;
    bool ends;
  };
  const Case cases[] = {{"ENDX", true},   {"Endx", true},   {"endx", true},  {"EndX", false},
                        {"ENDX ", false}, {" endx", false}, {"eNDX", false}, {"", false}};
  for (const Case& c : cases) {
    store = NetworkStore{};
    Type("y");
    TypeLine(c.line);
    if (!c.ends) TypeLine("ENDX");
    Type("x");
    if (!c.ends) Type("ny");  // node 1 is visited: no links, process complete
    RunToEnd(StartNewSession);
    EXPECT_EQ(store.NodeTable[1], c.ends ? 0 : 1) << '"' << c.line << '"';
    if (!c.ends) {
      EXPECT_EQ(store.DescriptionOf(1), Padded(c.line)) << '"' << c.line << '"';
      EXPECT_EQ(store.LinkTable[1][0], END_MARK);
    }
  }
}

TEST_F(NewSessionTest, FiftyDescriptionsEndTheLoopByThemselves) {
  Type("y");
  for (int n = 1; n <= NODE_LIMIT; ++n) TypeLine("description " + std::to_string(n));
  Type("x");
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(13), "Does Node # 1") << Dump();
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    EXPECT_EQ(store.NodeTable[n], n);
    EXPECT_EQ(store.DescriptionOf(n), Padded("description " + std::to_string(n)));
  }
}

TEST_F(NewSessionTest, LongerThan80AsksAgainOverTheSameRows) {
  const std::string long_line(81, 'L');
  const std::string full_line(80, 'F');
  Type("y");
  TypeLine(long_line);
  RunUntilWaiting(StartNewSession);
  EXPECT_EQ(RowTrimmed(12), "For Node # 1  enter up to a 80 character/1 line description or,");
  EXPECT_EQ(RowTrimmed(13), "enter ENDX when done.");
  // The earlier entry and the message stay below the prompt; the new entry goes to row 14 again.
  EXPECT_EQ(Row(14), std::string(80, 'L'));
  EXPECT_EQ(RowTrimmed(15), "L");
  EXPECT_EQ(RowTrimmed(16), "Longer than 80...");
  EXPECT_EQ(console.row(), 14);
  EXPECT_EQ(store.NodeTable[1], 0);

  Type("y");
  TypeLine(long_line);
  TypeLine(full_line);
  TypeLine("ENDX");
  Type("xny");
  RunToEnd(StartNewSession);
  EXPECT_EQ(store.NodeTable[1], 1);
  EXPECT_EQ(store.DescriptionOf(1), full_line);
}

TEST_F(NewSessionTest, FiveNodesReplaceTwentyAndRowsAboveStayUntouched) {
  UseNodes(1, 20);
  for (int n = 1; n <= 20; ++n) {
    store.LinkTable[n][0] = 1;
    store.LinkTable[n][1] = static_cast<std::int16_t>(n % 20 + 1);
    store.LinkTable[n][NODE_LIMIT] = 7;
    store.ValueTable[n][n % 20 + 1] = 1.5F;
    store.ValueTable[n][0] = 9;
    store.ValueTable[n][NODE_LIMIT] = 9;
    store.ShutDownList[n] = static_cast<std::int16_t>(n);
  }
  // Node 30 was shut down and then deleted while 20 was the highest node in use.
  store.ShutDownList[30] = 30;
  store.StoreDescription(30, "deleted");
  store.ValueTable[30][1] = 4;

  Type("y");
  for (int n = 1; n <= 5; ++n) TypeLine("new " + std::to_string(n));
  TypeLine("ENDX");
  Type("x");
  Type("ny");
  RunToEnd(StartNewSession);

  for (int n = 1; n <= 20; ++n) {
    const bool defined = n <= 5;
    EXPECT_EQ(store.NodeTable[n], defined ? n : 0) << n;
    EXPECT_EQ(store.LinkTable[n][0], defined ? END_MARK : 0) << n;
    for (int s = 1; s <= NODE_LIMIT; ++s) EXPECT_EQ(store.LinkTable[n][s], 0) << n << ' ' << s;
    for (int t = 0; t <= NODE_LIMIT; ++t) EXPECT_EQ(store.ValueTable[n][t], 0.0F) << n << ' ' << t;
    EXPECT_EQ(store.ShutDownList[n], 0) << n;
    EXPECT_EQ(store.DescriptionOf(n), Padded(defined ? "new " + std::to_string(n) : "")) << n;
  }
  EXPECT_EQ(store.ShutDownList[30], 30);
  EXPECT_EQ(store.DescriptionOf(30), Padded("deleted"));
  EXPECT_EQ(store.ValueTable[30][1], 4.0F);
  EXPECT_EQ(store.DescriptionOf(21), std::string(DESCRIPTION_WIDTH, '\0'));
}

}  // namespace
}  // namespace korvale::testing
