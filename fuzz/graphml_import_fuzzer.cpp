// Feeds arbitrary bytes to the GraphML importer. It must build a network or refuse the input; a
// network it builds saves to a file the program reads back, and that network exported as GraphML and
// imported again saves to the same bytes (see import_checks.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "import_checks.h"
#include "tool/graphml_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvale;
  constexpr const char* FUZZER = "GraphML import fuzzer";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names_place = [](std::string_view message) { return message.starts_with("line "); };
  const std::optional<Network> imported =
      fuzzing::ImportedNetwork(FUZZER, [&] { return DocumentOfGraphml(text); }, names_place);
  if (!imported) return 0;
  const fuzzing::SavedNetwork saved = fuzzing::SavedAndReadBack(FUZZER, *imported);
  fuzzing::RequireExportedAndImportedAgain(FUZZER, saved, NetworkGraphml,
                                           [](std::string_view graphml) { return DocumentOfGraphml(graphml); });
  return 0;
}
