// What the importers' fuzzers check of every input, whatever its form: the importer either builds
// tables or refuses with an ImportRefusal that names the place in the input; nothing else escapes. Tables it builds save
// to a network file that the program's own reader takes, and that saves again to the same bytes.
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

// The tables import() builds (it returns a NetworkDocument), or nullopt for a refusal, whose message
// names_place(std::string_view) takes for one that begins with a place of the form.
template <typename Import, typename NamesPlace>
std::optional<NetworkTables> ImportedTables(const char* fuzzer, Import import, NamesPlace names_place) {
  try {
    return TablesOfDocument(import());
  } catch (const ImportRefusal& refusal) {
    Require(names_place(std::string_view(refusal.what())), fuzzer, "a refusal that names no place", refusal.what());
    return std::nullopt;
  } catch (const std::exception& other) {
    Require(false, fuzzer, "a failure other than a refusal", other.what());
  }
  return std::nullopt;
}

// The file bytes of imported tables, once the program's reader has taken them back, and the tables
// it read, which save to the same bytes.
struct SavedNetwork {
  std::string bytes;
  NetworkTables read;
};

inline SavedNetwork SavedAndReadBack(const char* fuzzer, const NetworkTables& tables) {
  SavedNetwork saved{NetworkFileBytes(tables), {}};
  try {
    saved.read = ParseNetworkFile(saved.bytes);
  } catch (const NetworkFileFault& fault) {
    Require(false, fuzzer, "an imported network saved to a file the program refuses", fault.what());
  }
  Require(saved.read.NodeTable == tables.NodeTable, fuzzer, "node table changed by the file");
  Require(saved.read.LinkTable == tables.LinkTable, fuzzer, "link table changed by the file");
  Require(saved.read.DescriptionTable == tables.DescriptionTable, fuzzer, "descriptions changed by the file");
  Require(NetworkFileBytes(saved.read) == saved.bytes, fuzzer, "the file read back saves to other bytes");
  return saved;
}

// The file exported by write() (from a NetworkDocument to text) and imported again by read() (from
// text to a NetworkDocument) gives back the same file bytes.
template <typename Write, typename Read>
void RequireExportedAndImportedAgain(const char* fuzzer, const SavedNetwork& saved, Write write, Read read) {
  std::string exported;
  try {
    exported = write(DocumentOfTables(saved.read));
  } catch (const std::exception& failure) {
    Require(false, fuzzer, "the imported network could not be exported", failure.what());
  }
  NetworkTables again;
  try {
    again = TablesOfDocument(read(exported));
  } catch (const std::exception& failure) {
    Require(false, fuzzer, "the exported network is refused on import", failure.what());
  }
  Require(NetworkFileBytes(again) == saved.bytes, fuzzer, "exported and imported again, the file differs");
}

}  // namespace korvale::fuzzing
