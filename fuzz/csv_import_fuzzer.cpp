// Feeds arbitrary bytes to the CSV importer: the edge list up to the first NUL byte, the node list
// after it when there is one. It must build a network or refuse the input; a network it builds saves
// to a file the program reads back (see import_checks.h). An edge list and its node list carry no
// statuses, so they do not come back to the same bytes; the links do, and the nodes: the network's
// edge list and node list imported again give the same links, slots and values, and the same nodes
// with the same descriptions as they show.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import_checks.h"
#include "tool/csv_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvale;
  constexpr const char* FUZZER = "CSV import fuzzer";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const CsvInput edges{bytes.substr(0, split), "edges.csv"};
  std::optional<CsvInput> nodes;
  if (split != std::string_view::npos) nodes = CsvInput{bytes.substr(split + 1), "nodes.csv"};
  // The file and its line, or the file alone when it has no line at all.
  const auto names_place = [](std::string_view message) {
    return message.starts_with("edges.csv: line ") || message.starts_with("nodes.csv: line ") ||
           message == "edges.csv: no links";
  };
  const std::optional<Network> imported =
      fuzzing::ImportedNetwork(FUZZER, [&] { return DocumentOfCsv(edges, nodes); }, names_place);
  if (!imported) return 0;
  const fuzzing::SavedNetwork saved = fuzzing::SavedAndReadBack(FUZZER, *imported);

  const NetworkDocument document = DocumentOfNetwork(saved.read);
  const std::string exported = EdgeListCsv(document);
  const std::string exported_nodes = NodeListCsv(document);
  NetworkDocument again;
  try {
    again = DocumentOfNetwork(NetworkOfDocument(
        DocumentOfCsv(CsvInput{exported, "exported.csv"}, CsvInput{exported_nodes, "exported-nodes.csv"})));
  } catch (const std::exception& failure) {
    fuzzing::Require(false, FUZZER, "the exported edge list is refused on import", failure.what());
  }
  fuzzing::Require(again.nodes.size() == document.nodes.size(), FUZZER, "the exported node list has other nodes");
  for (std::size_t i = 0; i < document.nodes.size(); ++i)
    fuzzing::Require(again.nodes[i].number == document.nodes[i].number &&
                         again.nodes[i].description == document.nodes[i].description,
                     FUZZER, "a node of the exported node list came back changed", document.nodes[i].description);
  fuzzing::Require(again.links.size() == document.links.size(), FUZZER, "the exported edge list has other links");
  for (std::size_t i = 0; i < document.links.size(); ++i) {
    const DocumentLink& was = document.links[i];
    const DocumentLink& is = again.links[i];
    fuzzing::Require(was.from == is.from && was.to == is.to && was.slot == is.slot &&
                         std::bit_cast<std::uint32_t>(was.value) == std::bit_cast<std::uint32_t>(is.value),
                     FUZZER, "a link of the exported edge list came back changed");
  }
  return 0;
}
