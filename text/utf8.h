// UTF-8, the form text takes outside the program: on the terminal, on the command line and in the
// exchange formats. One decoder for every reader of whole texts; the key decoder, which gets its
// bytes one at a time as they are typed, keeps a streaming one of its own (terminal/key_decoder.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvale {

// Appends a character of the Basic Multilingual Plane (every character code page 437 shows) as UTF-8.
void AppendUtf8(std::string& out, char32_t ch);

// The character of the UTF-8 sequence at text[at] and its length in bytes. The length is 0 where
// no character starts there: a stray continuation byte, a sequence cut short, an overlong form, a
// surrogate or a code point beyond U+10FFFF.
struct Utf8Character {
  char32_t ch = 0;
  std::size_t length = 0;
};
Utf8Character DecodeUtf8(std::string_view text, std::size_t at);

// Whether the whole text is UTF-8: a character starts at every place DecodeUtf8 leads to.
bool IsUtf8(std::string_view text);

}  // namespace korvale
