// The Bash completion of both programs, run by bash as a completion runs it: the script sourced,
// COMP_WORDS and COMP_CWORD set, the function that `complete` names for the program called, in a
// scratch folder of the test's own and without any startup file of the user's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tool_run.h"

namespace korvale::testing {
namespace {

using Words = std::vector<std::string>;

class CompletionTest : public ToolTest {
 protected:
  void SetUp() override {
    if (std::string(KORVALE_BASH).empty()) GTEST_SKIP() << "no bash";
    fs::create_directories(here_ / "sub");
    for (const char* name : {"NET1", "NET2", "two words", "net.json", "net.GraphML", "links.csv", "nodes.csv", "picture.svg"})
      std::ofstream(here_ / name).close();
    std::ofstream(here_ / "sub" / "NET3").close();
  }

  // The folder the completions run in, apart from the runs' own files.
  const fs::path here_ = dir_ / "here";

  // The candidates the completion of words (the last one the word completed) offers, sorted.
  std::vector<std::string> Complete(const Words& words) {
    const std::string script = std::string(KORVALE_COMPLETION_DIR) + "/" + words.front();
    Words args = {KORVALE_BASH, "--norc", "--noprofile", "-c", R"bash(
        source "$1" || exit 3
        cd "$2" || exit 3
        shift 2
        read -r _ _ function _ <<< "$(complete -p "$1")"
        COMP_WORDS=("$@")
        COMP_CWORD=$(( $# - 1 ))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        COMPREPLY=()
        "$function"
        (( ${#COMPREPLY[@]} == 0 )) || printf '%s\n' "${COMPREPLY[@]}")bash",
                  "completion", script, here_.string()};
    args.insert(args.end(), words.begin(), words.end());
    const ToolRun run = Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> candidates;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) candidates.push_back(line);
    std::sort(candidates.begin(), candidates.end());
    return candidates;
  }
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CompletionTest, CompletesCommandsOptionsFormatsAndFiles) {
  const Words all_files = {"NET1", "NET2", "links.csv", "net.GraphML", "net.json", "nodes.csv", "picture.svg", "sub", "two words"};
  const Words commands = {"check", "dot", "export", "help", "import", "paths"};
  struct Case {
    Words words;
    Words candidates;
  };
  const std::vector<Case> cases = {
      {{"korvale-net", ""}, commands},
      {{"korvale-net", "ch"}, {"check"}},
      {{"korvale-net", "--"}, {"--help", "--version"}},
      {{"korvale-net", "help", ""}, commands},
      {{"korvale-net", "paths", "--st"}, {"--strongest"}},
      {{"korvale-net", "paths", ""}, all_files},
      {{"korvale-net", "paths", "NET1", ""}, {}},  // FROM, a node number
      {{"korvale-net", "paths", "--format", ""}, {"json", "text", "tsv"}},
      {{"korvale-net", "paths", "NET1", "--limit", ""}, {}},
      {{"korvale-net", "paths", "--limit", "9", ""}, all_files},  // the value is no operand
      {{"korvale-net", "export", "--format", "=", "g"}, {"graphml"}},  // «=» breaks words
      {{"korvale-net", "export", "--form=c"}, {"--form=csv"}},          // or not
      {{"korvale-net", "export", "--format", "dot", ""}, all_files},
      {{"korvale-net", "import", ""}, {"links.csv", "net.GraphML", "net.json", "nodes.csv", "sub"}},
      {{"korvale-net", "import", "--format", "csv", ""}, all_files},
      {{"korvale-net", "import", "net.json", ""}, all_files},
      {{"korvale-net", "import", "links.csv", "NET3", "--nodes", ""}, {"links.csv", "nodes.csv", "sub"}},
      {{"korvale-net", "import", "links.csv", "NET3", ""}, {}},
      {{"korvale-net", "dot", "N"}, {"NET1", "NET2"}},
      {{"korvale-net", "check", "sub/"}, {"sub/NET3"}},
      {{"korvale-net", "check", "tw"}, {"two words"}},
      {{"korvale-net", "check", "NET1", ""}, {}},
      {{"korvale-net", "check", "--", ""}, all_files},
      {{"korvale-net", "frob", ""}, {}},
      {{"korvale", ""}, all_files},
      {{"korvale", "--"}, {"--help", "--version"}},
      {{"korvale", "--v"}, {"--version"}},
      {{"korvale", "N"}, {"NET1", "NET2"}},
      {{"korvale", "NET1", ""}, {}},
      {{"korvale", "--", ""}, all_files},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.words) shown += "[" + word + "]";
    EXPECT_EQ(Complete(c.words), Sorted(c.candidates)) << shown;
  }
}

// The words of text that match pattern's first group.
std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex expression(pattern);
  for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) found.insert((*it)[1]);
  return found;
}

TEST_F(CompletionTest, KnowsEveryCommandOptionAndFormOfTheProgram) {
  const ToolRun help = KorvaleNet({"--help"});
  ASSERT_EQ(help.status, 0);
  const std::set<std::string> commands = Matches(help.out.substr(help.out.find("Commands:")), "\n  ([a-z]+)[ \n]");
  const std::vector<std::string> completed = Complete({"korvale-net", ""});
  EXPECT_EQ(std::set<std::string>(completed.begin(), completed.end()), commands);

  // Operands that reach each command's check of --format.
  const std::string file = Save(Network());
  const std::map<std::string, Words> operands = {
      {"paths", {file, "1", "2"}}, {"export", {file}}, {"import", {(here_ / "net.json").string(), (dir_ / "OUT").string()}}};
  std::set<std::string> with_formats;
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    std::set<std::string> options = {"--help"};
    if (command != "help") {  // whose help is the program's
      const ToolRun own = KorvaleNet({"help", command});
      // The synopsis: the lines before the help's own, which are indented by four.
      std::smatch help_start;
      ASSERT_TRUE(std::regex_search(own.out, help_start, std::regex("\n    [^ ]"))) << own.out;
      const std::string synopsis = own.out.substr(0, static_cast<std::size_t>(help_start.position(0)));
      options.merge(Matches(synopsis, "(--[a-z][a-z-]*)"));
    }
    const std::vector<std::string> offered = Complete({"korvale-net", command, "--"});
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), options);
    if (!options.contains("--format")) continue;
    with_formats.insert(command);
    ASSERT_TRUE(operands.contains(command));
    Words args = operands.at(command);
    args.insert(args.begin(), command);
    args.push_back("--format=?");
    // «--format must be json, graphml or csv, not '?'»
    const std::string refusal = KorvaleNet(args).err;
    const std::size_t from = refusal.find("must be "), to = refusal.find(", not '?'");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << refusal;
    std::set<std::string> forms = Matches(refusal.substr(from + 8, to - from - 8), "([a-z]+)");
    forms.erase("or");
    const std::vector<std::string> values = Complete({"korvale-net", command, "--format", ""});
    EXPECT_EQ(std::set<std::string>(values.begin(), values.end()), forms);
  }
  EXPECT_EQ(with_formats, (std::set<std::string>{"export", "import", "paths"}));
}

}  // namespace
}  // namespace korvale::testing
