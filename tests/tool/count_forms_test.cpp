// An estimate in the three forms of korvale-net, and the --verbose lines on how a number was found.
#include "tool/count_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace korvale::testing {
namespace {

// Compares the exact text written by EstimateForm, CountMethodLine and EstimateMethodLine with
// strings spelled out here, so a changed word, digit or line end fails a test. The helper fixes
// the number of probes, which leaves each table row to state the estimate, its bounds and whether
// an interval is given. The tests share no state.
PathEstimate Estimate(double paths, double low, double high, bool interval = true) {
  PathEstimate estimate;
  estimate.paths = paths;
  estimate.low = low;
  estimate.high = high;
  estimate.interval = interval;
  estimate.probes = 100000;
  return estimate;
}

// The digits follow from the interval's width: 3.21e17 with bounds about 0.31e17 away is known to
// ten per cent and gets two digits, while 3.214e17 with bounds about 0.033e17 away is known to one
// per cent and gets three. The bounds are rounded to as many digits as the estimate.
TEST(EstimateForm, WritesAsManyDigitsAsTheIntervalMakesMeaningful) {
  struct Case {
    std::string name;
    PathEstimate estimate;
    PathForm form;
    std::string text;
  };
  // The text form writes 8487.6 as 8500, JSON writes it as 8.5e+03. Without an interval the TSV
  // fields stay empty and the JSON bounds are null, so columns and members keep their places.
  const Case cases[] = {
      {"ten per cent", Estimate(3.21e17, 2.9e17, 3.52e17), PathForm::Text,
       "about 3.2E+17 paths (95 % interval 2.9E+17 to 3.5E+17, 100000 probes)\n"},
      {"one per cent", Estimate(3.214e17, 3.18e17, 3.246e17), PathForm::Text,
       "about 3.21E+17 paths (95 % interval 3.18E+17 to 3.25E+17, 100000 probes)\n"},
      {"below a million", Estimate(8487.6, 8311.2, 8664.0), PathForm::Text,
       "about 8500 paths (95 % interval 8300 to 8700, 100000 probes)\n"},
      {"none", Estimate(0, 0, 0), PathForm::Text, "about 0 paths (95 % interval 0 to 0, 100000 probes)\n"},
      {"exactly one", Estimate(1, 1, 1), PathForm::Text, "about 1 path (95 % interval 1 to 1, 100000 probes)\n"},
      {"no interval", Estimate(9.63e13, 6.8e13, 1.24e14, false), PathForm::Text,
       "about 9.6E+13 paths (no 95 % interval: a few of the 100000 probes outweigh the rest)\n"},
      {"tsv", Estimate(3.21e17, 2.9e17, 3.52e17), PathForm::Tsv,
       "estimate\tlow\thigh\tprobes\n3.2e+17\t2.9e+17\t3.5e+17\t100000\n"},
      {"tsv, no interval", Estimate(9.63e13, 6.8e13, 1.24e14, false), PathForm::Tsv,
       "estimate\tlow\thigh\tprobes\n9.6e+13\t\t\t100000\n"},
      {"json", Estimate(8487.6, 8311.2, 8664.0), PathForm::Json,
       "{\"estimate\":8.5e+03,\"low\":8.3e+03,\"high\":8.7e+03,\"probes\":100000}\n"},
      {"json, no interval", Estimate(9.63e13, 6.8e13, 1.24e14, false), PathForm::Json,
       "{\"estimate\":9.6e+13,\"low\":null,\"high\":null,\"probes\":100000}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(EstimateForm(c.estimate, c.form), c.text) << c.name;
}

TEST(CountMethodLine, TellsHowTheCountWasFound) {
  // Stays at its defaults, which must read as a count by components.
  PathCount components;
  PathCount swept;
  // Filled by position: the expected line shows the 2 as sweeps, the 7 as frontier nodes and the
  // 3732 as states. Integers swapped here would still compile.
  swept.frontier = {FrontierReport::Outcome::Counted, 2, 1, 7, 3732, FRONTIER_STATES};
  PathCount both_ways = swept;
  both_ways.frontier.either_way = 2;
  PathCount too_wide;
  too_wide.listed = true;
  too_wide.frontier = {FrontierReport::Outcome::TooWide, 1, 0, 49, 0, FRONTIER_STATES};
  PathCount too_many;
  too_many.listed = true;
  // The expected line names the limit, 262144, and the 16 nodes; the 4097 shows nowhere.
  too_many.frontier = {FrontierReport::Outcome::TooManyStates, 1, 0, 16, 4097, 262144};
  PathCount open = too_many;
  // With both flags cleared, the same frontier report explains why there is no exact count instead
  // of why the paths were listed.
  open.listed = false;
  open.complete = false;
  EXPECT_EQ(CountMethodLine(components), "korvale-net: counted by the network's components\n");
  EXPECT_EQ(CountMethodLine(swept),
            "korvale-net: counted by the frontier method: 2 sweeps, a frontier of at most 7 nodes, at most 3732 "
            "states at once\n");
  EXPECT_EQ(CountMethodLine(both_ways),
            "korvale-net: counted by the frontier method: 2 sweeps of links both ways, a frontier of at most 7 "
            "nodes, at most 3732 states at once\n");
  EXPECT_EQ(CountMethodLine(too_wide),
            "korvale-net: counted by listing every path: the frontier method would need a frontier of 49 nodes, "
            "more than 24\n");
  EXPECT_EQ(CountMethodLine(too_many),
            "korvale-net: counted by listing every path: the frontier method would hold more than 262144 states at "
            "once (a frontier of 16 nodes)\n");
  EXPECT_EQ(CountMethodLine(open),
            "korvale-net: not counted exactly: the frontier method would hold more than 262144 states at once (a "
            "frontier of 16 nodes)\n");
}

TEST(EstimateMethodLine, TellsTheSpreadAndTheTail) {
  PathEstimate estimate = Estimate(3.1e12, 2.9e12, 3.3e12);
  estimate.standard_error = 9.04e10;
  // Rounds to 0.66, and lies below the 0.7 that the line names for giving an interval.
  estimate.tail_index = 0.657;
  EXPECT_EQ(EstimateMethodLine(estimate),
            "korvale-net: estimated from 100000 probes of the path finder's search tree: standard error 9.0E+10, "
            "the weights' tail of shape 0.66 (an interval is given below 0.7)\n");
}

}  // namespace
}  // namespace korvale::testing
