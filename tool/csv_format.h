// Edge lists and node lists as spreadsheets write them (RFC 4180): a header line, then one link
// (or node) a line.
//
//   from,to,value          number,description
//   1,5,0.8                1,Light sensor - left eye
//
// The writers list every link of the network in the order of the JSON form, values in the shortest
// form that reads back as the same single, and every node in use with its description, quoted
// where it holds a comma or a quote; lines ended by CR LF. Statuses, slots and kept cells are in
// neither list.
//
// The reader takes lines ended by CR LF, LF or CR alone, fields quoted or not (a quote in a quoted
// field doubled), a byte order mark first, and blank lines, which it passes over. The fields are
// separated by whichever of comma, semicolon and tab stands most often outside quotes on the first
// line (the first of them to stand there on a tie); with a semicolon or a tab, a decimal comma in a
// value («0,5») is a decimal point. Every line holds as many fields as the first.
//
// A first line that is all numbers (blank fields aside) is a link (or a node), and the columns are
// from, to and value (number and description) in that order. Otherwise it is a header that names
// the columns: "from" or "source", "to" or "target", "value" or "weight", in any order and case,
// other columns passed over; a header that names neither a from nor a to column stands for from,
// to and value in that order; one that names no column but holds a number is refused, since it may
// be a link as well. A missing or empty value is 0; an edge list without links is refused. A node
// list (--nodes) has the columns "number" (or "id" or "node") and "description" (or "label" or
// "name"), or the first two. Its nodes are in use even without a link; a node of the edge list
// missing from it has an empty description.
//
// Node numbers follow the ids by the rule of AddNamedNodes, the nodes in the order of their first
// appearance: the node list first, then each line's from and to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/network_document.h"

namespace korvale {

std::string EdgeListCsv(const NetworkDocument& document);
std::string NodeListCsv(const NetworkDocument& document);

struct CsvInput {
  std::string_view text;
  std::string name;  // for the places of refusals: «edges.csv: line 5»
};

// Throws ImportRefusal naming the file and the line.
NetworkDocument DocumentOfCsv(const CsvInput& edges, const std::optional<CsvInput>& nodes);

}  // namespace korvale
