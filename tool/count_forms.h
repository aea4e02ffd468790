// How korvale-net paths tells an estimate of the number of paths, and, with --verbose, how a count
// or an estimate was found.
//
// An estimate in the three forms of the path listings:
//   text  «about 3.2E+17 paths (95 % interval 2.9E+17 to 3.5E+17, 100000 probes)»
//   tsv   a header «estimate	low	high	probes», then «3.2e+17	2.9e+17	3.5e+17	100000»
//   json  «{"estimate":3.2e+17,"low":2.9e+17,"high":3.5e+17,"probes":100000}»
// The numbers carry as many significant digits as the interval makes meaningful (the last one
// about as large as its reach to either side), two at least; in text below a million they are
// whole numbers. Where
// the probes give no meaningful interval the text says so in its place, tsv leaves low and high
// empty and json makes them null.
#pragma once

#include <string>

#include "counting/path_count.h"
#include "counting/path_estimate.h"
#include "tool/path_forms.h"

namespace korvale {

// The estimate in the form, ended by a newline.
std::string EstimateForm(const PathEstimate& estimate, PathForm form);

// One line for standard error, ended by a newline: how the count was found, by the components,
// the frontier method or listing every path, and why the frontier method did not do.
std::string CountMethodLine(const PathCount& count);

// The same for an estimate: its standard error and the tail index of its weights.
std::string EstimateMethodLine(const PathEstimate& estimate);

}  // namespace korvale
