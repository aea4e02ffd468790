// korvale-net's help laid out within 80 columns, and the operands of a synopsis.
#include "tool/commands/help_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tool/commands/net_command.h"

namespace korvale {
namespace {

// Splits at runs of whitespace, so two word lists compare equal however the lines are broken or
// indented, while a lost, added or moved word still shows.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Returns the lines themselves, so a failed check prints them. The length is in bytes and leaves
// out the newline; a line of exactly HELP_WIDTH still passes.
std::vector<std::string> WideLines(const std::string& text) {
  std::vector<std::string> wide;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() > HELP_WIDTH) wide.push_back(line);
  return wide;
}

TEST(HelpLayout, ASynopsisGoesOnUnderItsFirstOperandAndKeepsItsBracketsWhole) {
  // A synopsis that fits stays on one line and still ends in a newline.
  EXPECT_EQ(LaidOutSynopsis("  ", "dot FILE"), "  dot FILE\n");
  const std::string laid_out =
      LaidOutSynopsis("Usage: korvale-net ", "paths FILE FROM TO [--limit N] [--count] [--strongest[=K] | --weakest[=K]] [--format F]");
  // The second line is indented by 25: 19 characters of prefix and 6 of "paths ". The first line
  // stops at 59 characters, since the 33 of the strongest/weakest group would bring it to 93. That
  // group holds spaces, so breaking at any space would tear it apart.
  EXPECT_EQ(laid_out,
            "Usage: korvale-net paths FILE FROM TO [--limit N] [--count]\n"
            "                         [--strongest[=K] | --weakest[=K]] [--format F]\n");
  // A part longer than a line stays whole on a line of its own.
  EXPECT_EQ(LaidOutSynopsis("  ", "x A [" + std::string(90, 'b') + "] C"), "  x A\n    [" + std::string(90, 'b') + "]\n    C\n");
}

TEST(HelpLayout, ParagraphsAndOptionsAreLaidOutAgainWithinTheirIndents) {
  const std::string words = "one two three four five six seven eight nine ten eleven twelve thirteen";
  // The 13 words take 71 characters. Under an indent of 4 they reach column 75, so " fourteen"
  // (84) moves down; under an option's indent of 16 they would reach 87, so "thirteen" moves down
  // too. In the quotation cases the piece before the first inner space would still fit on the
  // line, which is why the quotation has to move as a whole.
  const struct {
    std::string help;
    std::string laid_out;
  } cases[] = {
      // Lines of one indent are one paragraph, broken anew.
      {"    " + words + " fourteen\n    fifteen\n",
       "    one two three four five six seven eight nine ten eleven twelve thirteen\n"
       "    fourteen fifteen\n"},
      // An option's later lines stand under its text; the next option starts anew.
      {"    --limit N   " + words + "\n                fourteen\n    --count     all\n",
       "    --limit N   one two three four five six seven eight nine ten eleven twelve\n"
       "                thirteen fourteen\n"
       "    --count     all\n"},
      // An option alone on its line, its text below it.
      {"    --strongest[=K], --weakest[=K]\n                only\n", "    --strongest[=K], --weakest[=K]\n                only\n"},
      // No break within a quotation, nor between an option and its text.
      {"    " + words + " \"1 3 4  links=2  sum=.5\" end\n",
       "    one two three four five six seven eight nine ten eleven twelve thirteen\n"
       "    \"1 3 4  links=2  sum=.5\" end\n"},
      {"    " + words + " fourteen \"1 3 4  links=2\"\n",
       "    one two three four five six seven eight nine ten eleven twelve thirteen\n"
       "    fourteen \"1 3 4  links=2\"\n"},
      {"  a\n\n  b\n", "  a\n\n  b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LaidOutHelp(c.help), c.laid_out) << c.help;
}

TEST(HelpLayout, EveryCommandsHelpFitsWithEveryWordKept) {
  for (const NetCommand* command : NET_COMMANDS) {
    // Names the command in each failure below, as the checks themselves show only text.
    SCOPED_TRACE(command->name);
    const std::string synopsis = LaidOutSynopsis("Usage: korvale-net ", command->synopsis);
    const std::string help = LaidOutHelp(command->help);
    // The synopsis ends in a newline, so joining the two texts makes no line wide by itself.
    EXPECT_THAT(WideLines(synopsis + help), ::testing::IsEmpty());
    EXPECT_EQ(Words(synopsis), Words("Usage: korvale-net " + std::string(command->synopsis)));
    EXPECT_EQ(Words(help), Words(std::string(command->help)));
  }
}

TEST(HelpLayout, TheOperandsOfASynopsisStandOutsideItsBrackets) {
  // The first word is the command's name and no operand. In the last case an option stands outside
  // brackets: it is left out, but the FROM after it still counts.
  const struct {
    std::string synopsis;
    std::vector<std::string> operands;
  } cases[] = {
      {"paths FILE FROM TO [--limit N] [--strongest[=K] | --weakest[=K]] [--format F]", {"FILE", "FROM", "TO"}},
      {"export [--format json|graphml|csv|dot] FILE", {"FILE"}},
      {"import [--format json|graphml|csv] INPUT OUTPUT [--nodes NODES.csv]", {"INPUT", "OUTPUT"}},
      {"help [COMMAND]", {}},
      {"paths FILE --count FROM", {"FILE", "FROM"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SynopsisOperands(c.synopsis), c.operands) << c.synopsis;
}

}  // namespace
}  // namespace korvale
