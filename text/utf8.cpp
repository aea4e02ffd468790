#include "text/utf8.h"

namespace korvale {

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

Utf8Character DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // Lead byte forms of 2, 3 and 4 byte sequences: the bits that mark them, the bits they carry,
  // and the least character each may encode.
  struct Form {
    unsigned char mark_mask, mark, value_mask;
    char32_t least;
  };
  constexpr Form FORMS[] = {{0xE0, 0xC0, 0x1F, 0x80}, {0xF0, 0xE0, 0x0F, 0x800}, {0xF8, 0xF0, 0x07, 0x10000}};
  std::size_t length = 2;
  for (const Form& form : FORMS) {
    if ((lead & form.mark_mask) == form.mark) break;
    ++length;
  }
  if (length > 4 || at + length > text.size()) return {};
  const Form& form = FORMS[length - 2];
  char32_t ch = lead & form.value_mask;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    ch = (ch << 6) | (byte(at + i) & 0x3F);
  }
  if (ch < form.least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {};
  return {ch, length};
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = DecodeUtf8(text, at).length;
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace korvale
