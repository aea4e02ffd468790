// The JSON form of a network.
//
//   {
//     "version": 1,
//     "nodes": [
//       {"number": 1, "description": "Light sensor - left eye", "status": "linked"}, ...
//     ],
//     "links": [
//       {"from": 1, "to": 5, "value": 0.8, "slot": 1}, ...
//     ],
//     "kept": {
//       "descriptions": [{"number": 13, "description": ""}, ...],
//       "statuses": [{"number": 7, "status": 5}, ...],
//       "targets": [{"from": 4, "slot": 2, "to": 9}, ...],
//       "values": [{"from": 4, "to": 9, "value": 0.5}, ...]
//     }
//   }
//
// The writer puts one node or link a line, nodes in number order and links by node and slot, values
// in the shortest form that reads back as the same single, and "kept" only when there is something
// to keep (see NetworkDocument). The reader takes any JSON of that shape: "version" (1 when given),
// "links", "kept" and each of its lists may be left out, and so may a node's "description" (empty)
// and "status", a link's "value" (0) and "slot"; other members are passed over.
//
// It takes networkx node-link data as well, told by a "directed" member and no "version":
//
//   {"directed": true, "multigraph": false, "graph": {},
//    "nodes": [{"id": "a", "name": "Eye"}, {"id": "b"}],
//    "links": [{"source": "a", "target": "b", "weight": 0.5}]}
//
// "directed" must be true; the links may be "edges" instead; an id is a string or a whole number,
// and the nodes are numbered by their ids by the rule of AddNamedNodes. A node's description is its
// "description", else "name", else "label"; a link's value its "value", else "weight" (0 without).
// Any other JSON is refused, naming both forms.
//
// A member that is read, given twice in one object, is refused; so is a list longer than any
// network's (a 51st node). The text is parsed as a stream that keeps only what is read, so no input
// takes much more memory than itself, however deep or wide.
#pragma once

#include <string>
#include <string_view>

#include "tool/network_document.h"

namespace korvale {

std::string NetworkJson(const NetworkDocument& document);

// Throws ImportRefusal naming a JSON pointer, or the line and column of malformed JSON.
NetworkDocument DocumentOfJson(std::string_view text);

// The kept cells alone as one line of JSON, and back: GraphML carries them so. Places of faults
// inside it are «where: /targets/3».
std::string KeptJson(const KeptCells& kept);
KeptCells KeptOfJson(std::string_view text, const std::string& where);

}  // namespace korvale
