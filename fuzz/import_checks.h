// What the importers' fuzzers check of every input, whatever its form: the importer either builds
// a network or refuses with an ImportRefusal that names the place in the input; nothing else
// escapes. A network it builds saves to a network file that the program's own reader takes, and
// that saves again to the same bytes.
// A fault ends the run with a message naming the fuzzer and what failed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "storage/network_file.h"
#include "tool/network_document.h"

namespace korvale::fuzzing {

inline void Require(bool holds, const char* fuzzer, const char* what, const std::string& detail = "") {
  if (holds) return;
  std::fprintf(stderr, "%s: %s%s%s\n", fuzzer, what, detail.empty() ? "" : ": ", detail.c_str());
  std::abort();
}

// The network import() builds (it returns a NetworkDocument), or nullopt for a refusal, whose
// message names_place(std::string_view) takes for one that begins with a place of the form.
template <typename Import, typename NamesPlace>
std::optional<Network> ImportedNetwork(const char* fuzzer, Import import, NamesPlace names_place) {
  try {
    return NetworkOfDocument(import());
  } catch (const ImportRefusal& refusal) {
    Require(names_place(std::string_view(refusal.what())), fuzzer, "a refusal that names no place", refusal.what());
    return std::nullopt;
  } catch (const std::exception& other) {
    Require(false, fuzzer, "a failure other than a refusal", other.what());
  }
  return std::nullopt;
}

// The file bytes of an imported network, once the program's reader has taken them back, and the
// network it read, which saves to the same bytes.
struct SavedNetwork {
  std::string bytes;
  Network read;
};

inline SavedNetwork SavedAndReadBack(const char* fuzzer, const Network& network) {
  SavedNetwork saved{NetworkFileBytes(network), {}};
  try {
    saved.read = ParseNetworkFile(saved.bytes);
  } catch (const NetworkFileFault& fault) {
    Require(false, fuzzer, "an imported network saved to a file the program refuses", fault.what());
  }
  const NetworkTables tables = network.Tables();
  const NetworkTables read = saved.read.Tables();
  Require(read.NodeTable == tables.NodeTable, fuzzer, "node table changed by the file");
  Require(read.LinkTable == tables.LinkTable, fuzzer, "link table changed by the file");
  Require(read.DescriptionTable == tables.DescriptionTable, fuzzer, "descriptions changed by the file");
  Require(NetworkFileBytes(saved.read) == saved.bytes, fuzzer, "the file read back saves to other bytes");
  return saved;
}

// The file exported by write() (from a NetworkDocument to text) and imported again by read() (from
// text to a NetworkDocument) gives back the same file bytes.
template <typename Write, typename Read>
void RequireExportedAndImportedAgain(const char* fuzzer, const SavedNetwork& saved, Write write, Read read) {
  std::string exported;
  try {
    exported = write(DocumentOfNetwork(saved.read));
  } catch (const std::exception& failure) {
    Require(false, fuzzer, "the imported network could not be exported", failure.what());
  }
  Network again;
  try {
    again = NetworkOfDocument(read(exported));
  } catch (const std::exception& failure) {
    Require(false, fuzzer, "the exported network is refused on import", failure.what());
  }
  Require(NetworkFileBytes(again) == saved.bytes, fuzzer, "exported and imported again, the file differs");
}

}  // namespace korvale::fuzzing
