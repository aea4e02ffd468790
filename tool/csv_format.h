// Edge lists as spreadsheets write them (RFC 4180): a header line, then one link a line.
//
//   from,to,value
//   1,5,0.8
//
// The writer lists every link of the network in the order of the JSON form, values in the shortest
// form that reads back as the same single, lines ended by CR LF. Descriptions, statuses, slots and
// kept cells are not in an edge list.
//
// The reader takes lines ended by CR LF or LF, fields quoted or not (a quote in a quoted field
// doubled), a byte order mark before the header, and blank lines, which it passes over. The header
// names the columns: "from" or "source", "to" or "target", "value" or "weight", in any order and
// case, other columns passed over; a header that names neither a from nor a to column stands for
// from, to and value in that order. A missing or empty value is 0. A node list (--nodes) has the
// columns "number" (or "id" or "node") and "description" (or "label" or "name"), or the first two.
// Its nodes are in use even without a link; a node of the edge list missing from it has an empty
// description.
//
// A node's number is its id when every id of both lists is a node number from 1 to 50 («7»);
// otherwise the nodes are numbered 1, 2, … in the order of their first appearance (the node list
// first, then each line's from and to), and a node without a description is described by its id
// (when the id can be a description).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/network_document.h"

namespace korvale {

std::string EdgeListCsv(const NetworkDocument& document);

struct CsvInput {
  std::string_view text;
  std::string name;  // for the places of refusals: «edges.csv: line 5»
};

// Throws ImportRefusal naming the file and the line.
NetworkDocument DocumentOfCsv(const CsvInput& edges, const std::optional<CsvInput>& nodes);

}  // namespace korvale
