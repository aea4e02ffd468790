// The forms a network is written in for other tools, and read back from: one row a form. A new
// form is its own files (a writer from the network, a reader to a NetworkDocument) and a row here.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "network/network.h"
#include "tool/csv_format.h"

namespace korvale {

// What a reader reads: the input's text, the name refusals give it, and an edge list's node list.
struct ExchangeInput {
  std::string_view text;
  std::string name;
  std::optional<CsvInput> nodes;
};

struct ExchangeFormat {
  std::string_view name;                        // as --format takes it
  std::span<const std::string_view> endings;    // file name endings that say this form, lower case
  std::string (*write)(const Network& network);
  // The network of an input, checked as the commands would have built it; throws ImportRefusal
  // naming the input and the place. nullptr for a form that is written only.
  Network (*read)(const ExchangeInput& input);
  bool takes_node_list;                         // an edge list's --nodes
};

// json, graphml, csv, dot.
std::span<const ExchangeFormat> ExchangeFormats();

const ExchangeFormat* ExchangeFormatNamed(std::string_view name);

// The form a file name's ending says («net.GraphML»), or nullptr.
const ExchangeFormat* ExchangeFormatOfFile(std::string_view path);

// The names of the forms that are written (or read), as a message lists them: «json, graphml or
// csv».
std::string ExchangeFormatNames(bool readable_only);

}  // namespace korvale
