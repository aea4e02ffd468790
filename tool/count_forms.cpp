/*
 * Turns the results of a count or an estimate into the text that the paths command prints. One
 * estimate is written in the text, tsv or json form, its precision chosen once from the width of
 * its interval and then shared by the estimate and both bounds. The method lines, which the
 * command sends to standard error under --verbose, say how a number was found. Nothing here writes
 * output or keeps state: each function builds a string from its arguments.
 */
#include "tool/count_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvale {
namespace {

// The significant digits an estimate's numbers carry: the last one about as large as the reach of
// the interval to either side, two at least, six at most.
int Digits(const PathEstimate& estimate) {
  const double reach = estimate.high - estimate.paths;
  // Written as negated comparisons so that a NaN also ends here, before the division and the
  // logarithm below.
  if (!estimate.interval || !(reach > 0) || !(estimate.paths > 0)) return 2;
  // With 8500 paths and a high bound of 8530 the reach is 30, the ratio about 283 and its
  // logarithm about 2.45, so three digits: the last one counts tens.
  return std::clamp(static_cast<int>(std::floor(std::log10(estimate.paths / reach))) + 1, 2, 6);
}

// The format must take an int precision and then a double, as "%.*f" does; a result past 63
// characters is cut.
std::string Printed(const char* format, int precision, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

// For the text form: «3.2E+17»; below a million the whole number to those digits, «8500».
std::string TextNumber(double value, int digits) {
  // Zero has no logarithm, so it is answered before log10 is reached.
  if (value == 0) return "0";
  if (value < 1e6) {
    // For 8512 at two digits the unit is 100 and the result 8500. The max keeps the unit from
    // falling below 1, so 3.4 becomes 3, not a fraction.
    const double unit = std::pow(10.0, std::max(0, static_cast<int>(std::floor(std::log10(value))) + 1 - digits));
    return Printed("%.*f", 0, std::round(value / unit) * unit);
  }
  return Printed("%.*E", digits - 1, value);
}

// For tsv and json: «3.2e+17», a number every reader takes.
std::string MachineNumber(double value, int digits) { return value == 0 ? "0" : Printed("%.*e", digits - 1, value); }

}  // namespace

std::string EstimateForm(const PathEstimate& estimate, PathForm form) {
  const int digits = Digits(estimate);
  const std::string probes = std::to_string(estimate.probes);
  if (form == PathForm::Text) {
    const std::string paths = TextNumber(estimate.paths, digits);
    // Singular goes by the printed number, so an estimate of 1.2, shown as 1, reads "1 path".
    std::string text = "about " + paths + (paths == "1" ? " path (" : " paths (");
    if (estimate.interval)
      return text + "95 % interval " + TextNumber(estimate.low, digits) + " to " + TextNumber(estimate.high, digits) +
             ", " + probes + " probes)\n";
    return text + "no 95 % interval: a few of the " + probes + " probes outweigh the rest)\n";
  }
  const std::string paths = MachineNumber(estimate.paths, digits);
  const std::string low = estimate.interval ? MachineNumber(estimate.low, digits) : "";
  const std::string high = estimate.interval ? MachineNumber(estimate.high, digits) : "";
  if (form == PathForm::Tsv) return "estimate\tlow\thigh\tprobes\n" + paths + "\t" + low + "\t" + high + "\t" + probes + "\n";
  // A bound that is absent must be null here, since the empty string that tsv takes would break
  // the JSON.
  return "{\"estimate\":" + paths + ",\"low\":" + (estimate.interval ? low : "null") + ",\"high\":" +
         (estimate.interval ? high : "null") + ",\"probes\":" + probes + "}\n";
}

std::string CountMethodLine(const PathCount& count) {
  const FrontierReport& frontier = count.frontier;
  // Stays empty unless the frontier method gave up, so the listing and not-counted lines can
  // append it unconditionally.
  std::string why;
  if (frontier.outcome == FrontierReport::Outcome::TooWide)
    why = ": the frontier method would need a frontier of " + std::to_string(frontier.width) + " nodes, more than " +
          std::to_string(FRONTIER_WIDTH);
  else if (frontier.outcome == FrontierReport::Outcome::TooManyStates)
    why = ": the frontier method would hold more than " + std::to_string(frontier.state_limit) +
          " states at once (a frontier of " + std::to_string(frontier.width) + " nodes)";
  if (count.listed) return "korvale-net: counted by listing every path" + why + "\n";
  if (!count.complete) return "korvale-net: not counted exactly" + why + "\n";
  if (frontier.outcome == FrontierReport::Outcome::Counted)
    return "korvale-net: counted by the frontier method: " + std::to_string(frontier.sweeps) +
           (frontier.sweeps == 1 ? " sweep" : " sweeps") +
           (frontier.either_way == frontier.sweeps ? " of links both ways" : "") + ", a frontier of at most " +
           std::to_string(frontier.width) +
           " nodes, at most " + std::to_string(frontier.states) + " states at once\n";
  return "korvale-net: counted by the network's components\n";
}

std::string EstimateMethodLine(const PathEstimate& estimate) {
  return "korvale-net: estimated from " + std::to_string(estimate.probes) +
         " probes of the path finder's search tree: standard error " +
         Printed("%.*E", 1, estimate.standard_error) + ", the weights' tail of shape " +
         Printed("%.*f", 2, estimate.tail_index) + " (an interval is given below " +
         Printed("%.*f", 1, ESTIMATE_TAIL_LIMIT) + ")\n";
}

}  // namespace korvale
