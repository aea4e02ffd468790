// The GraphML form of a network: a directed graph whose nodes are the nodes in use, with the data
// "number" (int), "description" and "status" (strings), and whose edges are the links, with "value"
// (double) and "slot" (int). The kept cells of the document (see NetworkDocument), when there are
// any, ride along as one graph datum "kept" holding their JSON. Node ids are the node numbers.
//
// The reader takes GraphML from other tools as well:
// - a node's number is its id when every node id is a node number from 1 to 50 («7»); otherwise
//   the nodes are numbered 1, 2, … in the order they stand in the file, and a node without a
//   description of its own is described by its id (when the id can be a description);
// - the description is the datum named "description", else "label"; the value is "value", else
//   "weight"; "status", "slot" and "kept" may be left out; other data, and the "number" datum, are
//   passed over; a key's <default> holds for elements without the datum;
// - the graph must be directed (edgedefault="directed", or edges marked directed="true"), and be
//   one, without nested graphs or hyperedges.
// Faults are refused naming the line and the element («line 12, <edge source="1" target="1">»).
#pragma once

#include <string>
#include <string_view>

#include "tool/network_document.h"

namespace korvale {

std::string NetworkGraphml(const NetworkDocument& document);

// Throws ImportRefusal.
NetworkDocument DocumentOfGraphml(std::string_view text);

}  // namespace korvale
