#include "tool/json_format.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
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

// What of a JSON value the reader keeps: a value whole (a scalar), the members named of an object,
// at most `most` items of a list. Everything else is passed over as it is parsed and never kept,
// so no input, however large or deep, takes more room than the network it describes. A value of
// another kind than its shape (an object for a list) is kept empty, for the reader to refuse.
struct Shape;
struct Member {
  std::string_view name;
  const Shape* shape;
};
struct Shape {
  enum class Kind { Scalar, Object, List } kind;
  std::span<const Member> members = {};  // of an object
  const Shape* items = nullptr;          // of a list
  std::size_t most = 0;                  // of a list: one item more is refused with too_many
  std::string_view too_many = {};
};

constexpr Shape SCALAR{Shape::Kind::Scalar};
constexpr Member NODE_MEMBERS[] = {{"number", &SCALAR}, {"description", &SCALAR}, {"status", &SCALAR},
                                   {"id", &SCALAR},     {"name", &SCALAR},        {"label", &SCALAR}};
constexpr Shape NODE{Shape::Kind::Object, NODE_MEMBERS};
constexpr Member LINK_MEMBERS[] = {{"from", &SCALAR},   {"to", &SCALAR},     {"value", &SCALAR}, {"slot", &SCALAR},
                                   {"source", &SCALAR}, {"target", &SCALAR}, {"weight", &SCALAR}};
constexpr Shape LINK{Shape::Kind::Object, LINK_MEMBERS};
// A link per pair of nodes in use at most, and a kept cell per cell of the file.
constexpr Shape NODES{Shape::Kind::List, {}, &NODE, NODE_LIMIT, "more than 50 nodes"};
constexpr Shape LINKS{Shape::Kind::List, {}, &LINK, NODE_LIMIT * (NODE_LIMIT - 1), "more than 2450 links"};
constexpr Member KEPT_ENTRY_MEMBERS[] = {{"number", &SCALAR}, {"description", &SCALAR}, {"status", &SCALAR},
                                         {"from", &SCALAR},   {"slot", &SCALAR},        {"to", &SCALAR},
                                         {"value", &SCALAR}};
constexpr Shape KEPT_ENTRY{Shape::Kind::Object, KEPT_ENTRY_MEMBERS};
constexpr Shape KEPT_BLANK{Shape::Kind::List, {}, &SCALAR, NODE_LIMIT, "more than 50 blank descriptions"};
constexpr Shape KEPT_DESCRIPTIONS{Shape::Kind::List, {}, &KEPT_ENTRY, NODE_LIMIT, "more than 50 kept descriptions"};
constexpr Shape KEPT_STATUSES{Shape::Kind::List, {}, &KEPT_ENTRY, NODE_LIMIT, "more than 50 kept statuses"};
constexpr Shape KEPT_TARGETS{Shape::Kind::List, {}, &KEPT_ENTRY, NODE_LIMIT * NODE_LIMIT, "more than 2500 kept targets"};
constexpr Shape KEPT_VALUES{Shape::Kind::List, {}, &KEPT_ENTRY, NODE_LIMIT * (NODE_LIMIT + 1), "more than 2550 kept values"};
constexpr Member KEPT_MEMBERS[] = {{"blank", &KEPT_BLANK},
                                   {"descriptions", &KEPT_DESCRIPTIONS},
                                   {"statuses", &KEPT_STATUSES},
                                   {"targets", &KEPT_TARGETS},
                                   {"values", &KEPT_VALUES}};
constexpr Shape KEPT{Shape::Kind::Object, KEPT_MEMBERS};
// Both forms: KORVALE's own and networkx node-link data.
constexpr Member ROOT_MEMBERS[] = {{"version", &SCALAR}, {"directed", &SCALAR}, {"nodes", &NODES},
                                   {"links", &LINKS},     {"edges", &LINKS},    {"kept", &KEPT}};
constexpr Shape ROOT{Shape::Kind::Object, ROOT_MEMBERS};

constexpr std::string_view NEITHER_FORM =
    "the JSON is neither a KORVALE network (\"nodes\" with \"number\") nor networkx node-link data "
    "(\"directed\", \"nodes\" with \"id\", \"links\")";

// Builds the part of a JSON text that its shape keeps, and keeps where the text stops being JSON:
// a syntax error, or a number beyond single precision, which the parser reports the same way. A
// kept member given twice in one object, a list longer than its shape allows, and (for the whole
// document) a text that is no JSON object end the parse at once, refused with their place.
class DocumentBuilder : public nlohmann::json_sax<Json> {
 public:
  DocumentBuilder(const Shape& root, const std::string& prefix, bool object_only)
      : root_shape_(root), prefix_(prefix), object_only_(object_only) {}

  bool null() override { return Put(Json()); }
  bool boolean(bool value) override { return Put(Json(value)); }
  bool number_integer(number_integer_t value) override { return Put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(Json(value)); }
  bool string(string_t& value) override { return Put(Json(std::move(value))); }
  bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(Shape::Kind::Object); }
  bool key(string_t& name) override {
    if (passing_ > 0) return true;
    const Frame& frame = open_.back();
    next_ = Next{};
    for (const Member& member : frame.shape->members) {
      if (member.name != name) continue;
      const std::string pointer = frame.pointer + "/" + name;
      if (frame.container->contains(name)) return Refuse(pointer, "\"" + name + "\" is given twice");
      next_ = Next{&(*frame.container)[name], member.shape, pointer};
    }
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Shape::Kind::List); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception& error) override {
    error_position_ = position;
    error_ = error.what();
    overflow_ = error.id == 406 ? token : "";
    return false;
  }

  Json& root() { return root_; }
  const std::optional<ImportRefusal>& refusal() const { return refusal_; }
  const std::optional<std::size_t>& error_position() const { return error_position_; }
  const std::string& error() const { return error_; }
  const std::string& overflow() const { return overflow_; }  // the number, when one was too large

 private:
  struct Frame {
    Json* container;
    const Shape* shape;
    std::string pointer;
  };
  // Where the value about to come goes: its place in the document (nullptr: passed over), its
  // shape and its JSON pointer.
  struct Next {
    Json* place = nullptr;
    const Shape* shape = nullptr;
    std::string pointer;
  };

  bool Refuse(const std::string& pointer, std::string_view reason) {
    refusal_.emplace(Place{prefix_ + pointer, prefix_.empty()}, std::string(reason));
    return false;
  }

  // The place of the value about to come; false when it is refused.
  bool Take(Next& next) {
    if (open_.empty()) {
      next = Next{&root_, &root_shape_, ""};
      return true;
    }
    const Frame& frame = open_.back();
    if (frame.container->is_object()) {
      next = std::move(next_);
      next_ = Next{};
      return true;
    }
    const std::size_t index = frame.container->size();
    const std::string pointer = frame.pointer + "/" + std::to_string(index);
    if (index == frame.shape->most) return Refuse(pointer, frame.shape->too_many);
    frame.container->push_back(Json());
    next = Next{&frame.container->back(), frame.shape->items, pointer};
    return true;
  }

  bool Put(Json value) {
    if (passing_ > 0) return true;
    Next next;
    if (!Take(next)) return false;
    if (next.place == nullptr) return true;
    if (open_.empty() && object_only_) return Refuse("", NEITHER_FORM);
    *next.place = std::move(value);
    return true;
  }

  bool Open(Shape::Kind kind) {
    if (passing_ > 0) {
      ++passing_;
      return true;
    }
    Next next;
    if (!Take(next)) return false;
    if (next.place == nullptr) {
      passing_ = 1;
      return true;
    }
    if (open_.empty() && object_only_ && kind != Shape::Kind::Object) return Refuse("", NEITHER_FORM);
    *next.place = kind == Shape::Kind::Object ? Json::object() : Json::array();
    if (next.shape->kind != kind) {  // kept empty
      passing_ = 1;
      return true;
    }
    open_.push_back({next.place, next.shape, std::move(next.pointer)});
    return true;
  }

  bool Close() {
    if (passing_ > 0) {
      --passing_;
      return true;
    }
    open_.pop_back();
    return true;
  }

  const Shape& root_shape_;
  std::string prefix_;  // before every pointer: «line 5, <data key="k">: » for the kept cells of GraphML
  bool object_only_;
  Json root_;
  std::vector<Frame> open_;  // a container's place stays put while its elements are added
  Next next_;                // after a key: where its value goes
  std::size_t passing_ = 0;  // the depth within a value passed over
  std::optional<ImportRefusal> refusal_;
  std::optional<std::size_t> error_position_;
  std::string error_;
  std::string overflow_;
};

// The kept part of a whole text; malformed JSON is refused with its line and column. `where`
// names the text within its input (empty: the input is the text).
Json Parsed(std::string_view text, const std::string& where, const Shape& shape, bool object_only) {
  DocumentBuilder builder(shape, where.empty() ? "" : where + ": ", object_only);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.root());
  if (builder.refusal()) throw *builder.refusal();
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

NetworkDocument DocumentOfKorvaleJson(const Json& root) {
  const Place top = PointerPlace("");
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

// The id of a node in node-link data as text: a string as it is, a whole number in decimal.
std::string IdOf(const Json& object, const char* name, const Place& place) {
  const Json* member = MemberOf(object, name);
  if (member == nullptr) throw ImportRefusal(place, std::string("no \"") + name + "\"");
  if (member->is_string()) {
    CheckNodeId(member->get_ref<const std::string&>(), place.Member(name));
    return member->get<std::string>();
  }
  if (member->is_number_unsigned()) return std::to_string(member->get<std::uint64_t>());
  if (member->is_number_integer()) return std::to_string(member->get<std::int64_t>());
  throw ImportRefusal(place.Member(name), "not a string or a whole number");
}

// networkx node-link data: {"directed": true, "nodes": [{"id": ...}], "links" (or "edges"): [{"source":
// ..., "target": ..., "weight": ...}]}, numbered by the ids as GraphML and CSV are.
NetworkDocument DocumentOfNodeLink(const Json& root) {
  const Place top = PointerPlace("");
  const Json& directed = *MemberOf(root, "directed");
  if (!directed.is_boolean()) throw ImportRefusal(PointerPlace("/directed"), "not true or false");
  if (!directed.get<bool>()) throw ImportRefusal(PointerPlace("/directed"), "an undirected graph; links lead one way");

  std::vector<NamedNode> named;
  const Json::array_t& nodes = ListOf(root, "nodes", top, true);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Place place = PointerPlace("/nodes/" + std::to_string(i));
    const Json& node = ObjectAt(nodes[i], place);
    NamedNode entry{IdOf(node, "id", place), std::nullopt, place};
    for (const char* name : {"description", "name", "label"}) {
      if (MemberOf(node, name) == nullptr) continue;
      entry.description = TextOf(node, name, place);
      const std::string fault = DescriptionOfText(*entry.description).fault;
      if (!fault.empty()) throw ImportRefusal(place.Member(name), fault);
      break;
    }
    named.push_back(std::move(entry));
  }
  NetworkDocument document;
  const std::map<std::string, long long, std::less<>> number_of_id = AddNamedNodes(std::move(named), document);

  const char* list = "links";
  if (MemberOf(root, "edges") != nullptr) {
    if (MemberOf(root, "links") != nullptr)
      throw ImportRefusal(PointerPlace("/edges"), "a list of links beside \"links\"");
    list = "edges";
  }
  const Json::array_t& links = ListOf(root, list, top, false);
  for (std::size_t i = 0; i < links.size(); ++i) {
    const Place place = PointerPlace("/" + std::string(list) + "/" + std::to_string(i));
    const Json& link = ObjectAt(links[i], place);
    DocumentLink entry;
    entry.place = place;
    for (const auto& [end, name] : {std::pair{&entry.from, "source"}, std::pair{&entry.to, "target"}}) {
      const std::string id = IdOf(link, name, place);
      const auto found = number_of_id.find(id);
      if (found == number_of_id.end()) throw ImportRefusal(place.Member(name), "no node '" + id + "' in the graph");
      *end = found->second;
    }
    for (const char* name : {"value", "weight"})
      if (MemberOf(link, name) != nullptr) {
        entry.value = SingleOf(link, name, place);
        break;
      }
    document.links.push_back(std::move(entry));
  }
  return document;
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
  const Json root = Parsed(text, "", ROOT, true);
  if (MemberOf(root, "version") == nullptr && MemberOf(root, "directed") != nullptr) return DocumentOfNodeLink(root);
  if (MemberOf(root, "version") == nullptr && MemberOf(root, "nodes") == nullptr)
    throw ImportRefusal(PointerPlace(""), std::string(NEITHER_FORM));
  return DocumentOfKorvaleJson(root);
}

std::string KeptJson(const KeptCells& kept) {
  std::string out;
  PutKept(out, kept, true, "");
  return out;
}

KeptCells KeptOfJson(std::string_view text, const std::string& where) {
  return ReadKept(Parsed(text, where, KEPT, false), Place{where}, where.empty() ? "" : where + ": ");
}

}  // namespace korvale
