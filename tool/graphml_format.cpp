#include "tool/graphml_format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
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
};

class GraphmlReader {
 public:
  explicit GraphmlReader(std::string_view text) : text_(text) {
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
      line_ends_.push_back(at);
  }

  NetworkDocument Read();

 private:
  // Found among the line ends, not by counting them: every node and edge has its place.
  int LineOf(const pugi::xml_node& element) const {
    const std::ptrdiff_t offset = element.offset_debug();
    if (offset <= 0) return 1;
    const auto before = std::lower_bound(line_ends_.begin(), line_ends_.end(), static_cast<std::size_t>(offset));
    return 1 + static_cast<int>(before - line_ends_.begin());
  }

  // «line 12, <edge source="1" target="2">»
  Place PlaceOf(const pugi::xml_node& element) const {
    // Built by appending: GCC 12 at -O3 takes «"text" + string» for overlapping copies (-Wrestrict).
    std::string where = "line ";
    where.append(std::to_string(LineOf(element))).append(", <").append(LocalName(element));
    for (const char* attribute : {"id", "key", "source", "target"})
      if (const pugi::xml_attribute value = element.attribute(attribute))
        where.append(1, ' ').append(attribute).append("=\"").append(value.value()).append(1, '"');
    return Place{where.append(1, '>')};
  }

  // The key id of the first attr.name among names that a key for `kind` declares.
  std::optional<std::string> KeyNamed(std::string_view kind, std::initializer_list<std::string_view> names) const {
    for (const std::string_view name : names)
      for (const auto& [id, key] : keys_)
        if (key.name == name && (key.for_ == kind || key.for_ == "all")) return id;
    return std::nullopt;
  }

  // The text of an element's datum for the key, or the key's default.
  std::optional<std::string> Datum(const pugi::xml_node& element, const std::optional<std::string>& key) const {
    if (!key) return std::nullopt;
    for (const pugi::xml_node& child : element.children())
      if (LocalName(child) == "data" && child.attribute("key").value() == *key) return std::string(child.text().get());
    return keys_.at(*key).fallback;
  }

  std::string_view text_;
  std::vector<std::size_t> line_ends_;  // the offset of every line feed, in order
  std::map<std::string, Key> keys_;
};

NetworkDocument GraphmlReader::Read() {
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
      Key key{child.attribute("attr.name").value(), child.attribute("for").as_string("all"), std::nullopt};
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

  const std::optional<std::string> description_key = KeyNamed("node", {"description", "label"});
  const std::optional<std::string> status_key = KeyNamed("node", {"status"});
  const std::optional<std::string> value_key = KeyNamed("edge", {"value", "weight"});
  const std::optional<std::string> slot_key = KeyNamed("edge", {"slot"});
  const std::optional<std::string> kept_key = KeyNamed("graph", {"kept"});

  // The nodes, and whether every id is a node number.
  std::vector<pugi::xml_node> nodes;
  std::vector<pugi::xml_node> edges;
  std::map<std::string, std::size_t, std::less<>> index_of_id;
  bool ids_are_numbers = true;
  for (const pugi::xml_node& child : graph.children()) {
    const std::string_view name = LocalName(child);
    if (name == "hyperedge") throw ImportRefusal(PlaceOf(child), "a hyperedge; links join two nodes");
    if (name == "edge") edges.push_back(child);
    if (name != "node") continue;
    for (const pugi::xml_node& part : child.children())
      if (LocalName(part) == "graph") throw ImportRefusal(PlaceOf(part), "a nested graph");
    const std::string id = child.attribute("id").value();
    if (id.empty()) throw ImportRefusal(PlaceOf(child), "a node without an id");
    if (nodes.size() == NODE_LIMIT) throw ImportRefusal(PlaceOf(child), "more than 50 nodes");
    if (!index_of_id.emplace(id, nodes.size()).second) throw ImportRefusal(PlaceOf(child), "node '" + id + "' twice");
    const std::optional<long long> number = ParseWholeNumber(id);
    ids_are_numbers = ids_are_numbers && number && *number >= 1 && *number <= NODE_LIMIT && std::to_string(*number) == id;
    nodes.push_back(child);
  }

  NetworkDocument document;
  std::map<std::string, long long, std::less<>> number_of_id;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const pugi::xml_node& element = nodes[i];
    const std::string id = element.attribute("id").value();
    const Place place = PlaceOf(element);
    DocumentNode node;
    node.place = place;
    node.number = ids_are_numbers ? *ParseWholeNumber(id) : static_cast<long long>(i + 1);
    number_of_id[id] = node.number;
    if (const std::optional<std::string> text = Datum(element, description_key)) {
      node.description = *text;
    } else if (!ids_are_numbers && DescriptionOfText(id).fault.empty()) {
      node.description = id;
    }
    if (!ids_are_numbers) document.ids[static_cast<std::size_t>(node.number)] = id;
    if (const std::optional<std::string> status = Datum(element, status_key)) {
      node.state = LinkStateNamed(*status);
      if (!node.state)
        throw ImportRefusal(place, "status '" + *status + "' is none of \"linked\", \"shut down\", \"without links\", \"emptied\"");
    }
    document.nodes.push_back(std::move(node));
  }

  for (const pugi::xml_node& element : edges) {
    const Place place = PlaceOf(element);
    const std::string_view directed = element.attribute("directed").value();
    if (directed == "false" || (directed != "true" && !directed_by_default))
      throw ImportRefusal(place, "an undirected edge; links lead one way");
    DocumentLink link;
    link.place = place;
    for (const auto& [end, attribute] : {std::pair{&link.from, "source"}, std::pair{&link.to, "target"}}) {
      const std::string id = element.attribute(attribute).value();
      const auto found = number_of_id.find(id);
      if (found == number_of_id.end()) throw ImportRefusal(place, "no node '" + id + "' in the graph");
      *end = found->second;
    }
    if (const std::optional<std::string> text = Datum(element, value_key)) {
      const std::optional<float> value = ParseDecimalSingle(*text);
      if (!value) throw ImportRefusal(place, "value '" + *text + "' is not a number");
      if (!std::isfinite(*value)) throw ImportRefusal(place, "value " + *text + " is not a finite single");
      link.value = *value;
    }
    if (const std::optional<std::string> text = Datum(element, slot_key)) {
      link.slot = ParseWholeNumber(*text);
      if (!link.slot) throw ImportRefusal(place, "slot '" + *text + "' is not a whole number");
    }
    document.links.push_back(std::move(link));
  }

  if (kept_key)
    for (const pugi::xml_node& child : graph.children())
      if (LocalName(child) == "data" && child.attribute("key").value() == *kept_key)
        document.kept = KeptOfJson(child.text().get(), PlaceOf(child).where);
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
