#include "tool/dot_format.h"

#include <array>
#include <string_view>

#include "text/number_text.h"
#include "tool/network_document.h"

namespace korvale {
namespace {

// A text as a DOT quoted string that Graphviz shows as it stands: a quote or backslash is escaped
// (a backslash would start an escape such as \N), & is written &amp; (Graphviz reads character
// entities in labels), and a line feed becomes the line break \n.
std::string DotString(std::string_view text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (ch == '&') {
      quoted += "&amp;";
    } else if (ch == '\n') {
      quoted += "\\n";
    } else {
      quoted += ch;
    }
  }
  return quoted + '"';
}

// Up to this many links dot's layered drawing takes well under a second; beyond, its time grows
// so fast (minutes at a few hundred links) that the picture is left to sfdp, which draws even a
// network of 2,500 links in a second or two.
constexpr int LAYERED_DRAWING_LINKS = 100;

}  // namespace

std::string NetworkDot(const Network& network) {
  std::array<bool, NODE_LIMIT + 1> targeted{};
  int links = 0;
  for (int n : network.NodesInUse())
    for (const auto [slot, target] : network.Targets(n)) {
      targeted[static_cast<std::size_t>(target)] = true;
      ++links;
    }

  std::string out = "digraph network {\n";
  out += links <= LAYERED_DRAWING_LINKS ? "  graph [layout=dot];\n" : "  graph [layout=sfdp, overlap=prism];\n";
  out += "  node [shape=box];\n";
  for (int n = 1; n <= NODE_LIMIT; ++n) {
    const std::string id = std::to_string(n);
    if (!network.InUse(n)) {
      if (targeted[static_cast<std::size_t>(n)])
        out += "  " + id + " [label=" + DotString(id + " (not in use)") + ", shape=plaintext];\n";
      continue;
    }
    const std::string description = ShownDescriptionText(network.DescriptionOf(n));
    std::string label = description.empty() ? id : id + ": " + description;
    std::string marks;
    const LinkStatus status = network.Status(n);
    if (status.Cleared()) {
      label += "\n(no links)";
      marks = ", style=dotted, tooltip=\"link status 0\"";
    } else if (status.Unlinked() && !network.Targets(n).empty()) {
      marks = ", tooltip=\"output shut down\"";
    }
    out += "  " + id + " [label=" + DotString(label) + marks + "];\n";
  }
  for (int n : network.NodesInUse()) {
    const std::string style = network.LinksInForce(n) ? "" : ", style=dashed";
    for (const auto [slot, target] : network.Targets(n))
      out += "  " + std::to_string(n) + " -> " + std::to_string(target) + " [label=" +
             DotString(BareNumberText(network.Value(n, target))) + style + "];\n";
  }
  out += "}\n";
  return out;
}

}  // namespace korvale
