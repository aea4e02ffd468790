#include "tool/graphml_format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <span>
#include <vector>

#include "tool/json_format.h"
#include "tool/number_forms.h"

namespace korvale {
namespace {

// ---- Writing

// Text as element content: the markup characters escaped, quotes left as they are.
void PutEscaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
}

void PutData(std::string& out, std::string_view key, std::string_view text) {
  out += "<data key=\"";
  out += key;
  out += "\">";
  PutEscaped(out, text);
  out += "</data>";
}

// ---- Reading

std::string_view LocalName(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

struct Key {
  std::string name;  // attr.name
  std::string for_;  // node, edge, graph, all
  std::optional<std::string> fallback;  // the key's <default>
  pugi::xml_node element;
};

// What an element holds for one of its properties: the text of its datum, or of a key's default.
struct Datum {
  std::string text;
  pugi::xml_node element;  // the <data>, or the <key> of the default
};

// The names another tool may give each property, the first before the others.
constexpr std::string_view DESCRIPTION_NAMES[] = {"description", "name", "label"};
constexpr std::string_view STATUS_NAMES[] = {"status"};
constexpr std::string_view VALUE_NAMES[] = {"value", "weight"};
constexpr std::string_view SLOT_NAMES[] = {"slot"};
constexpr std::string_view KEPT_NAMES[] = {"kept"};

// The five entities XML itself defines; a character reference («&#9618;») is XML's own as well.
bool IsXmlsOwnReference(std::string_view reference) {
  for (const std::string_view known : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"})
    if (reference == known) return true;
  if (reference.size() < 4 || reference[1] != '#') return false;
  const bool hex = reference[2] == 'x';
  const std::string_view digits = reference.substr(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
  if (digits.empty()) return false;
  for (const char ch : digits)
    if (!(ch >= '0' && ch <= '9') && !(hex && ((ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')))) return false;
  return true;
}

// The first entity reference of a text («&name;») that is none of XML's own. A '&' that begins no
// reference at all is left as it stands, as the parser leaves it.
std::optional<std::string_view> ForeignReference(std::string_view text) {
  const auto in_name = [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
           ch == '-' || ch == '.' || ch == ':' || ch == '#' || static_cast<unsigned char>(ch) >= 0x80;
  };
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && in_name(text[end])) ++end;
    if (end == at + 1 || end >= text.size() || text[end] != ';') continue;
    const std::string_view reference = text.substr(at, end - at + 1);
    if (!IsXmlsOwnReference(reference)) return reference;
  }
  return std::nullopt;
}

class GraphmlReader {
 public:
  explicit GraphmlReader(std::string_view text) : text_(text) {}

  NetworkDocument Read();

 private:
  // The line of an offset in the text, counted on from the offset asked for before: places are
  // asked for in the order of the file, so the lines before every edge are not counted anew.
  int LineAt(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    if (offset < counted_to_) {
      counted_to_ = 0;
      counted_lines_ = 1;
    }
    counted_lines_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_to_),
                                                  text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    counted_to_ = offset;
    return counted_lines_;
  }
  int LineOf(const pugi::xml_node& element) const {
    const std::ptrdiff_t offset = element.offset_debug();
    return offset <= 0 ? 1 : LineAt(static_cast<std::size_t>(offset));
  }

  // Refuses, before it is parsed, a text of more elements and attributes than the GraphML of any
  // network holds: a tree of them would take far more memory than the text itself.
  void RefuseOversizedMarkup() const;

  // «line 12, <edge source="1" target="2">»
  Place PlaceOf(const pugi::xml_node& element) const {
    // Built by appending: GCC 12 at -O3 takes «"text" + string» for overlapping copies (-Wrestrict).
    std::string where = "line ";
    where.append(std::to_string(LineOf(element))).append(", <").append(LocalName(element));
    for (const char* attribute : {"id", "key", "source", "target"})
      if (const pugi::xml_attribute value = element.attribute(attribute))
        where.append(1, ' ').append(attribute).append("=\"").append(Excerpt(value.value())).append(1, '"');
    return Place{where.append(1, '>')};
  }

  // Refuses what the parser passes on as it stands: a DOCTYPE that declares entities, and a
  // reference to an entity other than XML's own («&x;»), which no GraphML declares. Read from the
  // text parsed once more with its references left unexpanded.
  void RefuseForeignEntities() const;

  // What an element holds for the first of names that it has a datum for, or a key of its kind a
  // default: whatever the key's type, and never a guess between two. An element with two data of
  // that name, or without one two keys' defaults, is refused.
  std::optional<Datum> DatumOf(const pugi::xml_node& element, std::string_view kind,
                               std::span<const std::string_view> names) const;

  std::string_view text_;
  mutable std::size_t counted_to_ = 0;  // LineAt has counted the lines up to here
  mutable int counted_lines_ = 1;
  std::map<std::string, Key> keys_;
};

// Every node and link with dozens of data apiece, and their keys, stay far below these: counted as
// the '<' and '=' of the text, a bound on its elements and attributes.
constexpr std::size_t MOST_ELEMENTS = std::size_t{1} << 17;
constexpr std::size_t MOST_ATTRIBUTES = std::size_t{1} << 18;

void GraphmlReader::RefuseOversizedMarkup() const {
  std::size_t elements = 0;
  std::size_t attributes = 0;
  for (std::size_t at = 0; at < text_.size(); ++at) {
    const bool element = text_[at] == '<';
    if (!element && text_[at] != '=') continue;
    if (element ? ++elements <= MOST_ELEMENTS : ++attributes <= MOST_ATTRIBUTES) continue;
    const std::size_t line_start = text_.rfind('\n', at);
    const std::size_t column = at - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    throw ImportRefusal(Place{"line " + std::to_string(LineAt(at)) + ", column " + std::to_string(column)},
                        std::string("more ") + (element ? "elements" : "attributes") +
                            " than the GraphML of any network holds (" +
                            std::to_string(element ? MOST_ELEMENTS : MOST_ATTRIBUTES) + ")");
  }
}

void GraphmlReader::RefuseForeignEntities() const {
  pugi::xml_document xml;
  if (!xml.load_buffer(text_.data(), text_.size(), (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_doctype,
                       pugi::encoding_auto))
    return;
  std::vector<pugi::xml_node> pending{xml};
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (node.type() == pugi::node_doctype && std::string_view(node.value()).find("<!ENTITY") != std::string_view::npos)
      throw ImportRefusal(Place{"line " + std::to_string(LineOf(node)) + ", <!DOCTYPE>"},
                          "a DOCTYPE that declares entities; GraphML has none");
    std::optional<std::string_view> foreign;
    const pugi::xml_node* holder = &node;
    const pugi::xml_node parent = node.parent();
    if (node.type() == pugi::node_pcdata) {
      foreign = ForeignReference(node.value());
      holder = &parent;
    }
    for (const pugi::xml_attribute& attribute : node.attributes())
      if (!foreign) foreign = ForeignReference(attribute.value());
    if (foreign)
      throw ImportRefusal(PlaceOf(*holder), "'" + Excerpt(*foreign) +
                                                "' is no entity of XML's own (&amp; &lt; &gt; &quot; &apos;)");
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) pending.push_back(child);
  }
}

std::optional<Datum> GraphmlReader::DatumOf(const pugi::xml_node& element, std::string_view kind,
                                            std::span<const std::string_view> names) const {
  const auto is_for = [&](const Key& key, std::string_view name) {
    return key.name == name && (key.for_ == kind || key.for_ == "all");
  };
  const auto refuse = [&](std::string_view name, std::string_view what, const std::string& first,
                          const std::string& second) {
    const std::string keys = first == second ? "key " + first : "keys " + first + " and " + second;
    throw ImportRefusal(PlaceOf(element), "\"" + std::string(name) + "\" " + std::string(what) + " (" + keys + ")");
  };
  for (const std::string_view name : names) {
    std::optional<Datum> found;
    std::string found_key;
    for (const pugi::xml_node& child : element.children()) {
      if (LocalName(child) != "data") continue;
      const std::string key_id = child.attribute("key").value();
      const auto key = keys_.find(key_id);
      if (key == keys_.end() || !is_for(key->second, name)) continue;
      if (found) refuse(name, "is given twice", found_key, key_id);
      found = Datum{child.text().get(), child};
      found_key = key_id;
    }
    if (found) return found;
    for (const auto& [id, key] : keys_) {
      if (!is_for(key, name) || !key.fallback) continue;
      if (found) refuse(name, "has two defaults", found_key, id);
      found = Datum{*key.fallback, key.element};
      found_key = id;
    }
    if (found) return found;
  }
  return std::nullopt;
}

NetworkDocument GraphmlReader::Read() {
  RefuseOversizedMarkup();
  RefuseForeignEntities();
  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_buffer(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(parsed.offset) && i < text_.size(); ++i)
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    throw ImportRefusal(Place{"line " + std::to_string(line) + ", column " +
                              std::to_string(static_cast<std::size_t>(parsed.offset) - line_start + 1)},
                        std::string("malformed XML: ") + parsed.description());
  }
  const pugi::xml_node root = xml.document_element();
  if (LocalName(root) != "graphml") throw ImportRefusal(PlaceOf(root), "not GraphML: the document is no <graphml>");

  pugi::xml_node graph;
  for (const pugi::xml_node& child : root.children()) {
    if (LocalName(child) == "key") {
      Key key{child.attribute("attr.name").value(), child.attribute("for").as_string("all"), std::nullopt, child};
      for (const pugi::xml_node& part : child.children())
        if (LocalName(part) == "default") key.fallback = part.text().get();
      keys_[child.attribute("id").value()] = key;
    } else if (LocalName(child) == "graph") {
      if (graph) throw ImportRefusal(PlaceOf(child), "more than one graph");
      graph = child;
    }
  }
  if (!graph) throw ImportRefusal(PlaceOf(root), "no <graph>");
  const bool directed_by_default = std::string_view(graph.attribute("edgedefault").as_string("directed")) != "undirected";

  // The nodes, numbered by their ids; no more than a network holds are gathered.
  std::vector<pugi::xml_node> edges;
  std::vector<NamedNode> named;
  std::vector<pugi::xml_node> nodes;
  for (const pugi::xml_node& child : graph.children()) {
    const std::string_view name = LocalName(child);
    if (name == "hyperedge") throw ImportRefusal(PlaceOf(child), "a hyperedge; links join two nodes");
    if (name == "edge") {
      // A link per pair of nodes at most: any edge beyond is one too many.
      if (edges.size() == NODE_LIMIT * (NODE_LIMIT - 1)) throw ImportRefusal(PlaceOf(child), "more than 2450 links");
      edges.push_back(child);
    }
    if (name != "node") continue;
    for (const pugi::xml_node& part : child.children())
      if (LocalName(part) == "graph") throw ImportRefusal(PlaceOf(part), "a nested graph");
    const std::string_view id = child.attribute("id").value();
    if (id.empty()) throw ImportRefusal(PlaceOf(child), "a node without an id");
    CheckNodeId(id, PlaceOf(child));
    if (named.size() > NODE_LIMIT) continue;  // the first beyond is refused as such
    std::optional<std::string> description;
    if (std::optional<Datum> datum = DatumOf(child, "node", DESCRIPTION_NAMES)) description = std::move(datum->text);
    named.push_back({std::string(id), std::move(description), PlaceOf(child)});
    nodes.push_back(child);
  }

  NetworkDocument document;
  const std::map<std::string, long long, std::less<>> number_of_id = AddNamedNodes(std::move(named), document);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (const std::optional<Datum> status = DatumOf(nodes[i], "node", STATUS_NAMES)) {
      document.nodes[i].state = LinkStateNamed(status->text);
      if (!document.nodes[i].state)
        throw ImportRefusal(document.nodes[i].place, "status '" + Excerpt(status->text) +
                                                "' is none of \"linked\", \"shut down\", \"without links\", \"emptied\"");
    }
  }

  for (const pugi::xml_node& element : edges) {
    const Place place = PlaceOf(element);
    const std::string_view directed = element.attribute("directed").value();
    if (directed == "false" || (directed != "true" && !directed_by_default))
      throw ImportRefusal(place, "an undirected edge; links lead one way");
    DocumentLink link;
    link.place = place;
    for (const auto& [end, attribute] : {std::pair{&link.from, "source"}, std::pair{&link.to, "target"}}) {
      const std::string_view id = element.attribute(attribute).value();
      const auto found = number_of_id.find(id);
      if (found == number_of_id.end()) {
        CheckNodeId(id, place);
        throw ImportRefusal(place, "no node '" + std::string(id) + "' in the graph");
      }
      *end = found->second;
    }
    if (const std::optional<Datum> value = DatumOf(element, "edge", VALUE_NAMES))
      link.value = LinkValueOfText(value->text, place);
    if (const std::optional<Datum> slot = DatumOf(element, "edge", SLOT_NAMES)) {
      link.slot = ParseWholeNumber(slot->text);
      if (!link.slot) throw ImportRefusal(place, "slot '" + Excerpt(slot->text) + "' is not a whole number");
    }
    document.links.push_back(std::move(link));
  }

  if (const std::optional<Datum> kept = DatumOf(graph, "graph", KEPT_NAMES))
    document.kept = KeptOfJson(kept->text, PlaceOf(kept->element).where);
  return document;
}

}  // namespace

std::string NetworkGraphml(const NetworkDocument& document) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"\n"
      "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "    xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
      "  <key id=\"number\" for=\"node\" attr.name=\"number\" attr.type=\"int\"/>\n"
      "  <key id=\"description\" for=\"node\" attr.name=\"description\" attr.type=\"string\"/>\n"
      "  <key id=\"status\" for=\"node\" attr.name=\"status\" attr.type=\"string\"/>\n"
      "  <key id=\"value\" for=\"edge\" attr.name=\"value\" attr.type=\"double\"/>\n"
      "  <key id=\"slot\" for=\"edge\" attr.name=\"slot\" attr.type=\"int\"/>\n";
  if (!document.kept.empty()) out += "  <key id=\"kept\" for=\"graph\" attr.name=\"kept\" attr.type=\"string\"/>\n";
  out += "  <graph id=\"network\" edgedefault=\"directed\">\n";
  if (!document.kept.empty()) {
    out += "    ";
    PutData(out, "kept", KeptJson(document.kept));
    out += '\n';
  }
  for (const DocumentNode& node : document.nodes) {
    const std::string number = std::to_string(node.number);
    out += "    <node id=\"" + number + "\">";
    PutData(out, "number", number);
    PutData(out, "description", node.description);
    if (node.state) PutData(out, "status", LinkStateName(*node.state));
    out += "</node>\n";
  }
  for (const DocumentLink& link : document.links) {
    out += "    <edge source=\"" + std::to_string(link.from) + "\" target=\"" + std::to_string(link.to) + "\">";
    char digits[NUMBER_ROOM];
    PutData(out, "value", std::string_view(digits, static_cast<std::size_t>(WriteShortestSingle(digits, link.value) - digits)));
    if (link.slot) PutData(out, "slot", std::to_string(*link.slot));
    out += "</edge>\n";
  }
  out += "  </graph>\n</graphml>\n";
  return out;
}

NetworkDocument DocumentOfGraphml(std::string_view text) { return GraphmlReader(text).Read(); }

}  // namespace korvale
