// Steps shared by the two dialogues that store links: the interconnection process and connect nodes.
#pragma once

#include "commands/program.h"

namespace korvale {

// The TO node's description: shown when node t is in use; otherwise t is put into use (status
// END_MARK) and its description is asked for and stored. t is a node number, 1 to NODE_LIMIT.
void DescribeTargetNode(Program& program, float typed_target, int t);

// The value of the link f to t: asked, filtered, stored in ValueTable[f][t] at once and confirmed;
// asked again until the user confirms it. The typed numbers are what the prompts show.
void EnterLinkValue(Program& program, float typed_from, int f, float typed_target, int t);

}  // namespace korvale
