/*
 * Binds the reader and writer of each form to common signatures in one constant table, which the
 * lookups below search from the top. Writing turns a Network into a NetworkDocument and then text,
 * except for dot, which takes the Network itself; reading runs the other way.
 */
#include "tool/exchange_formats.h"

#include <array>

#include "tool/dot_format.h"
#include "tool/graphml_format.h"
#include "tool/json_format.h"

namespace korvale {
namespace {

// A reader whose places lie inside the one input (a JSON pointer, a line and an element): its
// refusals, and those of the document it reads, are named by the input too.
template <NetworkDocument (*Read)(std::string_view)>
Network NamedRefusals(const ExchangeInput& input) {
  try {
    return NetworkOfDocument(Read(input.text));
  } catch (const ImportRefusal& refusal) {
    throw ImportRefusal(Place{input.name}, refusal.what());
  }
}

// An edge list's places name their file (the edge list or the node list) themselves.
Network ReadCsv(const ExchangeInput& input) {
  return NetworkOfDocument(DocumentOfCsv(CsvInput{input.text, input.name}, input.nodes));
}

// The writer is a template argument, so each instance is a plain function whose address fits the
// table's write pointer.
template <std::string (*Write)(const NetworkDocument&)>
std::string WriteDocument(const Network& network) {
  return Write(DocumentOfNetwork(network));
}

constexpr std::string_view JSON_ENDINGS[] = {".json"};
constexpr std::string_view GRAPHML_ENDINGS[] = {".graphml", ".xml"};
constexpr std::string_view CSV_ENDINGS[] = {".csv"};
constexpr std::string_view DOT_ENDINGS[] = {".dot", ".gv"};

// The spans point at the arrays above, and a null read is what keeps dot out of the readable
// names.
constexpr ExchangeFormat FORMATS[] = {
    {"json", JSON_ENDINGS, WriteDocument<NetworkJson>, NamedRefusals<DocumentOfJson>, false},
    {"graphml", GRAPHML_ENDINGS, WriteDocument<NetworkGraphml>, NamedRefusals<DocumentOfGraphml>, false},
    {"csv", CSV_ENDINGS, WriteDocument<EdgeListCsv>, ReadCsv, true},
    {"dot", DOT_ENDINGS, NetworkDot, nullptr, false},
};

// Only the text is lowered, so an ending with a capital would never match. For «net.GraphML» the
// comparison starts at index 3, 11 - 8.
bool EndsWith(std::string_view text, std::string_view ending) {
  // Without this the unsigned subtraction below would wrap round for a short path.
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    char ch = text[text.size() - ending.size() + i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const ExchangeFormat> ExchangeFormats() { return FORMATS; }

// Case counts here: «JSON» finds nothing.
const ExchangeFormat* ExchangeFormatNamed(std::string_view name) {
  for (const ExchangeFormat& format : FORMATS)
    if (format.name == name) return &format;
  return nullptr;
}

const ExchangeFormat* ExchangeFormatOfFile(std::string_view path) {
  for (const ExchangeFormat& format : FORMATS)
    for (std::string_view ending : format.endings)
      if (EndsWith(path, ending)) return &format;
  return nullptr;
}

std::string ExchangeFormatNames(bool readable_only) {
  std::string names;
  std::size_t listed = 0;
  std::size_t count = 0;
  // Counted beforehand, since the separator depends on which name is last.
  for (const ExchangeFormat& format : FORMATS) count += !readable_only || format.read != nullptr;
  for (const ExchangeFormat& format : FORMATS) {
    if (readable_only && format.read == nullptr) continue;
    // With three readable forms, graphml (listed 1) gets a comma and csv (listed 2, 2 + 1 == 3)
    // gets « or ».
    if (listed > 0) names += listed + 1 == count ? " or " : ", ";
    names += format.name;
    ++listed;
  }
  return names;
}

}  // namespace korvale
