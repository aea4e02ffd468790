// The GraphML form of a network: a directed graph whose nodes are the nodes in use, with the data
// "number" (int), "description" and "status" (strings), and whose edges are the links, with "value"
// (double) and "slot" (int). The kept cells of the document (see NetworkDocument), when there are
// any, ride along as one graph datum "kept" holding their JSON. Node ids are the node numbers.
//
// The reader takes GraphML from other tools as well:
// - a node's number follows the node ids by the rule of AddNamedNodes, the nodes in the order they
//   stand in the file;
// - each property is read from the datum of the first of its names that the element has a datum
//   for (or a key of its kind a <default>): the description from "description", else "name", else
//   "label"; the value from "value", else "weight"; "status", "slot" and "kept". Every key of that
//   name is read, whatever its type (networkx declares one "weight" key of type long and another of
//   type double); two data of one name on one element, or without one two keys' defaults, are
//   refused rather than chosen between. Other data, and the "number" datum, are passed over;
// - the graph must be directed (edgedefault="directed", or edges marked directed="true"), and be
//   one, without nested graphs or hyperedges;
// - a DOCTYPE that declares entities, and a reference to an entity other than XML's own five, are
//   refused; so is a text of more elements or attributes than any network's GraphML holds, before
//   it is parsed.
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
