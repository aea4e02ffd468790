// The network as a Graphviz digraph (DOT), to be drawn with dot: written only, never read back.
//
// The nodes in use in number order, each labelled «n: description», then every node's targets in
// slot order, each link labelled with its value. Links in force are solid; the kept targets of a
// node with status END_MARK (shut down) or 0 are dashed. A node with status 0 has a dotted outline
// and "(no links)" under its description. A target that is no node in use (a shut-down node keeps
// its target when that node is deleted) is drawn as a plain «n (not in use)». The graph names its
// layout engine, so that `dot -Tsvg` finishes for a dense network too.
#pragma once

#include <string>

#include "network/network.h"

namespace korvale {

std::string NetworkDot(const Network& network);

}  // namespace korvale
