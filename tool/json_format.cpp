#include "tool/json_format.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "tool/number_forms.h"

namespace korvale {
namespace {

// Numbers with a fraction are read straight into singles, so that a value reads back as the single
// it was written from, never through a double's rounding first.
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr int VERSION = 1;

// ---- Writing

void PutString(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The members of one object, «"a": 1, "b": 2» (compact: «"a":1,"b":2»).
class Members {
 public:
  Members(std::string& out, bool compact) : out_(out), compact_(compact) {}

  void Whole(std::string_view name, long long value) {
    Name(name);
    out_ += std::to_string(value);
  }
  void Text(std::string_view name, std::string_view value) {
    Name(name);
    PutString(out_, value);
  }
  void Single(std::string_view name, float value) {
    Name(name);
    char digits[NUMBER_ROOM];
    out_.append(digits, WriteShortestSingle(digits, value));
  }

 private:
  void Name(std::string_view name) {
    if (!first_) out_ += compact_ ? "," : ", ";
    first_ = false;
    PutString(out_, name);
    out_ += compact_ ? ":" : ": ";
  }

  std::string& out_;
  bool compact_;
  bool first_ = true;
};

// A list of objects, one a line under indent (compact: all on one line).
template <typename Item, typename PutMembers>
void PutObjects(std::string& out, const std::vector<Item>& items, bool compact, const std::string& indent,
                PutMembers put_members) {
  if (items.empty()) {
    out += "[]";
    return;
  }
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!compact) out += "\n" + indent + "  ";
    out += '{';
    Members members(out, compact);
    put_members(members, items[i]);
    out += '}';
    if (i + 1 < items.size()) out += ',';
  }
  if (!compact) out += "\n" + indent;
  out += ']';
}

void PutKept(std::string& out, const KeptCells& kept, bool compact, const std::string& indent) {
  const std::string inner = indent + "  ";
  bool first = true;
  const auto list = [&](std::string_view name, const auto& items, auto put_members) {
    if (items.empty()) return;
    if (!first) out += ',';
    first = false;
    if (!compact) out += "\n" + inner;
    PutString(out, name);
    out += compact ? ":" : ": ";
    PutObjects(out, items, compact, inner, put_members);
  };
  out += '{';
  if (!kept.blank.empty()) {
    first = false;
    if (!compact) out += "\n" + inner;
    out += compact ? "\"blank\":[" : "\"blank\": [";
    for (std::size_t i = 0; i < kept.blank.size(); ++i) {
      if (i > 0) out += compact ? "," : ", ";
      out += std::to_string(kept.blank[i].number);
    }
    out += ']';
  }
  list("descriptions", kept.descriptions, [](Members& m, const KeptDescription& entry) {
    m.Whole("number", entry.number);
    m.Text("description", entry.description);
  });
  list("statuses", kept.statuses, [](Members& m, const KeptStatus& entry) {
    m.Whole("number", entry.number);
    m.Whole("status", entry.status);
  });
  list("targets", kept.targets, [](Members& m, const KeptTarget& entry) {
    m.Whole("from", entry.from);
    m.Whole("slot", entry.slot);
    m.Whole("to", entry.to);
  });
  list("values", kept.values, [](Members& m, const KeptValue& entry) {
    m.Whole("from", entry.from);
    m.Whole("to", entry.to);
    m.Single("value", entry.value);
  });
  if (!compact) out += "\n" + indent;
  out += '}';
}

// ---- Reading

Place PointerPlace(const std::string& where) { return Place{where, true}; }

const Json* MemberOf(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

const Json& ObjectAt(const Json& value, const Place& place) {
  if (!value.is_object()) throw ImportRefusal(place, "not a JSON object");
  return value;
}

// The list of a member, or an empty one when the member is absent.
const Json::array_t& ListOf(const Json& object, const char* name, const Place& place, bool required) {
  static const Json::array_t none;
  const Json* member = MemberOf(object, name);
  if (member == nullptr) {
    if (required) throw ImportRefusal(place, std::string("no \"") + name + "\" list");
    return none;
  }
  if (!member->is_array()) throw ImportRefusal(place.Member(name), "not a JSON list");
  return member->get_ref<const Json::array_t&>();
}

long long WholeOf(const Json& value, const Place& place) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ? std::numeric_limits<long long>::max()
                                                                               : static_cast<long long>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  throw ImportRefusal(place, "not a whole number");
}

std::optional<long long> OptionalWhole(const Json& object, const char* name, const Place& place) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr) return std::nullopt;
  return WholeOf(*member, place.Member(name));
}

long long RequiredWhole(const Json& object, const char* name, const Place& place) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr) throw ImportRefusal(place, std::string("no \"") + name + "\"");
  return WholeOf(*member, place.Member(name));
}

float SingleOf(const Json& object, const char* name, const Place& place) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr) return 0.0f;
  float value = 0.0f;
  if (member->is_number_float()) {
    value = member->get<float>();
  } else if (member->is_number_unsigned()) {
    value = static_cast<float>(member->get<std::uint64_t>());
  } else if (member->is_number_integer()) {
    value = static_cast<float>(member->get<std::int64_t>());
  } else {
    throw ImportRefusal(place.Member(name), "not a number");
  }
  if (!std::isfinite(value)) throw ImportRefusal(place.Member(name), "the value is not a finite single");
  return value + 0.0f;
}

std::string TextOf(const Json& object, const char* name, const Place& place) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr) return {};
  if (!member->is_string()) throw ImportRefusal(place.Member(name), "not a JSON string");
  return member->get<std::string>();
}

// The kept cells; the places of their lists start with prefix.
KeptCells ReadKept(const Json& kept, const Place& place, const std::string& prefix) {
  ObjectAt(kept, place);
  KeptCells cells;
  const Json::array_t& blank = ListOf(kept, "blank", place, false);
  for (std::size_t i = 0; i < blank.size(); ++i) {
    const Place item = PointerPlace(prefix + "/blank/" + std::to_string(i));
    cells.blank.push_back({WholeOf(blank[i], item), item});
  }
  const auto each = [&](const char* name, auto read) {
    const Json::array_t& list = ListOf(kept, name, place, false);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Place item = PointerPlace(prefix + "/" + name + "/" + std::to_string(i));
      read(ObjectAt(list[i], item), item);
    }
  };
  each("descriptions", [&](const Json& entry, const Place& item) {
    cells.descriptions.push_back({RequiredWhole(entry, "number", item), TextOf(entry, "description", item), item});
  });
  each("statuses", [&](const Json& entry, const Place& item) {
    cells.statuses.push_back({RequiredWhole(entry, "number", item), RequiredWhole(entry, "status", item), item});
  });
  each("targets", [&](const Json& entry, const Place& item) {
    cells.targets.push_back({RequiredWhole(entry, "from", item), RequiredWhole(entry, "slot", item),
                             RequiredWhole(entry, "to", item), item});
  });
  each("values", [&](const Json& entry, const Place& item) {
    cells.values.push_back({RequiredWhole(entry, "from", item), RequiredWhole(entry, "to", item),
                            SingleOf(entry, "value", item), item});
  });
  return cells;
}

// Builds the document of a JSON text, and keeps where the text stops being JSON: a syntax error,
// or a number beyond single precision, which the parser reports the same way.
class DocumentBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Put(Json()); }
  bool boolean(bool value) override { return Put(Json(value)); }
  bool number_integer(number_integer_t value) override { return Put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(Json(value)); }
  bool string(string_t& value) override { return Put(Json(std::move(value))); }
  bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception& error) override {
    error_position_ = position;
    error_ = error.what();
    overflow_ = error.id == 406 ? token : "";
    return false;
  }

  Json& root() { return root_; }
  const std::optional<std::size_t>& error_position() const { return error_position_; }
  const std::string& error() const { return error_; }
  const std::string& overflow() const { return overflow_; }  // the number, when one was too large

 private:
  // The new value's place: the root, the end of the open list, or the open object's last key.
  Json* Put(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    Json& member = container[key_];
    member = std::move(value);
    return &member;
  }
  bool Open(Json container) {
    open_.push_back(Put(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;  // a container's place stays put while its elements are added
  std::string key_;
  std::optional<std::size_t> error_position_;
  std::string error_;
  std::string overflow_;
};

// The whole text as JSON; malformed JSON is refused with its line and column.
Json Parsed(std::string_view text, const std::string& where) {
  DocumentBuilder builder;
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.root());
  // The position of the last byte read: the offending one, or the last of a number too large.
  std::size_t at = std::min<std::size_t>(builder.error_position().value_or(0), text.size());
  if (at > builder.overflow().size()) at -= builder.overflow().size() - (builder.overflow().empty() ? 0 : 1);
  int line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i + 1 < at; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  // The library's reason, after its own «[json.exception...] parse error at line L, column C: ».
  std::string reason = builder.error();
  const std::size_t column_word = reason.find("column ");
  const std::size_t colon = column_word == std::string::npos ? std::string::npos : reason.find(": ", column_word);
  if (colon != std::string::npos) reason.erase(0, colon + 2);
  reason = builder.overflow().empty() ? "malformed JSON: " + reason
                                      : "the number " + builder.overflow() + " is beyond single precision";
  const std::size_t column = at > line_start ? at - line_start : 1;
  const std::string place = "line " + std::to_string(line) + ", column " + std::to_string(column);
  throw ImportRefusal(Place{where.empty() ? place : where + ": " + place}, reason);
}

}  // namespace

std::string NetworkJson(const NetworkDocument& document) {
  const std::string indent = "  ";
  std::string out = "{\n  \"version\": " + std::to_string(VERSION) + ",\n  \"nodes\": ";
  PutObjects(out, document.nodes, false, indent, [](Members& m, const DocumentNode& node) {
    m.Whole("number", node.number);
    m.Text("description", node.description);
    if (node.state) m.Text("status", LinkStateName(*node.state));
  });
  out += ",\n  \"links\": ";
  PutObjects(out, document.links, false, indent, [](Members& m, const DocumentLink& link) {
    m.Whole("from", link.from);
    m.Whole("to", link.to);
    m.Single("value", link.value);
    if (link.slot) m.Whole("slot", *link.slot);
  });
  if (!document.kept.empty()) {
    out += ",\n  \"kept\": ";
    PutKept(out, document.kept, false, indent);
  }
  out += "\n}\n";
  return out;
}

NetworkDocument DocumentOfJson(std::string_view text) {
  const Json root = Parsed(text, "");
  const Place top = PointerPlace("");
  if (!root.is_object()) throw ImportRefusal(top, "the JSON is no object with \"nodes\" and \"links\"");
  if (const Json* version = MemberOf(root, "version")) {
    if (WholeOf(*version, PointerPlace("/version")) != VERSION)
      throw ImportRefusal(PointerPlace("/version"), "only version 1 is known");
  }
  NetworkDocument document;
  const Json::array_t& nodes = ListOf(root, "nodes", top, true);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Place place = PointerPlace("/nodes/" + std::to_string(i));
    const Json& node = ObjectAt(nodes[i], place);
    DocumentNode entry{RequiredWhole(node, "number", place), TextOf(node, "description", place), std::nullopt, place};
    if (const Json* status = MemberOf(node, "status")) {
      if (!status->is_string() || !LinkStateNamed(status->get_ref<const std::string&>()))
        throw ImportRefusal(place.Member("status"), "the status is none of \"linked\", \"shut down\", \"without links\", \"emptied\"");
      entry.state = LinkStateNamed(status->get_ref<const std::string&>());
    }
    document.nodes.push_back(std::move(entry));
  }
  const Json::array_t& links = ListOf(root, "links", top, false);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const Place place = PointerPlace("/links/" + std::to_string(i));
    const Json& link = ObjectAt(links[i], place);
    document.links.push_back({RequiredWhole(link, "from", place), RequiredWhole(link, "to", place),
                              SingleOf(link, "value", place), OptionalWhole(link, "slot", place), place});
  }
  if (const Json* kept = MemberOf(root, "kept")) document.kept = ReadKept(*kept, PointerPlace("/kept"), "/kept");
  return document;
}

std::string KeptJson(const KeptCells& kept) {
  std::string out;
  PutKept(out, kept, true, "");
  return out;
}

KeptCells KeptOfJson(std::string_view text, const std::string& where) {
  return ReadKept(Parsed(text, where), Place{where}, where.empty() ? "" : where + ": ");
}

}  // namespace korvale
