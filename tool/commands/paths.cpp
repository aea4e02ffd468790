// korvale-net paths: the paths from one node to another as the path finder lists them, or only how
// many there are, or only the strongest or weakest.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "counting/parallel_search.h"
#include "counting/path_count.h"
#include "counting/path_estimate.h"
#include "counting/path_ranking.h"
#include "network/path_enumerator.h"
#include "tool/block_output.h"
#include "tool/commands/net_command.h"
#include "tool/count_forms.h"
#include "tool/parallel_listing.h"
#include "tool/path_forms.h"
#include "tool/progress_line.h"

namespace korvale {
namespace {

// The most threads --jobs asks for.
constexpr std::uint64_t MAX_JOBS = 256;

// The limits of a count or a ranking: while paths are listed one by one (where the network's
// components do not help), or while a ranking weighs the beginnings of many paths, the progress
// line shows, and Ctrl-C ends the run with the count so far; the listing stops once more than
// limit paths are found.
PathSearchLimits Watched(std::optional<ProgressLine>& progress, std::uint64_t limit, int jobs) {
  const auto shown = [&progress](std::uint64_t found) {
    if (progress && ProgressLine::Pending()) {
      if (ProgressLine::Interrupted()) progress->EndInterrupted(found);
      progress->Show(found);
    }
  };
  return {.component_work = COMPONENT_WORK,
          .watch =
              [shown, limit](std::uint64_t found) {
                shown(found);
                return found <= limit;
              },
          .weighing =
              [shown](std::uint64_t weighed) {
                shown(weighed);
                return true;
              },
          .jobs = jobs};
}

// What --estimate, --samples, --seed and --verbose ask for.
struct EstimateRequest {
  bool estimate = false;  // estimate rather than list, or only estimate where not with --count
  EstimateLimits limits;
  bool verbose = false;
};

// An estimate of how many paths there are, with how it was found under --verbose.
void EstimateOnly(const Network& network, int from, int to, const EstimateRequest& request, PathForm form) {
  const PathEstimate estimate = EstimatePaths(network, from, to, request.limits);
  WriteOut(EstimateForm(estimate, form));
  if (request.verbose) std::fputs(EstimateMethodLine(estimate).c_str(), stderr);
}

// How many paths there are, without listing them where the network's components allow; with
// --estimate an estimate where neither they nor the frontier method count them.
void CountOnly(const Network& network, int from, int to, std::uint64_t limit, PathForm form,
               const EstimateRequest& request, int jobs) {
  std::optional<ProgressLine> progress(std::in_place, STDERR_FILENO);
  PathSearchLimits limits = Watched(progress, limit, jobs);
  limits.listing = !request.estimate;
  const PathCount count = CountPaths(network, from, to, limits);
  progress.reset();
  if (!count.complete && !count.listed) {
    if (request.verbose) std::fputs(CountMethodLine(count).c_str(), stderr);
    EstimateOnly(network, from, to, request, form);
    return;
  }
  const bool cut_short = count.paths > limit;
  const std::string shown = cut_short ? std::to_string(limit) : count.paths.get_str();
  WriteOut(form != PathForm::Text       ? shown + "\n"
           : shown == "1"               ? shown + " path" + (cut_short ? " (limit reached)\n" : "\n")
                                        : shown + " paths" + (cut_short ? " (limit reached)\n" : "\n"));
  if (request.verbose) std::fputs(CountMethodLine(count).c_str(), stderr);
}

// The best paths by Path Sum, each with its number in the path finder's order; in the text form
// then how many they are of how many.
void RankedOnly(const Network& network, int from, int to, std::size_t best, PathRanking ranking, PathForm form,
                int jobs) {
  std::optional<ProgressLine> progress(std::in_place, STDERR_FILENO);
  const RankedPaths ranked = RankPaths(network, from, to, best, ranking, Watched(progress, UINT64_MAX, jobs));
  progress.reset();
  BlockOutput out(STDOUT_FILENO);
  PathWriter writer(form, out);
  writer.Begin();
  for (const RankedPath& path : ranked.paths) writer.WriteNumbered(path.number.get_str(), path.nodes, path.sum);
  writer.Flush();
  if (form == PathForm::Text) {
    const std::string of = ranked.paths.empty()   ? ""
                           : ranking == PathRanking::Strongest ? std::to_string(ranked.paths.size()) + " strongest of "
                                                               : std::to_string(ranked.paths.size()) + " weakest of ";
    out.Append(of + ranked.paths_found.get_str() + (ranked.paths_found == 1 ? " path\n" : " paths\n"));
  }
  out.Flush();
}

// --estimate, --samples N, --seed N and --verbose, checked against each other and the rest.
EstimateRequest Estimating(const Arguments& args, bool ranking, bool count_only) {
  EstimateRequest request;
  request.estimate = args.Has("estimate");
  request.verbose = args.Has("verbose");
  if (request.estimate && (ranking || args.Has("limit")))
    throw UsageError(std::string("--estimate goes with ") + (ranking ? "neither --strongest nor --weakest" : "no --limit"));
  if (request.verbose && !request.estimate && !count_only)
    throw UsageError("--verbose goes only with --count or --estimate");
  for (const char* option : {"samples", "seed"}) {
    if (!args.Has(option)) continue;
    if (!request.estimate) throw UsageError("--" + std::string(option) + " goes only with --estimate");
    const std::string& text = args.Value(option);
    const std::optional<std::uint64_t> value = WholeNumber(text, UINT64_MAX);
    if (option == std::string_view("seed")) {
      if (!value) throw UsageError("--seed must be a whole number, not '" + text + "'");
      request.limits.seed = *value;
    } else {
      if (!value || *value < 2) throw UsageError("--samples must be a whole number of probes from 2, not '" + text + "'");
      request.limits.probes = *value;
    }
  }
  return request;
}

int RunPaths(const Arguments& args) {
  std::vector<std::string> operands = args.operands;
  // --strongest and --weakest take K attached («--strongest=3»), or as the next argument where that
  // cannot be an operand, FILE FROM TO standing beside it («--strongest 3»).
  std::optional<PathRanking> ranking;
  std::size_t best = 1;
  for (const auto& [option, kind] : {std::pair{"strongest", PathRanking::Strongest}, std::pair{"weakest", PathRanking::Weakest}}) {
    if (!args.Has(option)) continue;
    if (ranking) throw UsageError("--strongest and --weakest exclude each other");
    ranking = kind;
    std::string text = args.Value(option);
    const auto followed = args.followed_by.find(option);
    if (text.empty() && followed != args.followed_by.end() && operands.size() == 4) {
      text = operands[followed->second];
      operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(followed->second));
    }
    if (text.empty()) continue;
    const std::optional<std::uint64_t> value = WholeNumber(text, SIZE_MAX);
    if (!value || *value == 0)
      throw UsageError("--" + std::string(option) + " must be a whole number of paths from 1, not '" + text + "'");
    best = static_cast<std::size_t>(*value);
  }
  if (operands.size() != 3) throw UsageError("paths needs FILE FROM TO");
  const std::string& path = operands[0];
  const int from = NodeOperand("FROM", operands[1]);
  const int to = NodeOperand("TO", operands[2]);
  std::uint64_t limit = UINT64_MAX;
  if (args.Has("limit")) {
    const std::string& text = args.Value("limit");
    const std::optional<std::uint64_t> value = WholeNumber(text, UINT64_MAX);
    if (!value) throw UsageError("--limit must be a whole number of paths, not '" + text + "'");
    limit = *value;
  }
  PathForm form = PathForm::Text;
  if (args.Has("format")) {
    const std::optional<PathForm> named = PathFormNamed(args.Value("format"));
    if (!named) throw UsageError("--format must be text, tsv or json, not '" + args.Value("format") + "'");
    form = *named;
  }
  int jobs = AvailableCores();
  if (args.Has("jobs")) {
    const std::string& text = args.Value("jobs");
    const std::optional<std::uint64_t> value = WholeNumber(text, MAX_JOBS);
    if (!value || *value == 0) throw UsageError("--jobs must be a whole number from 1 to 256, not '" + text + "'");
    jobs = static_cast<int>(*value);
  }
  const bool count_only = args.Has("count");
  if (ranking && (count_only || args.Has("limit")))
    throw UsageError(std::string(count_only ? "--count" : "--limit") + " goes with neither --strongest nor --weakest");
  const EstimateRequest estimating = Estimating(args, ranking.has_value(), count_only);
  if (from == to) throw UsageError("FROM and TO are the same node");

  const Network network = LoadedNetwork(path);
  for (const int node : {from, to})
    if (!network.InUse(node))
      throw InputError("node " + std::to_string(node) + " is not in use in " + InputName(path));
  if (count_only) {
    CountOnly(network, from, to, limit, form, estimating, jobs);
    return 0;
  }
  if (estimating.estimate) {
    EstimateOnly(network, from, to, estimating, form);
    return 0;
  }
  if (ranking) {
    RankedOnly(network, from, to, best, *ranking, form, jobs);
    return 0;
  }

  // Paths exactly as the program's path finder shows them, one at a time. A listing that goes to
  // the terminal shows by itself that it runs: the progress line is for the other cases.
  const bool listing_to_terminal = ::isatty(STDOUT_FILENO) == 1;
  std::optional<ProgressLine> progress;
  if (!listing_to_terminal) progress.emplace(STDERR_FILENO);
  BlockOutput out(STDOUT_FILENO, ProgressLine::GiveUp());
  PathWriter writer(form, out);
  PathEnumerator paths(network, from, to);
  std::uint64_t found = 0;
  // With more than one job, a listing that goes on past its first paths goes on in parallel.
  const SplitPoint split_point(SEQUENTIAL_PATHS);
  bool split = false;
  try {
    writer.Begin();
    while (!split && found < limit && paths.Next()) {
      ++found;
      writer.Write(found, paths.PathList(), paths.PathSum());
      if (progress && ProgressLine::Pending()) {
        if (ProgressLine::Interrupted()) {
          writer.Flush();
          progress->EndInterrupted(found);
        }
        progress->Show(found);
      }
      split = jobs > 1 && found >= SEQUENTIAL_PATHS && split_point.Reached(found);
    }
    writer.Flush();
    const bool cut_short =
        split ? ListRestInParallel(network, from, to, form,
                                 {.jobs = std::min(jobs, LISTING_JOBS), .limit = limit, .progress = progress ? &*progress : nullptr},
                                 paths, out, found)
            : found == limit && paths.Next();
    progress.reset();  // its line cleared before the count is written
    if (form == PathForm::Text)
      out.Append(std::to_string(found) + (found == 1 ? " path" : " paths") + (cut_short ? " (limit reached)" : "") + "\n");
    out.Flush();
  } catch (const OutputInterrupted&) {
    if (progress) progress->EndInterrupted(found, true);  // a blocked write given up at a second Ctrl-C
  }
  return 0;
}

constexpr OptionRule PATHS_OPTIONS[] = {{"limit", required_argument},     {"count", no_argument},
                                        {"format", required_argument},    {"strongest", optional_argument},
                                        {"weakest", optional_argument},   {"estimate", no_argument},
                                        {"samples", required_argument},   {"seed", required_argument},
                                        {"verbose", no_argument},         {"jobs", required_argument}};

}  // namespace

const NetCommand PATHS_COMMAND = {
    "paths",
    "paths FILE FROM TO [--limit N] [--count] [--strongest[=K] | --weakest[=K]] [--format F] [--estimate] "
    "[--samples N] [--seed N] [--verbose] [--jobs N]",
    "    Lists the paths from node FROM to node TO of the network saved in FILE,\n"
    "    in the order the path finder (menu command 16) shows them, one a line: the\n"
    "    nodes, the number of links and the Path Sum (\"1 3 4  links=2  sum=.5\");\n"
    "    then the number of paths.\n"
    "    --format F  text (as above), tsv (a header, then number, nodes, links and\n"
    "                sum a row) or json (JSON Lines: {\"number\":1,\"nodes\":[1,3,4],\n"
    "                \"links\":2,\"sum\":0.5}); tsv and json hold the paths alone,\n"
    "                without the count\n"
    "    --limit N   list at most N paths\n"
    "    --count     print only the number of paths (in tsv and json the bare\n"
    "                number), exact however many: counted by the network's\n"
    "                components where its loops are small, by a sweep along a\n"
    "                narrow frontier where one large group of nodes holds them\n"
    "                (grids, ladders, rings), else by listing them\n"
    "    --estimate  only about how many paths there are, from random probes of the\n"
    "                path finder's search tree: the estimate, its 95 % interval and\n"
    "                the number of probes (in tsv and json: estimate, low, high and\n"
    "                probes), or word that the probes allow no interval; with --count\n"
    "                only where no exact count finishes without listing\n"
    "    --samples N the number of probes, from 2 (100000 unless given)\n"
    "    --seed N    the probes' seed (1 unless given): the same seed, the same\n"
    "                estimate\n"
    "    --verbose   with --count or --estimate, how the number was found, on\n"
    "                standard error\n"
    "    --strongest[=K], --weakest[=K]\n"
    "                only the K paths (1 unless given) of the greatest or the\n"
    "                smallest Path Sum, best first, each with its number in the path\n"
    "                finder's order (\"1 2 4  links=2  sum=3.5  number=2\"); equal sums\n"
    "                in that order\n"
    "    --jobs N    threads for a search that lists more than 262,144 paths (a\n"
    "                listing takes at most 8): all the cores the process may run\n"
    "                on unless given, 1 for one thread alone; the results are the\n"
    "                same to the byte\n",
    PATHS_OPTIONS,
    RunPaths,
};

}  // namespace korvale
