#include "storage/network_file.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/network_file_samples.h"
#include "text/number_text.h"

namespace korvale {
namespace {

using testing::FullNetwork;
using testing::Reflowed;
using testing::SampleNetwork;
using testing::SmallNetwork;
using testing::SplitLines;
using testing::UpToLine;
using testing::WithLine;

// Where two files first differ, for failure messages.
std::string FirstDifference(const std::string& actual, const std::string& expected) {
  const std::vector<std::string> a = SplitLines(actual), e = SplitLines(expected);
  for (std::size_t i = 0; i < std::max(a.size(), e.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "<none>", right = i < e.size() ? e[i] : "<none>";
    if (left != right) return "line " + std::to_string(i + 1) + ": «" + left + "» instead of «" + right + "»";
  }
  return "no difference";
}

// The file of SmallNetwork, written out by hand: every line not listed holds zeros (80 NULs in the
// description section).
std::string SmallNetworkFile() {
  const std::map<int, std::string> lines = {
      {1, "Start" + std::string(75, ' ')},
      {2, "Sum, \"x\" and y" + std::string(66, ' ')},
      {4, std::string(80, ' ')},
      // Row 1, slots 0 to 4: status 1, target 2 in slot 1, target 4 in slot 3. The value beside
      // slot s is that of the link to node s.
      {51, "1,0,2,0,0,.5,4,0,0,-.25"},
      // Row 1, slot 50, then row 2, slots 0 to 3: node 2 has no links.
      {61, "0,0,22222,0,0,0,0,0,0,0"},
      // Row 4 starts at the fourth pair of line 81: status 1, target 1 with the value 1E+07.
      {81, "0,0,0,0,0,0,1,0,1,1E+07"},
      {561, "1,2,0,4,0"},
  };
  std::string file;
  for (int line = 1; line <= NETWORK_FILE_LINES; ++line) {
    const auto listed = lines.find(line);
    if (listed != lines.end()) file += listed->second;
    else if (line <= 50) file += std::string(80, '\0');
    else if (line <= 560) file += "0,0,0,0,0,0,0,0,0,0";
    else file += "0,0,0,0,0";
    file += "\r\n";
  }
  return file + "\x1a";
}

TEST(NetworkFileTest, SmallNetworkIsWrittenByteForByte) {
  const std::string bytes = NetworkFileBytes(SmallNetwork());
  const std::string expected = SmallNetworkFile();
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected) << FirstDifference(bytes, expected);
}

TEST(NetworkFileTest, ReadingBackGivesEveryCellAsSaved) {
  const Network saved = SampleNetwork();
  EXPECT_EQ(ParseNetworkFile(NetworkFileBytes(saved)).Tables(), saved.Tables());
  EXPECT_EQ(ParseNetworkFile(SmallNetworkFile()).Tables(), SmallNetwork().Tables());
}

TEST(NetworkFileTest, NumbersReadBackInAnyLayoutOfTheirLines) {
  for (const Network& network : {SampleNetwork(), FullNetwork()}) {
    const std::string bytes = NetworkFileBytes(network);
    const Network saved = ParseNetworkFile(bytes);
    for (const std::size_t per_line : {1, 2, 3, 9, 11, 51, 0}) {
      SCOPED_TRACE(per_line);
      try {
        EXPECT_TRUE(ParseNetworkFile(Reflowed(bytes, per_line)) == saved);
      } catch (const NetworkFileFault& fault) {
        ADD_FAILURE() << fault.what();
      }
    }
  }
}

TEST(NetworkFileTest, ValueBeyondSevenDigitsReadsBackAsItsSevenDigitForm) {
  NetworkTables tables = SmallNetwork().Tables();
  tables.ValueTable[4][1] = 1.0f / 3.0f;
  const std::string bytes = NetworkFileBytes(Network::FromTables(tables));
  EXPECT_NE(bytes.find("1,.3333333\r\n"), std::string::npos);
  const Network read = ParseNetworkFile(bytes);
  EXPECT_EQ(read.Tables().ValueTable[4][1], 0.3333333f);
  EXPECT_EQ(NetworkFileBytes(read), bytes);
}

// The file carries no shut-down list: a load keeps the one in force. The counters follow the
// loaded nodes at once.
TEST(NetworkFileTest, LoadingKeepsTheShutDownListAndTheCountersFollowTheLoadedNodes) {
  Network network;
  for (int n : {2, 7, 9}) network.PutInUse(n);
  network.ShutDown(2);
  network.ShutDown(7);
  const NetworkTables tables = SampleNetwork().Tables();

  network.LoadKeepingShutDownList(Network::FromTables(tables));

  EXPECT_EQ(network.Tables(), tables);
  EXPECT_TRUE(network.IsShutDown(2));
  EXPECT_TRUE(network.IsShutDown(7));
  EXPECT_FALSE(network.IsShutDown(9));
  EXPECT_EQ(network.TopNode(), 50);
  EXPECT_EQ(network.NodeCount(), 6);
}

struct FaultCase {
  const char* name;
  std::function<std::string(const std::string&)> damage;
  int line;
  const char* reason;
};

TEST(NetworkFileTest, FaultyFilesAreRefusedAtTheFirstFaultyLine) {
  const std::string good = SmallNetworkFile();
  const std::vector<FaultCase> cases = {
      {"empty file", [](const std::string&) { return std::string(); }, 1, "the file ends before this line"},
      {"end-of-file byte alone", [](const std::string&) { return std::string("\x1a"); }, 1,
       "the file ends before this line"},
      {"ends in the descriptions", [](const std::string& f) { return UpToLine(f, 20); }, 21,
       "the file ends before this line"},
      {"ends after the descriptions", [](const std::string& f) { return UpToLine(f, 50); }, 51,
       "the file ends before this line"},
      {"ends inside a record", [](const std::string& f) { return UpToLine(f, 299) + "0,0,0,0"; }, 300,
       "10 items expected, 4 found"},
      {"ends after the records", [](const std::string& f) { return UpToLine(f, 560); }, 561,
       "the file ends before this line"},
      {"ends before the last line", [](const std::string& f) { return UpToLine(f, 569) + "\x1a"; }, 570,
       "the file ends before this line"},
      {"end-of-file byte inside the node table",
       [](const std::string& f) { return UpToLine(f, 562) + "0,0\x1a" "0,0,0\r\n"; }, 563,
       "5 items expected, 2 found"},
      {"status outside 16 bits", [](const std::string& f) { return WithLine(f, 51, "40000,0,2,0,0,.5,4,0,0,-.25"); },
       51, "item 1 is outside -32768 to 32767"},
      {"status below 16 bits", [](const std::string& f) { return WithLine(f, 52, "-32769,0,0,0,0,0,0,0,0,0"); },
       52, "item 1 is outside -32768 to 32767"},
      {"status just past 16 bits", [](const std::string& f) { return WithLine(f, 61, "0,0,32768,0,0,0,0,0,0,0"); },
       61, "item 3 is outside -32768 to 32767"},
      {"target 51", [](const std::string& f) { return WithLine(f, 51, "1,0,51,0,0,.5,4,0,0,-.25"); }, 51,
       "item 3 is target 51, outside 0 to 50"},
      {"negative target", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,-1,.5,4,0,0,-.25"); }, 51,
       "item 5 is target -1, outside 0 to 50"},
      {"target as a fraction", [](const std::string& f) { return WithLine(f, 51, "1,0,2.5,0,0,.5,4,0,0,-.25"); }, 51,
       "item 3 is not a whole number"},
      {"node table entry 7 at node 3", [](const std::string& f) { return WithLine(f, 561, "1,2,7,4,0"); }, 561,
       "item 3 (node 3) is 7, not 0 or 3"},
      {"node table entry of another node", [](const std::string& f) { return WithLine(f, 570, "0,0,0,0,49"); }, 570,
       "item 5 (node 50) is 49, not 0 or 50"},
      {"value beyond single precision", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0,1E+39,4,0,0,-.25"); },
       51, "item 6 is beyond single precision"},
      {"negative value beyond single precision",
       [](const std::string& f) { return WithLine(f, 81, "0,0,0,0,0,0,1,0,1,-3.5E+38"); }, 81,
       "item 10 is beyond single precision"},
      {"hexadecimal value beyond single precision",
       [](const std::string& f) { return WithLine(f, 81, "0,0,0,0,0,0,1,0,1,&H" + std::string(40, 'F')); }, 81,
       "item 10 is beyond single precision"},
      {"nine items", [](const std::string& f) { return WithLine(f, 61, "0,0,22222,0,0,0,0,0,0"); }, 61,
       "10 items expected, 9 found"},
      {"eleven items", [](const std::string& f) { return WithLine(f, 61, "0,0,22222,0,0,0,0,0,0,0,0"); }, 61,
       "10 items expected, 11 found"},
      {"empty record line", [](const std::string& f) { return WithLine(f, 100, ""); }, 100,
       "10 items expected, 0 found"},
      {"four node entries", [](const std::string& f) { return WithLine(f, 561, "1,2,0,4"); }, 561,
       "5 items expected, 4 found"},
      {"empty item", [](const std::string& f) { return WithLine(f, 51, "1,,2,0,0,.5,4,0,0,-.25"); }, 51,
       "item 2 is empty"},
      {"blank item", [](const std::string& f) { return WithLine(f, 561, "1,2, ,4,0"); }, 561, "item 3 is empty"},
      {"text after a number", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0,.5kg,4,0,0,-.25"); }, 51,
       "item 6 is not a number"},
      {"two numbers without a comma", [](const std::string& f) { return WithLine(f, 51, "1,0,2 0,0,.5,4,0,0,-.25"); },
       51, "item 3 is not a number"},
      {"exponent without digits", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0,5E,4,0,0,-.25"); }, 51,
       "item 6 is not a number"},
      {"hexadecimal without digits", [](const std::string& f) { return WithLine(f, 561, "1,&H,0,4,0"); }, 561,
       "item 2 is not a number"},
      {"point alone", [](const std::string& f) { return WithLine(f, 51, "1,.,2,0,0,.5,4,0,0,-.25"); }, 51,
       "item 2 is not a number"},
      {"two points", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0,1.2.3,4,0,0,-.25"); }, 51,
       "item 6 is not a number"},
      {"CR alone inside a number line", [](const std::string& f) { return WithLine(f, 561, "1,2\r,0,4,0"); }, 561,
       "item 2 is not a number"},
      // The numbers are one stream. A line laid out as the program writes it but for one line is
      // refused at that line, however far on the shifted numbers go: line 61's surplus record would
      // move every later cell and end the numbers at line 568.
      {"a surplus record that would shift the network",
       [](const std::string& f) {
         return WithLine(WithLine(f, 561, "0,0,0,0,0"), 61, "0,0,22222,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
       },
       61, "10 items expected, 20 found"},
      // Laid out by hand, a file has no line a number belongs on: a missing number shows where the
      // numbers after it first fail, here -.25 in a link cell; a missing last number after the last
      // line; a surplus one on the line of the last number.
      {"a record split across lines with a number missing",
       [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0\r\n.5,4,0,-.25"); }, 52,
       "item 4 is not a whole number"},
      {"the last number missing from a hand layout",
       [](const std::string& f) {
         const std::string three = Reflowed(f, 3);  // line 1767 holds the last two numbers
         return three.substr(0, three.size() - 4) + "\r\n";
       },
       1768, "the file ends before this line"},
      {"a number after the last of a hand layout",
       [](const std::string& f) {
         const std::string three = Reflowed(f, 3);
         return three.substr(0, three.size() - 2) + ",0\r\n";
       },
       1767, "item 3 follows the node table's last number"},
      {"a number after the last in the program's layout",
       [](const std::string& f) { return WithLine(f, 570, "0,0,0,0,0,0"); }, 570, "5 items expected, 6 found"},
      {"a bad number in a hand layout", [](const std::string& f) { return WithLine(Reflowed(f, 12), 300, "0,0,x"); },
       300, "item 3 is not a number"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParseNetworkFile(c.damage(good));
      ADD_FAILURE() << "accepted";
    } catch (const NetworkFileFault& fault) {
      EXPECT_EQ(fault.line(), c.line);
      EXPECT_EQ(fault.reason(), c.reason);
      EXPECT_EQ(std::string(fault.what()), "line " + std::to_string(c.line) + ": " + c.reason);
    }
  }
}

// The number grammar's cases read from both sides of its one scanner: the console takes the number
// a typed line starts with (0 for none); the file takes an item only when it is a number and
// nothing more. Item 10 of line 81 is the value of the link from node 4 to node 1.
TEST(NetworkFileTest, ItemsAreNumbersOfTheConsolesGrammar) {
  struct Case {
    const char* text;
    float typed;
    std::optional<float> item;  // nullopt: the file is refused for the item
    const char* reason = "item 10 is not a number";
  };
  const Case cases[] = {
      {"12", 12.0f, 12.0f},
      {"-.5", -0.5f, -0.5f},
      {"+5", 5.0f, 5.0f},
      {"5.", 5.0f, 5.0f},
      {"1e2", 100.0f, 100.0f},
      {"2.5E+1", 25.0f, 25.0f},
      {"1D3", 1000.0f, 1000.0f},
      {"1d-1", 0.1f, 0.1f},
      {"&H1F", 31.0f, 31.0f},
      {"&hff", 255.0f, 255.0f},
      {"&O17", 15.0f, 15.0f},
      {"&17", 15.0f, 15.0f},
      {"0.00001234", 0.00001234f, 0.00001234f},
      {"16777217", 16777216.0f, 16777216.0f},  // halfway between two singles: to the even one
      {"-0", 0.0f, 0.0f},
      {"1e-50", 0.0f, 0.0f},
      {"1e", 1.0f, std::nullopt},
      {"1e+", 1.0f, std::nullopt},
      {"3.2.1", 3.2f, std::nullopt},
      {"7 apples", 7.0f, std::nullopt},
      {"&18", 1.0f, std::nullopt},
      {"&", 0.0f, std::nullopt},
      {"&HG", 0.0f, std::nullopt},
      {".", 0.0f, std::nullopt},
      {"--5", 0.0f, std::nullopt},
      {"abc", 0.0f, std::nullopt},
      {"1e39", FLT_MAX, std::nullopt, "item 10 is beyond single precision"},
      {"-1D99999999999999999999", -FLT_MAX, std::nullopt, "item 10 is beyond single precision"},
  };
  const std::string good = SmallNetworkFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NumberFromText(c.text), c.typed);
    const std::string file = WithLine(good, 81, std::string("0,0,0,0,0,0,1,0,1,") + c.text);
    try {
      const NetworkTables read = ParseNetworkFile(file).Tables();
      ASSERT_TRUE(c.item.has_value()) << "accepted";
      EXPECT_EQ(read.ValueTable[4][1], *c.item);
      EXPECT_FALSE(read.ValueTable[4][1] == 0 && std::signbit(read.ValueTable[4][1])) << "-0";
    } catch (const NetworkFileFault& fault) {
      EXPECT_FALSE(c.item.has_value()) << fault.what();
      EXPECT_EQ(fault.reason(), c.reason);
    }
  }
}

struct AcceptCase {
  const char* name;
  std::function<std::string(const std::string&)> change;
  std::function<void(NetworkTables&)> expect;  // what the change does to the tables read
};

TEST(NetworkFileTest, ReaderTakesWhatACarefulWriterMightWrite) {
  const std::string good = SmallNetworkFile();
  const auto same = [](NetworkTables&) {};
  const auto description = [](int n, const std::string& text) {
    return [n, text](NetworkTables& t) {
      t.DescriptionTable[n].fill(' ');
      std::copy(text.begin(), text.end(), t.DescriptionTable[n].begin());
    };
  };
  const std::vector<AcceptCase> cases = {
      {"lines ended by LF alone",
       [](const std::string& f) {
         std::string lf;
         for (std::size_t i = 0; i < f.size(); ++i)
           if (!(f[i] == '\r' && i + 1 < f.size() && f[i + 1] == '\n')) lf += f[i];
         return lf;
       },
       same},
      {"no end-of-file byte", [](const std::string& f) { return f.substr(0, f.size() - 1); }, same},
      {"last line without its line end", [](const std::string& f) { return f.substr(0, f.size() - 3); }, same},
      {"last line ended by CR alone",
       [](const std::string& f) { return f.substr(0, f.size() - 2); }, same},
      {"lines after the node table", [](const std::string& f) { return UpToLine(f, 570) + "junk,x\r\n\r\n1,2\r\n"; },
       same},
      {"bytes after the end-of-file byte", [](const std::string& f) { return f + "junk\r\n\x1a\x01"; }, same},
      {"blanks and tabs around items",
       [](const std::string& f) { return WithLine(f, 51, " 1 ,0,\t2\t,0, 0,  .5 ,4,0,0,-.25  "); }, same},
      {"other forms of the same numbers",
       [](const std::string& f) { return WithLine(f, 51, "+1,0E0,&H2,.0,0,5D-1,&4,-0,2.0E+0,-2.5e-1"); },
       [](NetworkTables& t) { t.LinkTable[1][4] = 2; }},
      {"octal and upper case hexadecimal", [](const std::string& f) { return WithLine(f, 561, "&O1,&h2,0,4,&o0"); },
       same},
      {"any 16-bit link status", [](const std::string& f) { return WithLine(f, 61, "0,0,-32768,0,0,0,0,0,0,0"); },
       [](NetworkTables& t) { t.LinkTable[2][0] = -32768; }},
      {"the largest 16-bit link status", [](const std::string& f) { return WithLine(f, 61, "0,0,32767,0,0,0,0,0,0,0"); },
       [](NetworkTables& t) { t.LinkTable[2][0] = 32767; }},
      {"value too small for a single",
       [](const std::string& f) { return WithLine(f, 81, "0,0,0,0,0,0,1,0,1,1E-50"); },
       [](NetworkTables& t) { t.ValueTable[4][1] = 0.0f; }},
      {"shortened description", [](const std::string& f) { return WithLine(f, 1, "Go"); },
       description(1, "Go")},
      {"lengthened description",
       [](const std::string& f) { return WithLine(f, 1, std::string(80, 'a') + "cut here"); },
       description(1, std::string(80, 'a'))},
      {"CR inside a description", [](const std::string& f) { return WithLine(f, 3, "a\rb"); },
       description(3, "a\rb")},
      // Line ends separate the numbers as commas do.
      {"records of 3 items", [](const std::string& f) { return Reflowed(f, 3); }, same},
      {"records of 12 items", [](const std::string& f) { return Reflowed(f, 12); }, same},
      {"every number on one line", [](const std::string& f) { return Reflowed(f, 0); }, same},
      {"a record split across lines", [](const std::string& f) { return WithLine(f, 51, "1,0,2,0,0\r\n.5,4,0,0,-.25"); },
       same},
      {"numbers split across lines in the node table",
       [](const std::string& f) { return WithLine(WithLine(f, 562, "0,0"), 561, "1,2,0\r\n4,0,0,0,0"); }, same},
      {"the node table on one line",
       [](const std::string& f) {
         std::string table = "1,2,0,4,0";
         for (int node = 6; node <= NODE_LIMIT; ++node) table += ",0";
         return UpToLine(f, 560) + table + "\r\n";
       },
       same},
      {"an empty line between records", [](const std::string& f) { return WithLine(f, 100, "0,0,0,0,0,0,0,0,0,0\r\n"); },
       same},
      {"an empty line in the node table", [](const std::string& f) { return WithLine(f, 563, "0,0,0,0,0\r\n"); }, same},
      {"lines after the last number of a hand layout",
       [](const std::string& f) { return Reflowed(f, 7) + "junk,x\r\n1,2\r\n"; }, same},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkTables expected = SmallNetwork().Tables();
    c.expect(expected);
    try {
      EXPECT_EQ(ParseNetworkFile(c.change(good)).Tables(), expected);
    } catch (const NetworkFileFault& fault) {
      ADD_FAILURE() << fault.what();
    }
  }
}

}  // namespace
}  // namespace korvale
