// A network as the exchange formats carry it, and its way to and from the network.
//
// The document holds what other tools read: the nodes in use (number, description, link state) and
// their links (from, to, value, slot). Beside them, `kept` holds every other cell a network file
// carries: descriptions of numbers not in use, link statuses that no state name tells, targets that
// are no link between two nodes in use (a shut-down node keeps its link to a node deleted since),
// values of links since removed. So network → document → network gives back every cell, and a
// file exported and imported again is the same to the byte.
//
// Building the network of a document checks it the way the program's own commands would have built the
// network, and refuses, naming the place, what no network can be: more than 50 nodes, a node number
// outside 1 to 50 or listed twice, a description of more than 80 characters or with a character code
// page 437 lacks (or one of the two, ◙ and →, that a network file cannot hold in a line), a link of a
// node to itself, to a node not in the network or to the same target twice, more than 50 targets of
// one node, a slot outside 1 to 50 or taken twice, a value that is not a finite single.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "network/network.h"
#include "text/failures.h"

namespace korvale {

// A node's link status as a user reads it: 1 «linked»; END_MARK «shut down» (its targets kept) or
// «without links» (none); 0 «emptied» (it lost its only link when the node it linked to was deleted).
enum class LinkState { Linked, ShutDown, WithoutLinks, Emptied };

std::string_view LinkStateName(LinkState state);
std::optional<LinkState> LinkStateNamed(std::string_view name);

// Where an item stands in its input: a JSON pointer («/links/3») or a line and an element
// («line 12, <edge>»).
struct Place {
  std::string where;
  bool json_pointer = false;

  // The place of one member of the item: «/links/3/to» for a JSON pointer, else the item's own.
  Place Member(std::string_view name) const;
};

// what() is «place: reason».
class ImportRefusal : public Failure {
 public:
  ImportRefusal(const Place& place, const std::string& reason);
};

struct DocumentNode {
  long long number = 0;
  std::string description;         // UTF-8; blanks at its end are padding
  std::optional<LinkState> state;  // when absent: linked with a link, without links otherwise
  Place place;
};

struct DocumentLink {
  long long from = 0;
  long long to = 0;
  float value = 0;
  std::optional<long long> slot;  // when absent: the lowest slot still free, links taken in order
  Place place;
};

// Cells given as they stand. A kept description is exact: U+0000 stands for code 0.
struct KeptBlank {  // a description of 80 blanks, as a new session leaves the rows it clears
  long long number = 0;
  Place place;
};
struct KeptDescription {
  long long number = 0;
  std::string description;
  Place place;
};
struct KeptStatus {
  long long number = 0;
  long long status = 0;
  Place place;
};
struct KeptTarget {
  long long from = 0;
  long long slot = 0;
  long long to = 0;
  Place place;
};
struct KeptValue {
  long long from = 0;
  long long to = 0;  // 0 to 50: the file carries column 0 as well
  float value = 0;
  Place place;
};

struct KeptCells {
  std::vector<KeptBlank> blank;
  std::vector<KeptDescription> descriptions;
  std::vector<KeptStatus> statuses;
  std::vector<KeptTarget> targets;
  std::vector<KeptValue> values;

  bool empty() const {
    return blank.empty() && descriptions.empty() && statuses.empty() && targets.empty() && values.empty();
  }
};

struct NetworkDocument {
  std::vector<DocumentNode> nodes;
  std::vector<DocumentLink> links;
  KeptCells kept;
  // The id in the input of each node number, where the input's ids were not node numbers: refusals
  // name a node by it.
  std::array<std::string, NODE_LIMIT + 1> ids;
};

// A node as another tool names it: by an id, with a description of its own when it has one.
struct NamedNode {
  std::string id;
  std::optional<std::string> description;
  Place place;
};

// The longest node id taken: far longer than any description, which an id may become.
inline constexpr std::size_t NODE_ID_LIMIT = 1024;

// Refuses, at the place, an id that is not UTF-8 or is longer than NODE_ID_LIMIT bytes; readers
// check each id as they read it, so that no overlong id is copied about.
void CheckNodeId(std::string_view id, const Place& place);

// Appends the nodes of an input that names them by ids (GraphML, CSV, node-link JSON) to the
// document, in the order given, numbered by one rule for every form: a node's number is its id when
// every id is a node number from 1 to 50 written as one («7», not «07» or «+7»); otherwise the
// nodes are numbered 1, 2, … in the order given, each id is kept in document.ids for the refusals
// to name, and a node without a description of its own is described by its id where the id can be
// a description. Refused, at the node's place: an id given twice, a 51st node, an id CheckNodeId
// refuses. Returns the number of each id.
std::map<std::string, long long, std::less<>> AddNamedNodes(std::vector<NamedNode> nodes, NetworkDocument& document);

// A text of the input as a refusal quotes it: whole up to 64 bytes, else its start and «...».
std::string Excerpt(std::string_view text);

// A link value written as text («0.5», «-2.5E-3»; with decimal_comma also «0,5»), or an
// ImportRefusal at the place: «value 'heavy' is not a number», «value 1e39 is not a finite single».
float LinkValueOfText(std::string_view text, const Place& place, bool decimal_comma = false);

// The nodes in use in number order, the links of each in slot order, and the cells the network
// holds beyond what those give back.
NetworkDocument DocumentOfNetwork(const Network& network);

// The network of a document; every cell not given is as at start-up (descriptions of code 0).
// Throws ImportRefusal at the first fault.
Network NetworkOfDocument(const NetworkDocument& document);

// A description's bytes as UTF-8 without its padding: as shown (code 0 as a blank) or exact
// (code 0 as U+0000).
std::string ShownDescriptionText(std::string_view bytes);
std::string ExactDescriptionText(std::string_view bytes);

// The code page 437 bytes of a UTF-8 description (U+0000 gives code 0), or the reason it cannot be
// one: not UTF-8, a character code page 437 lacks or a network file cannot hold, more than 80
// characters.
struct DescriptionBytes {
  std::string bytes;
  std::string fault;  // empty when the text is a description
};
DescriptionBytes DescriptionOfText(std::string_view utf8);

}  // namespace korvale
