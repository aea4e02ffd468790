// The rest of a listing of paths on many threads, written in the path finder's order.
//
// A listing that goes on past its first paths (written as with one job) has the rest of its search
// split as counting splits it (see counting/parallel_search.h): the threads take the beginnings in order, each
// listing the paths of one with an enumerator and a path writer of its own into chunks of lines,
// numbered within the task; the calling thread writes the chunks in the tasks' order, and in tsv
// and json puts each line's number there, from the paths of the tasks before. The threads work at
// most a window of tasks ahead of the one being written, and one whose chunks would pass the
// memory the listing may hold waits until its task is the one being written: a listing holds
// a few tens of MiB whatever the network. The bytes are those of one thread.
#pragma once

#include <cstdint>

#include "network/network.h"
#include "network/path_enumerator.h"
#include "tool/block_output.h"
#include "tool/path_forms.h"
#include "tool/progress_line.h"

namespace korvale {

// The most threads a listing takes, whatever the jobs: measured on 15 cores, more listed no faster,
// the writing in order waiting the longer on the task it writes.
inline constexpr int LISTING_JOBS = 8;

struct ParallelListing {
  int jobs = 2;
  // At most this many paths in all.
  std::uint64_t limit = UINT64_MAX;
  // The listing's progress line, if it shows one: the calling thread shows it, and at Ctrl-C
  // writes out the paths before it and ends the run there (ProgressLine::EndInterrupted).
  ProgressLine* progress = nullptr;
  // About how many tasks the search is split into.
  std::size_t split_tasks = 16384;
};

// Lists the paths from from_node to to_node after the first `found` ones, which listing_so_far
// listed and are written already (none, or it stands at the last of them, and gives its rest
// away), numbered on from there, into out; counts them into found as they are handed to out.
// Returns whether the limit left a path unlisted. A failed write throws as BlockOutput does, once
// the threads have stopped.
bool ListRestInParallel(const Network& network, int from_node, int to_node, PathForm form, const ParallelListing& how,
                        PathEnumerator& listing_so_far, BlockOutput& out, std::uint64_t& found);

}  // namespace korvale
