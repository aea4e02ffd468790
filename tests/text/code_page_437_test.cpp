#include "text/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace korvale {
namespace {

TEST(Utf8ToCp437, ShowsEachCharacterAsItsByteAndEverythingElseAsAQuestionMark) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string shown;
  };
  const Case cases[] = {
      {"ASCII", "NET1.DAT", "NET1.DAT"},
      {"letters and signs of the code page", "\xC3\xBC\xC3\x89\xE2\x94\x82\xCF\x80", "\x81\x90\xB3\xE3"},
      {"a character the code page lacks", "a\xE2\x82\xAC" "b", "a?b"},
      {"control characters", "a\nb\x1B" "c\x7F", "a?b?c?"},
      {"a stray continuation byte", "a\x80" "b", "a?b"},
      {"a sequence cut short, then ASCII", "\xE2\x94" "x", "??x"},
      {"a sequence cut short at the end", "x\xC3", "x?"},
      {"an overlong form of '/'", "\xC0\xAF", "??"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"a four-byte character", "\xF0\x9F\x98\x80", "?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.shown) << c.what;
}

TEST(Utf8ToCp437, UndoesCp437ToUtf8ForEveryByteButZero) {
  std::string bytes;
  for (int byte = 1; byte < 0x100; ++byte) bytes += static_cast<char>(byte);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(bytes)), bytes);
}

}  // namespace
}  // namespace korvale
