// Numbers as the exchange formats and the path listings write and read them.
//
// The writers put their digits straight into a caller's buffer, with no allocation, because a path
// listing writes one sum per path, millions of times; the bare number text form's own writer is
// the text layer's (WriteBareNumberText).
#pragma once

#include <optional>
#include <string_view>

#include "text/number_text.h"  // WriteBareNumberText, the bare number text form

namespace korvale {

// Room enough for any number the writers below produce.
inline constexpr int NUMBER_ROOM = 32;

// The shortest decimal form that reads back as the same single («0.5», «-2.25», «1e+07»,
// «3.4028235e+38»): a JSON number, and a double for every tool that reads one.
char* WriteShortestSingle(char* out, float value);

// A single written in decimal («0.5», «.5», «+1», «-2.25e3», «1E+07»), blanks around it allowed;
// nullopt for anything else (hexadecimal, «inf», «nan», text after the number). A magnitude beyond
// single precision reads as an infinity, for the caller to refuse; one too small for it reads as the
// nearest single, 0 at the least. -0 reads as 0.
std::optional<float> ParseDecimalSingle(std::string_view text);

// A whole number in decimal digits, blanks around it allowed, an optional sign; nullopt for
// anything else or beyond the range of long long.
std::optional<long long> ParseWholeNumber(std::string_view text);

}  // namespace korvale
