// Steps shared by the two dialogues that store links: the interconnection process and connect nodes.
#pragma once

#include <string_view>

#include "commands/program.h"

namespace korvale {

enum class TargetCheck { OriginalNode, OutOfRange, AlreadyConnected, Accepted };

// The checks on a typed TO node of the FROM node from (typed as typed_from), in their order: the
// number as typed equal to the FROM node's, then outside 1 to the top node; then the node it rounds
// to equal to the FROM node, or already named in the FROM node's row while its links are in force.
// A refusal is shown: "You entered the original node..." and "It is already connected." with a
// pause, out_of_range (the dialogue's own text) with a pause.
TargetCheck CheckTarget(Program& program, float typed_from, int from, float typed_to,
                        std::string_view out_of_range);

// «Node n has used its limit of 50 links to it.» with a pause, n as typed.
void ShowSlotLimit(Console& console, float typed_from);

// The TO node's description: shown when node t is in use; otherwise t is put into use (status
// END_MARK) and its description is asked for and stored. t is a node number, 1 to NODE_LIMIT.
void DescribeTargetNode(Program& program, float typed_target, int t);

// The value of the link f to t: asked, filtered, stored as the link's value at once and confirmed;
// asked again until the user confirms it. The typed numbers are what the prompts show.
void EnterLinkValue(Program& program, float typed_from, int f, float typed_target, int t);

}  // namespace korvale
