#include "tool/csv_format.h"

#include <cmath>
#include <map>
#include <vector>

#include "tool/number_forms.h"

namespace korvale {
namespace {

struct Record {
  int line = 0;  // where the record starts, 1-based
  std::vector<std::string> fields;
};

Place LinePlace(const CsvInput& input, int line) { return Place{input.name + ": line " + std::to_string(line)}; }

// The records of a whole text; blank lines are left out. A record past the first `most` is
// refused with `too_many`: no network holds that many rows, and an endless list is not kept.
std::vector<Record> RecordsOf(const CsvInput& input, std::size_t most, const std::string& too_many) {
  std::string_view text = input.text;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Record> records;
  std::size_t at = 0;
  int line = 1;
  while (at < text.size()) {
    Record record{line, {}};
    for (;;) {  // one field, then what ends it
      std::string field;
      if (at < text.size() && text[at] == '"') {
        const int opened = line;
        ++at;
        for (;;) {
          if (at >= text.size()) throw ImportRefusal(LinePlace(input, opened), "a quoted field does not end");
          const char ch = text[at++];
          if (ch == '"') {
            if (at < text.size() && text[at] == '"') {
              field += '"';
              ++at;
              continue;
            }
            break;
          }
          if (ch == '\n') ++line;
          field += ch;
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\n' && text.substr(at, 2) != "\r\n")
          throw ImportRefusal(LinePlace(input, line), "text after the closing quote of a field");
      } else {
        while (at < text.size() && text[at] != ',' && text[at] != '\n' && text.substr(at, 2) != "\r\n") {
          if (text[at] == '"') throw ImportRefusal(LinePlace(input, line), "a quote inside a field that is not quoted");
          field += text[at++];
        }
      }
      record.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      if (text.substr(at, 2) == "\r\n") ++at;
      if (at < text.size()) ++at;  // the line feed
      ++line;
      break;
    }
    const bool blank = record.fields.size() == 1 && record.fields[0].find_first_not_of(" \t") == std::string::npos;
    if (blank) continue;
    if (records.size() == most) throw ImportRefusal(LinePlace(input, record.line), too_many);
    records.push_back(std::move(record));
  }
  return records;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string Lower(std::string text) {
  for (char& ch : text)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

// The index of the first header field among names, if any.
std::optional<std::size_t> ColumnNamed(const Record& header, std::initializer_list<std::string_view> names) {
  for (std::size_t i = 0; i < header.fields.size(); ++i)
    for (const std::string_view name : names)
      if (Lower(Trimmed(header.fields[i])) == name) return i;
  return std::nullopt;
}

// The node number an id stands for when it is one («7»).
std::optional<long long> NumberId(const std::string& id) {
  const std::optional<long long> n = ParseWholeNumber(id);
  if (!n || *n < 1 || *n > NODE_LIMIT || std::to_string(*n) != id) return std::nullopt;
  return n;
}

struct NodeRow {
  std::string id;
  std::optional<std::string> description;  // absent without a description column or field
  Place place;
};

struct EdgeRow {
  std::string from;
  std::string to;
  float value = 0;
  Place place;
};

// A field that must be there and not be empty, trimmed.
std::string IdField(const Record& record, std::size_t column, std::string_view what, const Place& place) {
  if (column >= record.fields.size()) throw ImportRefusal(place, "no " + std::string(what) + " field");
  std::string id = Trimmed(record.fields[column]);
  if (id.empty()) throw ImportRefusal(place, "an empty " + std::string(what) + " field");
  return id;
}

}  // namespace

std::string EdgeListCsv(const NetworkDocument& document) {
  std::string out = "from,to,value\r\n";
  for (const DocumentLink& link : document.links) {
    char digits[NUMBER_ROOM];
    out += std::to_string(link.from) + "," + std::to_string(link.to) + ",";
    out.append(digits, WriteShortestSingle(digits, link.value));
    out += "\r\n";
  }
  return out;
}

NetworkDocument DocumentOfCsv(const CsvInput& edges, const std::optional<CsvInput>& nodes) {
  std::vector<NodeRow> node_rows;
  if (nodes) {
    const std::vector<Record> records = RecordsOf(*nodes, 1 + NODE_LIMIT, "more than 50 nodes");
    if (!records.empty()) {
      const Record& header = records.front();
      std::optional<std::size_t> id_column = ColumnNamed(header, {"number", "id", "node"});
      std::optional<std::size_t> description_column = ColumnNamed(header, {"description", "label", "name"});
      if (!id_column && !description_column) {
        id_column = 0;
        description_column = 1;
      }
      if (!id_column) throw ImportRefusal(LinePlace(*nodes, header.line), "the header names no number column");
      for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& record = records[r];
        const Place place = LinePlace(*nodes, record.line);
        NodeRow row{IdField(record, *id_column, "number", place), std::nullopt, place};
        if (description_column && *description_column < record.fields.size())
          row.description = record.fields[*description_column];
        node_rows.push_back(std::move(row));
      }
    }
  }

  std::vector<EdgeRow> edge_rows;
  // A link per row, to another node: at most 50 × 49.
  constexpr std::size_t MOST_LINKS = NODE_LIMIT * (NODE_LIMIT - 1);
  const std::vector<Record> records =
      RecordsOf(edges, 1 + MOST_LINKS, "more than " + std::to_string(MOST_LINKS) + " links");
  if (records.empty()) throw ImportRefusal(Place{edges.name}, "no header line");
  const Record& header = records.front();
  std::optional<std::size_t> from_column = ColumnNamed(header, {"from", "source"});
  std::optional<std::size_t> to_column = ColumnNamed(header, {"to", "target"});
  std::optional<std::size_t> value_column = ColumnNamed(header, {"value", "weight"});
  if (!from_column && !to_column) {
    from_column = 0;
    to_column = 1;
    value_column = 2;
  }
  if (!from_column || !to_column)
    throw ImportRefusal(LinePlace(edges, header.line), "the header names a from column and a to column, or neither");
  for (std::size_t r = 1; r < records.size(); ++r) {
    const Record& record = records[r];
    const Place place = LinePlace(edges, record.line);
    EdgeRow row{IdField(record, *from_column, "from", place), IdField(record, *to_column, "to", place), 0.0f, place};
    if (value_column && *value_column < record.fields.size()) {
      const std::string text = Trimmed(record.fields[*value_column]);
      if (!text.empty()) {
        const std::optional<float> value = ParseDecimalSingle(text);
        if (!value) throw ImportRefusal(place, "value '" + text + "' is not a number");
        if (!std::isfinite(*value)) throw ImportRefusal(place, "value " + text + " is not a finite single");
        row.value = *value;
      }
    }
    edge_rows.push_back(std::move(row));
  }

  // Node numbers: the ids themselves, or 1, 2, … in the order of first appearance.
  bool ids_are_numbers = true;
  for (const NodeRow& row : node_rows) ids_are_numbers = ids_are_numbers && NumberId(row.id);
  for (const EdgeRow& row : edge_rows) ids_are_numbers = ids_are_numbers && NumberId(row.from) && NumberId(row.to);

  NetworkDocument document;
  std::map<std::string, std::size_t, std::less<>> node_of_id;  // index in document.nodes
  const auto node_for = [&](const std::string& id, const Place& place) -> DocumentNode& {
    const auto found = node_of_id.find(id);
    if (found != node_of_id.end()) return document.nodes[found->second];
    if (document.nodes.size() == NODE_LIMIT) throw ImportRefusal(place, "more than 50 nodes");
    DocumentNode node;
    node.place = place;
    node.number = ids_are_numbers ? *NumberId(id) : static_cast<long long>(document.nodes.size() + 1);
    if (!ids_are_numbers) {
      document.ids[static_cast<std::size_t>(node.number)] = id;
      if (DescriptionOfText(id).fault.empty()) node.description = id;
    }
    node_of_id.emplace(id, document.nodes.size());
    document.nodes.push_back(std::move(node));
    return document.nodes.back();
  };
  for (const NodeRow& row : node_rows) {
    if (node_of_id.find(row.id) != node_of_id.end()) throw ImportRefusal(row.place, "node '" + row.id + "' is listed twice");
    DocumentNode& node = node_for(row.id, row.place);
    if (row.description) node.description = *row.description;
  }
  for (const EdgeRow& row : edge_rows) {
    const long long from = node_for(row.from, row.place).number;
    const long long to = node_for(row.to, row.place).number;
    document.links.push_back({from, to, row.value, std::nullopt, row.place});
  }
  return document;
}

}  // namespace korvale
