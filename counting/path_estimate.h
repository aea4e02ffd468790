// About how many paths lead from one node to another, for the networks no exact method finishes
// on: an estimate from random probes of the path finder's search tree.
//
// The paths are those of PathEnumerator. A probe starts at the From node and, at every node, takes
// one of the node's slots at random among those whose targets still lead to the To node without a
// node already on the probe's path (a slot whose target does not is a branch of the search tree
// without a path in it); it ends at the To node, which it always reaches. Each slot is taken with a
// chance in proportion to base^k, k the nodes its target still leads on to, so that a probe leans
// towards the larger parts of the network, where most of the paths are; base 1 takes every slot
// alike. A probe's weight is the inverse of its chance, the product of the inverses of the chances
// of its choices: every path is the end of exactly one probe, reached with the inverse of its weight
// as its chance, so the mean weight is an unbiased estimate of the number of paths whatever the
// base. The base is the one of 1, 1.15, 1.3 and 1.5 whose trial probes (a twentieth of the
// probes each, not part of the estimate) vary the least.
//
// The 95 % interval is the mean give or take a number of standard errors of the mean: the normal
// quantile of 97.5 %, widened as Student's t widens it for a standard error measured from as few
// weights as the kurtosis of the weights makes it uncertain. Skewed weights cost the normal 95 %
// interval a per cent or two of its coverage; the wider quantile keeps it at 95 % or more.
//
// That holds only where the probes have seen the weights' tail: where a few probes outweigh the
// rest, the spread measured is itself no measure, and the interval is not given. The tail is judged
// as Pareto smoothed importance sampling judges importance weights: by the shape of a generalized
// Pareto distribution fitted to the excess of the largest min(N/5, 3·sqrt(N)) of N weights over
// the next (Zhang and Stephens' estimate, with a weak prior towards 1/2). From a shape of 1/2 up
// the weights' variance is infinite in theory and the interval converges slowly; from 0.7 up the
// estimate itself is not to be trusted, and no interval is given. No test can see a tail that no
// probe reached: a network whose paths hide behind choices that the probes take once in millions
// deceives any sampler.
//
// The probes are drawn from a generator of their own, seeded, so that an estimate is the same for
// the same seed on every machine.
#pragma once

#include <cstdint>
#include <vector>

#include "network/network.h"

namespace korvale {

// Probes enough for a few per cent on most networks, in well under a second on any.
inline constexpr std::uint64_t ESTIMATE_PROBES = 100000;
// From this shape of the weights' tail up the interval is not given.
inline constexpr double ESTIMATE_TAIL_LIMIT = 0.7;

struct EstimateLimits {
  std::uint64_t probes = ESTIMATE_PROBES;
  std::uint64_t seed = 1;
};

struct PathEstimate {
  double paths = 0;           // the mean weight of the probes
  double standard_error = 0;  // of the mean
  double low = 0;             // the 95 % interval, where `interval`: never below 0
  double high = 0;
  bool interval = false;      // false where the weights' tail makes any interval meaningless
  double tail_index = 0;      // the fitted shape of the weights' tail; 0 where nearly all are equal
  std::uint64_t probes = 0;
  double base = 1;            // the base of the probes' chances
};

// The shape of the tail of a sample of weights, as the estimate judges it.
double TailShape(std::vector<double> weights);

// The estimate from limits.probes probes (at least 2) from from_node to to_node (node numbers as for
// PathEnumerator).
PathEstimate EstimatePaths(const Network& network, int from_node, int to_node, const EstimateLimits& limits = {});

}  // namespace korvale
