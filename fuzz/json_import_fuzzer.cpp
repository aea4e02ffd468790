// Feeds arbitrary bytes to the JSON importer. It must build a network or refuse the input; a network
// it builds saves to a file the program reads back, and that network exported as JSON and imported
// again saves to the same bytes (see import_checks.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "import_checks.h"
#include "tool/json_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvale;
  constexpr const char* FUZZER = "JSON import fuzzer";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // A JSON pointer, a line and column of malformed JSON, or the whole text when it is no network.
  const auto names_place = [](std::string_view message) {
    return message.starts_with("/") || message.starts_with("line ") || message.starts_with("the JSON is neither ") ||
           message == "no \"nodes\" list";
  };
  const std::optional<Network> imported =
      fuzzing::ImportedNetwork(FUZZER, [&] { return DocumentOfJson(text); }, names_place);
  if (!imported) return 0;
  const fuzzing::SavedNetwork saved = fuzzing::SavedAndReadBack(FUZZER, *imported);
  fuzzing::RequireExportedAndImportedAgain(FUZZER, saved, NetworkJson,
                                           [](std::string_view json) { return DocumentOfJson(json); });
  return 0;
}
