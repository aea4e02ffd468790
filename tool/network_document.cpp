#include "tool/network_document.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "storage/network_file.h"
#include "tool/number_forms.h"
#include "text/code_page_437.h"
#include "text/utf8.h"

namespace korvale {
namespace {

constexpr std::string_view STATE_NAMES[] = {"linked", "shut down", "without links", "emptied"};

std::string Number(long long n) { return std::to_string(n); }

bool InRange(long long n, long long low, long long high) { return n >= low && n <= high; }

// «node 3», or «node 'alice'» for a node numbered from an id that was no node number.
std::string NodeName(const NetworkDocument& document, long long n) {
  if (n >= 1 && n <= NODE_LIMIT && !document.ids[static_cast<std::size_t>(n)].empty())
    return "node '" + document.ids[static_cast<std::size_t>(n)] + "'";
  return "node " + Number(n);
}

void CheckNodeNumber(long long n, const Place& place) {
  if (!InRange(n, 1, NODE_LIMIT)) throw ImportRefusal(place, Number(n) + " is not a node number from 1 to 50");
}

std::string_view WithoutPadding(std::string_view bytes) {
  const std::size_t end = bytes.find_last_not_of(' ');
  return bytes.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string CharacterName(char32_t ch) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string code = "U+";
  const int digits = ch > 0xFFFF ? 6 : 4;
  for (int i = digits - 1; i >= 0; --i) code += HEX[(ch >> (4 * i)) & 0xF];
  return code;
}

// The cells of a document (see NetworkOfDocument).
NetworkTables TablesOfDocument(const NetworkDocument& document);

}  // namespace

std::string_view LinkStateName(LinkState state) { return STATE_NAMES[static_cast<int>(state)]; }

std::optional<LinkState> LinkStateNamed(std::string_view name) {
  for (int i = 0; i < 4; ++i)
    if (STATE_NAMES[i] == name) return static_cast<LinkState>(i);
  return std::nullopt;
}

Place Place::Member(std::string_view name) const {
  if (!json_pointer) return *this;
  return Place{where + "/" + std::string(name), true};
}

ImportRefusal::ImportRefusal(const Place& place, const std::string& reason)
    : Failure(place.where.empty() ? reason : place.where + ": " + reason) {}

std::string ShownDescriptionText(std::string_view bytes) {
  std::string text = Cp437ToUtf8(bytes);  // code 0 shows as a blank, and is padding as well
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ExactDescriptionText(std::string_view bytes) {
  std::string text;
  for (const char byte : WithoutPadding(bytes))
    AppendUtf8(text, byte == 0 ? U'\0' : CP437_TO_UNICODE[static_cast<unsigned char>(byte)]);
  return text;
}

DescriptionBytes DescriptionOfText(std::string_view utf8) {
  DescriptionBytes result;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto [ch, length] = DecodeUtf8(utf8, at);
    if (length == 0) {
      result.fault = "the description is not UTF-8 text";
      return result;
    }
    at += length;
    const std::optional<unsigned char> byte = ch == 0 ? std::optional<unsigned char>(0) : UnicodeToCp437(ch);
    if (!byte) {
      result.fault = "the description holds " + CharacterName(ch) + ", a character code page 437 lacks";
      return result;
    }
    if (*byte == '\n' || *byte == END_OF_FILE_BYTE) {
      std::string shown;
      AppendUtf8(shown, ch);
      result.fault = "the description holds '" + shown + "' (code " + std::to_string(*byte) +
                     "), which a network file cannot hold in a description";
      return result;
    }
    if (++characters <= DESCRIPTION_WIDTH) result.bytes += static_cast<char>(*byte);  // no more kept than fit
  }
  if (characters > DESCRIPTION_WIDTH)
    result.fault = "the description is longer than 80 characters (" + std::to_string(characters) + ")";
  return result;
}

void CheckNodeId(std::string_view id, const Place& place) {
  if (id.size() > NODE_ID_LIMIT)
    throw ImportRefusal(place, "the node id is longer than " + Number(NODE_ID_LIMIT) + " bytes");
  if (!IsUtf8(id)) throw ImportRefusal(place, "the node id is not UTF-8 text");
}

std::map<std::string, long long, std::less<>> AddNamedNodes(std::vector<NamedNode> nodes, NetworkDocument& document) {
  const auto number_id = [](std::string_view id) -> std::optional<long long> {
    const std::optional<long long> n = ParseWholeNumber(id);
    if (!n || !InRange(*n, 1, NODE_LIMIT) || Number(*n) != id) return std::nullopt;
    return n;
  };
  bool ids_are_numbers = true;
  for (const NamedNode& node : nodes) ids_are_numbers = ids_are_numbers && number_id(node.id);

  std::map<std::string, long long, std::less<>> number_of_id;
  for (NamedNode& node : nodes) {
    const Place place = node.place.Member("id");
    CheckNodeId(node.id, place);
    if (number_of_id.contains(node.id)) throw ImportRefusal(place, "node '" + node.id + "' is listed twice");
    if (number_of_id.size() == NODE_LIMIT) throw ImportRefusal(node.place, "more than 50 nodes");
    DocumentNode entry;
    entry.place = node.place;
    entry.number = ids_are_numbers ? *number_id(node.id) : static_cast<long long>(number_of_id.size() + 1);
    if (node.description) {
      entry.description = std::move(*node.description);
    } else if (!ids_are_numbers && DescriptionOfText(node.id).fault.empty()) {
      entry.description = node.id;
    }
    if (!ids_are_numbers) document.ids[static_cast<std::size_t>(entry.number)] = node.id;
    number_of_id.emplace(std::move(node.id), entry.number);
    document.nodes.push_back(std::move(entry));
  }
  return number_of_id;
}

std::string Excerpt(std::string_view text) {
  constexpr std::size_t MOST = 64;
  if (text.size() <= MOST) return std::string(text);
  std::size_t cut = MOST;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not within a character
  return std::string(text.substr(0, cut)) + "...";
}

float LinkValueOfText(std::string_view text, const Place& place, bool decimal_comma) {
  std::string number(text);
  if (decimal_comma) std::replace(number.begin(), number.end(), ',', '.');
  const std::optional<float> value = ParseDecimalSingle(number);
  if (!value) throw ImportRefusal(place, "value '" + Excerpt(text) + "' is not a number");
  if (!std::isfinite(*value)) throw ImportRefusal(place, "value " + Excerpt(text) + " is not a finite single");
  return *value;
}

NetworkDocument DocumentOfNetwork(const Network& given) {
  NetworkDocument document;
  for (int n : given.NodesInUse()) {
    const TargetList targets = given.Targets(n);
    const bool has_targets = !targets.empty();
    const LinkStatus status = given.Status(n);
    LinkState state = LinkState::Linked;  // also for a status other than 0, 1 and END_MARK, kept below
    if (status.Unlinked()) state = has_targets ? LinkState::ShutDown : LinkState::WithoutLinks;
    if (status.Cleared()) state = LinkState::Emptied;
    document.nodes.push_back({n, ShownDescriptionText(given.DescriptionOf(n)), state, {}});

    std::uint64_t linked = 0;  // bit t: t is already a link of n
    for (const auto [slot, t] : targets) {
      if (t == n || !given.InUse(t) || (linked >> t & 1) != 0) continue;
      linked |= std::uint64_t{1} << t;
      document.links.push_back({n, t, given.Value(n, t), slot, {}});
    }
  }

  // What the network alone gives back, and every cell where the file holds something else.
  const NetworkTables tables = given.Tables();
  const NetworkTables network = TablesOfDocument(document);
  KeptCells& kept = document.kept;
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    if (tables.DescriptionTable[n] != network.DescriptionTable[n]) {
      const std::string text = ExactDescriptionText({tables.DescriptionTable[n].data(), DESCRIPTION_WIDTH});
      if (text.empty()) {
        kept.blank.push_back({n, {}});
      } else {
        kept.descriptions.push_back({n, text, {}});
      }
    }
    if (tables.LinkTable[n][0] != network.LinkTable[n][0]) kept.statuses.push_back({n, tables.LinkTable[n][0], {}});
    for (int s = 1; s <= NODE_LIMIT; ++s)
      if (tables.LinkTable[n][s] != network.LinkTable[n][s]) kept.targets.push_back({n, s, tables.LinkTable[n][s], {}});
    for (int s = 0; s <= NODE_LIMIT; ++s)
      if (std::bit_cast<std::uint32_t>(tables.ValueTable[n][s]) != std::bit_cast<std::uint32_t>(network.ValueTable[n][s]))
        kept.values.push_back({n, s, tables.ValueTable[n][s], {}});
  }
  return document;
}

namespace {

NetworkTables TablesOfDocument(const NetworkDocument& document) {
  NetworkTables tables;
  const auto description_bytes = [](std::string_view text, const Place& place) {
    DescriptionBytes converted = DescriptionOfText(text);
    if (!converted.fault.empty()) throw ImportRefusal(place, converted.fault);
    Description entry;
    entry.fill(' ');
    std::copy(converted.bytes.begin(), converted.bytes.end(), entry.begin());
    return entry;
  };

  if (document.nodes.size() > NODE_LIMIT) throw ImportRefusal(document.nodes[NODE_LIMIT].place, "more than 50 nodes");
  for (const DocumentNode& node : document.nodes) {
    CheckNodeNumber(node.number, node.place.Member("number"));
    const auto n = static_cast<int>(node.number);
    if (tables.NodeTable[n] != 0) throw ImportRefusal(node.place.Member("number"), NodeName(document, n) + " is listed twice");
    tables.NodeTable[n] = static_cast<std::int16_t>(n);
    tables.DescriptionTable[n] = description_bytes(node.description, node.place.Member("description"));
  }

  // Links with a slot of their own first, then the others into the lowest slots left free.
  std::array<std::uint64_t, NODE_LIMIT + 1> targets{};  // bit t of row n: n links to t
  std::array<int, NODE_LIMIT + 1> link_count{};
  const auto check_link = [&](const DocumentLink& link) {
    for (const auto& [end, member] : {std::pair{link.from, "from"}, std::pair{link.to, "to"}})
      if (!InRange(end, 1, NODE_LIMIT) || tables.NodeTable[static_cast<std::size_t>(end)] == 0)
        throw ImportRefusal(link.place.Member(member), NodeName(document, end) + " is not in the network");
    const auto from = static_cast<std::size_t>(link.from);
    if (link.from == link.to) throw ImportRefusal(link.place, "a link of " + NodeName(document, link.from) + " to itself");
    if ((targets[from] >> link.to & 1) != 0)
      throw ImportRefusal(link.place, NodeName(document, link.from) + " links to " + NodeName(document, link.to) + " twice");
    if (!std::isfinite(link.value)) throw ImportRefusal(link.place.Member("value"), "the value is not a finite single");
    targets[from] |= std::uint64_t{1} << link.to;
  };
  const auto place_link = [&](const DocumentLink& link, int slot) {
    const auto from = static_cast<std::size_t>(link.from);
    tables.LinkTable[from][static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(link.to);
    tables.ValueTable[from][static_cast<std::size_t>(link.to)] = link.value + 0.0f;
    ++link_count[from];
  };
  for (const DocumentLink& link : document.links) {
    check_link(link);
    if (!link.slot) continue;
    const Place slot_place = link.place.Member("slot");
    if (!InRange(*link.slot, 1, NODE_LIMIT)) throw ImportRefusal(slot_place, "slot " + Number(*link.slot) + " is outside 1 to 50");
    if (tables.LinkTable[static_cast<std::size_t>(link.from)][static_cast<std::size_t>(*link.slot)] != 0)
      throw ImportRefusal(slot_place, "slot " + Number(*link.slot) + " of " + NodeName(document, link.from) + " holds another link");
    place_link(link, static_cast<int>(*link.slot));
  }
  for (const DocumentLink& link : document.links) {
    if (link.slot) continue;
    const auto& row = tables.LinkTable[static_cast<std::size_t>(link.from)];
    int slot = 1;
    while (slot <= NODE_LIMIT && row[static_cast<std::size_t>(slot)] != 0) ++slot;
    if (slot > NODE_LIMIT) throw ImportRefusal(link.place, NodeName(document, link.from) + " has more than 50 targets");
    place_link(link, slot);
  }

  for (const DocumentNode& node : document.nodes) {
    const auto n = static_cast<std::size_t>(node.number);
    const LinkState state = node.state.value_or(link_count[n] > 0 ? LinkState::Linked : LinkState::WithoutLinks);
    tables.LinkTable[n][0] = state == LinkState::Linked ? 1 : state == LinkState::Emptied ? 0 : END_MARK;
  }

  const KeptCells& kept = document.kept;
  for (const KeptBlank& entry : kept.blank) {
    CheckNodeNumber(entry.number, entry.place);
    tables.DescriptionTable[static_cast<std::size_t>(entry.number)].fill(' ');
  }
  for (const KeptDescription& entry : kept.descriptions) {
    CheckNodeNumber(entry.number, entry.place.Member("number"));
    tables.DescriptionTable[static_cast<std::size_t>(entry.number)] =
        description_bytes(entry.description, entry.place.Member("description"));
  }
  for (const KeptStatus& entry : kept.statuses) {
    CheckNodeNumber(entry.number, entry.place.Member("number"));
    if (!InRange(entry.status, INT16_MIN, INT16_MAX))
      throw ImportRefusal(entry.place.Member("status"), "link status " + Number(entry.status) + " is outside -32768 to 32767");
    tables.LinkTable[static_cast<std::size_t>(entry.number)][0] = static_cast<std::int16_t>(entry.status);
  }
  for (const KeptTarget& entry : kept.targets) {
    CheckNodeNumber(entry.from, entry.place.Member("from"));
    if (!InRange(entry.slot, 1, NODE_LIMIT))
      throw ImportRefusal(entry.place.Member("slot"), "slot " + Number(entry.slot) + " is outside 1 to 50");
    if (!InRange(entry.to, 1, NODE_LIMIT))
      throw ImportRefusal(entry.place.Member("to"), "target " + Number(entry.to) + " is outside 1 to 50");
    auto& cell = tables.LinkTable[static_cast<std::size_t>(entry.from)][static_cast<std::size_t>(entry.slot)];
    if (cell != 0)
      throw ImportRefusal(entry.place.Member("slot"), "slot " + Number(entry.slot) + " of node " + Number(entry.from) + " holds another link");
    cell = static_cast<std::int16_t>(entry.to);
  }
  for (const KeptValue& entry : kept.values) {
    CheckNodeNumber(entry.from, entry.place.Member("from"));
    if (!InRange(entry.to, 0, NODE_LIMIT))
      throw ImportRefusal(entry.place.Member("to"), Number(entry.to) + " is outside 0 to 50");
    if (!std::isfinite(entry.value)) throw ImportRefusal(entry.place.Member("value"), "the value is not a finite single");
    tables.ValueTable[static_cast<std::size_t>(entry.from)][static_cast<std::size_t>(entry.to)] = entry.value;
  }
  return tables;
}

}  // namespace

Network NetworkOfDocument(const NetworkDocument& document) { return Network::FromTables(TablesOfDocument(document)); }

}  // namespace korvale
