#include "tool/csv_format.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "text/blanks.h"
#include "tool/number_forms.h"

namespace korvale {
namespace {

Place LinePlace(const CsvInput& input, int line) { return Place{input.name + ": line " + std::to_string(line)}; }

bool IsLineEnd(char ch) { return ch == '\n' || ch == '\r'; }

// The separator of a text's fields, from its first line that is not blank: whichever of comma,
// semicolon and tab stands there most often outside quotes, the first of them to stand there on a
// tie, a comma when none does.
char SeparatorOf(std::string_view text) {
  constexpr char SEPARATORS[] = {',', ';', '\t'};
  std::size_t count[3] = {};
  std::size_t first[3] = {std::string_view::npos, std::string_view::npos, std::string_view::npos};
  bool quoted = false;
  bool blank = true;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char ch = text[at];
    if (ch == '"') quoted = !quoted;
    if (!quoted && IsLineEnd(ch)) {
      if (!blank) break;
      std::fill(std::begin(count), std::end(count), 0);  // a tab of a blank line separates nothing
      std::fill(std::begin(first), std::end(first), std::string_view::npos);
      continue;
    }
    if (!IsBlank(ch)) blank = false;
    for (int s = 0; s < 3; ++s)
      if (!quoted && ch == SEPARATORS[s]) {
        ++count[s];
        if (first[s] == std::string_view::npos) first[s] = at;
      }
  }
  int best = 0;
  for (int s = 1; s < 3; ++s)
    if (count[s] > count[best] || (count[s] == count[best] && first[s] < first[best])) best = s;
  return SEPARATORS[best];
}

// The records of a text one at a time (RFC 4180, with the separator of SeparatorOf): lines ended
// by CR LF, LF or CR alone, fields quoted or not, a quote in a quoted field doubled; a byte order
// mark before the first record and blank lines are passed over. Each field goes to the caller as
// it ends, so that no line, however many fields it holds, is kept whole.
class CsvRecords {
 public:
  explicit CsvRecords(const CsvInput& input) : input_(input), text_(input.text) {
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    separator_ = SeparatorOf(text_);
  }

  char separator() const { return separator_; }
  // Where the record last read starts, and how many fields it has.
  int line() const { return record_line_; }
  std::size_t fields() const { return fields_; }
  Place place() const { return LinePlace(input_, record_line_); }

  // Reads the next record that is not blank, handing take(column, field) each field; false at the
  // end of the text.
  bool Next(const std::function<void(std::size_t, std::string&&)>& take) {
    while (at_ < text_.size()) {
      record_line_ = line_;
      fields_ = 0;
      std::string first;  // held back until the record is known not to be blank
      for (;;) {
        std::string field = Field();
        if (fields_ == 0) {
          first = std::move(field);
        } else {
          if (fields_ == 1) take(0, std::move(first));
          take(fields_, std::move(field));
        }
        ++fields_;
        if (at_ < text_.size() && text_[at_] == separator_) {
          ++at_;
          continue;
        }
        EndLine();
        break;
      }
      if (fields_ > 1) return true;
      if (!Trimmed(first).empty()) {
        take(0, std::move(first));
        return true;
      }
    }
    return false;
  }

 private:
  bool AtFieldEnd() const { return at_ >= text_.size() || text_[at_] == separator_ || IsLineEnd(text_[at_]); }

  // Past a line end (CR LF, LF or CR) at at_, if there is one.
  void EndLine() {
    if (at_ >= text_.size()) return;
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  std::string Field() {
    if (at_ >= text_.size() || text_[at_] != '"') {
      const std::size_t start = at_;
      while (!AtFieldEnd()) {
        if (text_[at_] == '"') throw ImportRefusal(LinePlace(input_, line_), "a quote inside a field that is not quoted");
        ++at_;
      }
      return std::string(text_.substr(start, at_ - start));
    }
    std::string field;
    const int opened = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) throw ImportRefusal(LinePlace(input_, opened), "a quoted field does not end");
      const char ch = text_[at_];
      if (ch == '"') {
        ++at_;
        if (at_ < text_.size() && text_[at_] == '"') {
          field += '"';
          ++at_;
          continue;
        }
        break;
      }
      if (IsLineEnd(ch)) {
        const std::size_t start = at_;
        EndLine();
        field.append(text_.substr(start, at_ - start));
        continue;
      }
      field += ch;
      ++at_;
    }
    if (!AtFieldEnd()) throw ImportRefusal(LinePlace(input_, line_), "text after the closing quote of a field");
    return field;
  }

  const CsvInput& input_;
  std::string_view text_;
  char separator_ = ',';
  std::size_t at_ = 0;
  int line_ = 1;
  int record_line_ = 1;
  std::size_t fields_ = 0;
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return lower;
}

// A number as a list's fields hold one: a decimal comma too where commas do not separate fields.
bool IsNumber(std::string_view field, char separator) {
  std::string text(Trimmed(field));
  if (separator != ',')
    for (char& ch : text)
      if (ch == ',') ch = '.';
  return ParseDecimalSingle(text).has_value();
}

// A list's columns, one a role (edge lists: from, to, value; node lists: number, description).
using Columns = std::vector<std::optional<std::size_t>>;

// The names a header may give each role's column, in any case.
using RoleNames = std::vector<std::vector<std::string_view>>;

// A row of a list: the field of each role's column, where the row has one.
struct Row {
  std::vector<std::optional<std::string>> fields;
  Place place;
};

struct List {
  std::vector<Row> rows;
  std::optional<int> header_line;
  char separator = ',';
};

// Reads a list: its first record is data when it is all numbers (a blank field aside), else a
// header, whose columns columns_of_header gives each role from the first column named for it
// (nullopt for none named: the roles then stand in their order), refusing what it cannot take. A
// header that names no role's column but holds a number is refused: it may be a link as well.
// Every record holds as many fields as the first; a row past most is refused with too_many.
List ReadList(const CsvInput& input, const RoleNames& roles,
              const std::function<Columns(const Columns& named, const Place& place)>& columns_of_header,
              std::size_t most, const std::string& too_many) {
  CsvRecords records(input);
  List list;
  list.separator = records.separator();

  // The first record: named columns, whether it is all numbers, and its fields as a row.
  Columns named(roles.size());
  bool numbers = true;
  bool any_number = false;
  std::vector<std::string> first;
  const bool any = records.Next([&](std::size_t column, std::string&& field) {
    const std::string name = Lower(Trimmed(field));
    for (std::size_t r = 0; r < roles.size(); ++r)
      for (const std::string_view role_name : roles[r])
        if (!named[r] && name == role_name) named[r] = column;
    if (!Trimmed(field).empty()) {
      const bool number = IsNumber(field, list.separator);
      numbers = numbers && number;
      any_number = any_number || number;
    }
    if (column < roles.size()) first.push_back(std::move(field));
  });
  if (!any) return list;
  const int first_line = records.line();
  const std::size_t width = records.fields();
  const bool data = numbers && any_number;

  Columns columns(roles.size());
  for (std::size_t r = 0; r < roles.size(); ++r) columns[r] = r;
  const auto row_of = [&](std::vector<std::optional<std::string>>&& fields) {
    if (list.rows.size() == most) throw ImportRefusal(records.place(), too_many);
    list.rows.push_back({std::move(fields), records.place()});
  };
  if (data) {
    std::vector<std::optional<std::string>> fields(roles.size());
    for (std::size_t r = 0; r < first.size(); ++r) fields[r] = std::move(first[r]);
    row_of(std::move(fields));
  } else {
    list.header_line = first_line;
    bool names_any = false;
    for (const std::optional<std::size_t>& column : named) names_any = names_any || column.has_value();
    if (!names_any && any_number)
      throw ImportRefusal(records.place(),
                          "neither a header (it names no column) nor a row of numbers");
    columns = columns_of_header(named, records.place());
  }

  for (;;) {
    std::vector<std::optional<std::string>> fields(roles.size());
    const bool more = records.Next([&](std::size_t column, std::string&& field) {
      for (std::size_t r = 0; r < roles.size(); ++r)
        if (columns[r] == column) fields[r] = field;
    });
    if (!more) break;
    if (records.fields() != width)
      throw ImportRefusal(records.place(), std::to_string(records.fields()) + (records.fields() == 1 ? " field" : " fields") +
                                               " where line " + std::to_string(first_line) + " has " +
                                               std::to_string(width));
    row_of(std::move(fields));
  }
  return list;
}

// A field that must be there and not be empty, trimmed.
std::string IdField(const Row& row, std::size_t role, std::string_view what) {
  if (!row.fields[role]) throw ImportRefusal(row.place, "no " + std::string(what) + " field");
  const std::string_view id = Trimmed(*row.fields[role]);
  if (id.empty()) throw ImportRefusal(row.place, "an empty " + std::string(what) + " field");
  CheckNodeId(id, row.place);
  return std::string(id);
}

// A description field as a spreadsheet needs it: quoted where it holds a comma or a quote.
void PutField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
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

std::string NodeListCsv(const NetworkDocument& document) {
  std::string out = "number,description\r\n";
  for (const DocumentNode& node : document.nodes) {
    out += std::to_string(node.number) + ",";
    PutField(out, node.description);
    out += "\r\n";
  }
  return out;
}

NetworkDocument DocumentOfCsv(const CsvInput& edges, const std::optional<CsvInput>& nodes) {
  std::vector<NamedNode> named;
  if (nodes) {
    List list = ReadList(
        *nodes, {{"number", "id", "node"}, {"description", "label", "name"}},
        [](const Columns& named_columns, const Place& place) {
          if (!named_columns[0] && !named_columns[1]) return Columns{0, 1};
          if (!named_columns[0]) throw ImportRefusal(place, "the header names no number column");
          return named_columns;
        },
        NODE_LIMIT, "more than 50 nodes");
    for (Row& row : list.rows) named.push_back({IdField(row, 0, "number"), std::move(row.fields[1]), row.place});
  }

  // A link per row, to another node: at most 50 × 49.
  constexpr std::size_t MOST_LINKS = NODE_LIMIT * (NODE_LIMIT - 1);
  const List list = ReadList(
      edges, {{"from", "source"}, {"to", "target"}, {"value", "weight"}},
      [](const Columns& named_columns, const Place& place) {
        if (!named_columns[0] && !named_columns[1]) return Columns{0, 1, 2};
        if (!named_columns[0] || !named_columns[1])
          throw ImportRefusal(place, "the header names a from column and a to column, or neither");
        return named_columns;
      },
      MOST_LINKS, "more than " + std::to_string(MOST_LINKS) + " links");
  if (list.rows.empty()) {
    if (list.header_line) throw ImportRefusal(LinePlace(edges, *list.header_line), "a header and no links");
    throw ImportRefusal(Place{edges.name}, "no links");
  }

  struct Link {
    std::string from;
    std::string to;
    float value = 0;
    Place place;
  };
  std::vector<Link> links;
  std::set<std::string, std::less<>> listed;  // every id met so far
  for (const NamedNode& node : named) listed.insert(node.id);
  for (const Row& row : list.rows) {
    Link link{IdField(row, 0, "from"), IdField(row, 1, "to"), 0.0f, row.place};
    if (row.fields[2]) {
      const std::string_view text = Trimmed(*row.fields[2]);
      if (!text.empty()) link.value = LinkValueOfText(text, row.place, list.separator != ',');
    }
    for (const std::string* id : {&link.from, &link.to})
      if (listed.insert(*id).second) named.push_back({*id, std::nullopt, row.place});
    links.push_back(std::move(link));
  }

  NetworkDocument document;
  const std::map<std::string, long long, std::less<>> number_of_id = AddNamedNodes(std::move(named), document);
  for (const Link& link : links)
    document.links.push_back({number_of_id.at(link.from), number_of_id.at(link.to), link.value, std::nullopt, link.place});
  return document;
}

}  // namespace korvale
