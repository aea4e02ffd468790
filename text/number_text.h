// The number text form, and numbers read from typed text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvale {

// The screen and printer form: a sign place ("-" or a blank), the digits, one blank after them.
// Whole numbers print their decimal digits; singles are rounded to 7 significant digits, in fixed
// form («.5», «22222», «.0001234») or exponent form («1E+07», «1.234E-05»). No shown number is
// ever infinite or NaN: an infinity shows as the largest single of its sign, NaN as 0.
std::string NumberText(int number);
std::string NumberText(float number);

// The same without the sign blank and the trailing blank («.5», «-.25», «22222»): the file form.
std::string BareNumberText(int number);
std::string BareNumberText(float number);
void AppendBareNumberText(std::string& out, int number);
void AppendBareNumberText(std::string& out, float number);

// The bare form of a single written at out, with no allocation, for writers of millions of
// numbers (path listings); out has room for BARE_NUMBER_ROOM characters. Returns the end. Every
// bare form above comes from it.
inline constexpr int BARE_NUMBER_ROOM = 16;  // «-1.234568E+38» is the longest
char* WriteBareNumberText(char* out, float number);

// A number of the typed-number grammar at the very start of a text, no blank skipped: an optional
// sign, decimal digits with at most one point, and an optional exponent (E or D, an optional sign,
// digits; a letter without digits after it is no part of the number); or &H and hexadecimal
// digits, &O or & and octal digits. Letters count in either case; the locale plays no part.
struct ScannedNumber {
  std::size_t length = 0;  // the characters the number takes; 0 when the text starts with none
  double exact = 0;        // its value; infinite beyond the range of a double, 0 below it
  float single = 0;        // the nearest single; infinite beyond single precision, never -0
};
ScannedNumber ScanNumber(std::string_view text);

// The numeric value of a typed line: leading blanks, tabs and line feeds are skipped, then the
// number that ScanNumber finds. The number ends at the first character that cannot continue it (a
// blank included); a line without a number gives 0. A magnitude beyond single precision reads as
// the largest single of that sign. Never NaN, never infinite, never -0.
float NumberFromText(std::string_view text);

// The numeric-entry filter: keeps only the characters of "0123456789.-", in their order.
std::string KeepNumericChars(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour; nullopt when the result lies
// outside the 16-bit range (never wrapped).
std::optional<std::int16_t> RoundToWhole(float value);

}  // namespace korvale
