// Code page 437 at the edges of the program: inside, text is code page 437 bytes; it becomes
// Unicode only where it is drawn or printed, and typed Unicode becomes a byte only where it is read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace korvale {

// The Unicode character each byte shows as; code 0 shows as a blank.
extern const std::array<char32_t, 256> CP437_TO_UNICODE;

// The byte of a Unicode character, or nullopt when code page 437 has no form for it.
std::optional<unsigned char> UnicodeToCp437(char32_t ch);

// Code page 437 text as UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 text (such as a path from the command line) in code page 437, for showing: a character
// without a code page 437 form, a control character and each byte of a malformed sequence become «?».
std::string Utf8ToCp437(std::string_view text);

}  // namespace korvale
