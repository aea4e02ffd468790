#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace korvale {
namespace {

using Keys = std::vector<Key>;

// Terminal entries as their terminfo sources give them (the keys the program knows).
const std::map<std::string, std::string> XTERM_256COLOR = {
    {"kcuu1", "\x1bOA"},  {"kcud1", "\x1bOB"},  {"kcuf1", "\x1bOC"},   {"kcub1", "\x1bOD"},
    {"khome", "\x1bOH"},  {"kend", "\x1bOF"},   {"kpp", "\x1b[5~"},    {"knp", "\x1b[6~"},
    {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kbs", "\x7f"},       {"kent", "\x1bOM"},
    {"kf1", "\x1bOP"},    {"kf2", "\x1bOQ"},    {"kf3", "\x1bOR"},     {"kf4", "\x1bOS"},
    {"kf5", "\x1b[15~"},  {"kf6", "\x1b[17~"},  {"kf10", "\x1b[21~"},
};
const std::map<std::string, std::string> VT220 = {
    {"kcuu1", "\x1b[A"},  {"kcud1", "\x1b[B"},  {"kcuf1", "\x1b[C"},  {"kcub1", "\x1b[D"},
    {"kich1", "\x1b[2~"}, {"kdch1", "\x1b[3~"}, {"kpp", "\x1b[5~"},   {"knp", "\x1b[6~"},
    {"kbs", "\b"},        {"kf1", "\x1bOP"},    {"kf4", "\x1bOS"},    {"kf6", "\x1b[17~"},
    {"kf10", "\x1b[21~"},
};
const std::map<std::string, std::string> ANSI = {
    {"kcuu1", "\x1b[A"}, {"kcud1", "\x1b[B"}, {"kcuf1", "\x1b[C"}, {"kcub1", "\x1b[D"},
    {"khome", "\x1b[H"}, {"kich1", "\x1b[L"}, {"kbs", "\b"},
};
// An entry whose keys are no CSI or SS3 sequences, and which gives BS to the Left key.
const std::map<std::string, std::string> VT52_LIKE = {
    {"kcuu1", "\x1b" "A"}, {"kcub1", "\b"}, {"kf1", "\x1bP"}, {"kbs", "\b"},
};

std::vector<TerminalKeyString> StringsOf(const std::map<std::string, std::string>& entry) {
  return TerminalKeyStrings([&](const char* name) -> const char* {
    const auto found = entry.find(name);
    return found == entry.end() ? nullptr : found->second.c_str();
  });
}

// The keys of the bytes fed at once, and a pause after them.
Keys Decode(const std::string& bytes, const std::map<std::string, std::string>& entry = XTERM_256COLOR) {
  KeyDecoder decoder(StringsOf(entry));
  std::deque<Key> keys;
  decoder.Feed(bytes, keys);
  decoder.Pause(keys);
  return Keys(keys.begin(), keys.end());
}

// The same bytes arriving one at a time.
Keys DecodeByteByByte(const std::string& bytes, const std::map<std::string, std::string>& entry = XTERM_256COLOR) {
  KeyDecoder decoder(StringsOf(entry));
  std::deque<Key> keys;
  for (char byte : bytes) decoder.Feed(std::string(1, byte), keys);
  decoder.Pause(keys);
  return Keys(keys.begin(), keys.end());
}

std::string Codes(const Keys& keys) {
  std::string codes;
  for (const Key& key : keys) {
    codes += "[";
    for (unsigned char ch : key) codes += (codes.back() == '[' ? "" : " ") + std::to_string(ch);
    codes += "]";
  }
  return codes;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

void ExpectDecoded(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(Decode(c.bytes)), Codes(c.keys));
    EXPECT_EQ(Codes(DecodeByteByByte(c.bytes)), Codes(c.keys)) << "fed one byte at a time";
  }
}

TEST(KeyDecoder, TypedBytesAndUtf8) {
  ExpectDecoded({
      {"letters and digits", "aZ7", {"a", "Z", "7"}},
      {"CR and LF are Enter", "\r\n", {keys::Enter, keys::Enter}},
      {"BS and DEL are Backspace", "\b\x7f", {keys::Backspace, keys::Backspace}},
      {"control codes are keys of their own", "\x03\t\x1a", {"\x03", "\t", "\x1a"}},
      {"two-byte character", "\xc3\xa9", {"\x82"}},
      {"three-byte character", "\xe2\x96\x88", {"\xdb"}},
      {"character without a code page 437 form", "\xe2\x82\xac" "a", {"a"}},
      {"four-byte character without a form", "\xf0\x9f\x98\x80" "a", {"a"}},
      {"an invalid byte is dropped alone", "A\xff" "BCDEFG", {"A", "B", "C", "D", "E", "F", "G"}},
      {"a lone continuation byte", "\x80" "a", {"a"}},
      {"a character cut short", "\xc3" "a\xe2\x96" "b", {"a", "b"}},
      {"a character cut short by ESC", "\xc3\x1b[A", {keys::Up}},
      {"overlong forms", "\xc0\xaf\xe0\x80\xaf" "a", {"a"}},
      {"a surrogate", "\xed\xa0\x80" "a", {"a"}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80" "a", {"a"}},
      {"a character cut short at the end", "a\xe2\x96", {"a"}},
  });
}

TEST(KeyDecoder, CursorEditingAndFunctionKeysInEveryUsualForm) {
  ExpectDecoded({
      {"cursor keys, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {keys::Up, keys::Down, keys::Right, keys::Left}},
      {"cursor keys, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD",
       {keys::Up, keys::Down, keys::Right, keys::Left}},
      {"modified cursor keys", "\x1b[1;5A\x1b[1;2D", {keys::Up, keys::Left}},
      {"Home and End", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~\x1b[1;5H",
       {keys::Home, keys::Home, keys::Home, keys::Home, keys::End, keys::End, keys::End, keys::End, keys::Home}},
      {"Insert, Delete, Page Up, Page Down", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~",
       {keys::Insert, keys::Delete, keys::PageUp, keys::PageDown, keys::Delete}},
      {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~\x1b[1;2P\x1b[1;5S",
       {keys::Function(1), keys::Function(2), keys::Function(3), keys::Function(4), keys::Function(1),
        keys::Function(4), keys::Function(1), keys::Function(4)}},
      {"F5 to F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {keys::Function(5), keys::Function(6), keys::Function(7), keys::Function(8), keys::Function(9),
        keys::Function(10)}},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[E", {keys::Function(1), keys::Function(5)}},
      {"application keypad", "\x1bOM\x1bOp\x1bOy\x1bOn\x1bOm", {keys::Enter, "0", "9", ".", "-"}},
      {"keys without a form: F11, F12, Shift-Tab, keypad centre", "\x1b[23~\x1b[24~\x1b[Z\x1b[E\x1bOE" "z",
       {"z"}},
  });
}

TEST(KeyDecoder, SequencesThatAreNoKeysAreConsumedWhole) {
  ExpectDecoded({
      {"cursor-position report", "\x1b[12;10R" "z", {"z"}},
      {"cursor-position report of row 1", "\x1b[1;2R" "z", {"z"}},
      {"SGR mouse press and release", "\x1b[<0;10;10M\x1b[<0;10;10m" "z", {"z"}},
      {"legacy mouse report", "\x1b[M !!" "z", {"z"}},
      {"legacy mouse report with high coordinates", "\x1b[M\x20\xff\xfe" "z", {"z"}},
      {"urxvt mouse report", "\x1b[32;10;10M" "z", {"z"}},
      {"focus in and out", "\x1b[I\x1b[O" "z", {"z"}},
      {"bracketed paste: the markers only", "\x1b[200~ab\x1b[201~", {"a", "b"}},
      {"device attributes", "\x1b[?64;1;2;6;9;15;18;21;22c" "z", {"z"}},
      {"mode report", "\x1b[?2004;2$y" "z", {"z"}},
      {"window report", "\x1b[8;25;80t" "z", {"z"}},
      {"keyboard protocol key", "\x1b[97;5u" "z", {"z"}},
      {"sub-parameters", "\x1b[1:2A" "z", {"z"}},
      {"unknown final byte", "\x1b[5n\x1b[q" "z", {"z"}},
      {"unknown SS3", "\x1bOZ" "z", {"z"}},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07" "z", {"z"}},
      {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\" "z", {"z"}},
      {"DCS", "\x1bP1$r0m\x1b\\" "z", {"z"}},
      {"APC, PM and SOS", "\x1b_G;OK\x1b\\\x1b^x\x1b\\\x1bXy\x1b\\" "z", {"z"}},
      {"a string holding UTF-8 and control codes", "\x1b]2;t\xc3\xa9\r\n\x1b\\" "z", {"z"}},
      {"an overlong sequence", "\x1b[" + std::string(300, '1') + "R" "z", {"z"}},
      {"an overlong string", "\x1b]" + std::string(5000, 'x') + "\x07" "z", {"z"}},
  });
}

TEST(KeyDecoder, EscapeAloneAndCutShortSequences) {
  ExpectDecoded({
      {"ESC alone once the bytes pause", "\x1b", {keys::Escape}},
      {"ESC and a byte that begins no sequence", "\x1bx", {keys::Escape, "x"}},
      {"ESC ESC and a key", "\x1b\x1b[A", {keys::Escape, keys::Up}},
      {"a sequence cut short by the next one", "\x1b[1\x1b[B", {keys::Down}},
      {"a sequence cut short by a control code", "\x1b[1\r", {keys::Enter}},
      {"CAN cancels a sequence", "\x1b[12\x18z", {"z"}},
      {"a string cut short by a key", "\x1b]0;title\x1b[A", {keys::Up}},
      {"a sequence unfinished when the bytes pause", "\x1b[12;1", {}},
  });
  // An unfinished sequence waits: a pause drops it, and what follows arrives as typed.
  KeyDecoder decoder;
  std::deque<Key> keys;
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Nothing);
  decoder.Feed("\x1b", keys);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Escape);
  decoder.Feed("[1", keys);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Sequence);
  decoder.Pause(keys);
  decoder.Feed("2\xc3", keys);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Sequence);
  decoder.Feed("\xa9", keys);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Nothing);
  EXPECT_EQ(Codes(Keys(keys.begin(), keys.end())), Codes({"2", "\x82"}));
}

// The bytes arriving a byte at a time, each gap after the one before; the decoder is told the
// time before each byte arrives and once more a gap after the last, as the terminal's reader tells
// it when it wakes.
Keys DecodeInTime(const std::string& bytes, std::chrono::milliseconds gap) {
  KeyDecoder decoder(StringsOf(XTERM_256COLOR));
  std::deque<Key> keys;
  KeyDecoder::Clock::time_point now{};
  for (char byte : bytes) {
    now += gap;
    decoder.Expire(now, keys);
    decoder.Feed(std::string(1, byte), now, keys);
  }
  decoder.Expire(now + gap, keys);
  return Keys(keys.begin(), keys.end());
}

// A lone Escape comes without a long wait, yet the bytes of a key that arrive slowly, as over a
// slow or busy line, stay one key.
TEST(KeyDecoder, EscapeAloneSoonAndSlowSequencesWhole) {
  using std::chrono::milliseconds;
  struct TimedCase {
    const char* name;
    std::string bytes;
    milliseconds gap;
    Keys keys;
  };
  const TimedCase cases[] = {
      {"a lone Escape within 150 ms", "\x1b", milliseconds(150), {keys::Escape}},
      {"two Escapes 150 ms apart", "\x1b\x1b", milliseconds(150), {keys::Escape, keys::Escape}},
      {"Up, 100 ms between bytes", "\x1b[A", milliseconds(100), {keys::Up}},
      {"F1 in SS3 form, 100 ms between bytes", "\x1bOP", milliseconds(100), {keys::Function(1)}},
      {"F5, 100 ms between bytes", "\x1b[15~", milliseconds(100), {keys::Function(5)}},
      {"a modified key, 100 ms between bytes", "\x1b[1;5A", milliseconds(100), {keys::Up}},
      {"a UTF-8 character, 100 ms between bytes", "\xe2\x96\x88", milliseconds(100), {"\xdb"}},
      {"ESC and [ 200 ms apart: Escape, then [ as typed", "\x1b[", milliseconds(200), {keys::Escape, "["}},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(DecodeInTime(c.bytes, c.gap)), Codes(c.keys));
  }

  // Until its deadline, a lone ESC waits for more.
  KeyDecoder decoder;
  std::deque<Key> keys;
  const KeyDecoder::Clock::time_point start{};
  EXPECT_FALSE(decoder.Deadline());
  decoder.Feed("\x1b", start, keys);
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_LE(*decoder.Deadline() - start, milliseconds(150));
  decoder.Expire(start + milliseconds(100), keys);
  EXPECT_TRUE(keys.empty());
  decoder.Feed("[", start + milliseconds(100), keys);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Sequence);
}

TEST(KeyDecoder, TerminalsOwnStringsAndItsBackspace) {
  struct TerminalCase {
    const char* name;
    const std::map<std::string, std::string>* entry;
    std::string bytes;
    Keys keys;
  };
  const TerminalCase cases[] = {
      // Backspace sends BS on vt220 and ansi, DEL on xterm; either byte is Backspace everywhere.
      {"vt220: BS and DEL", &VT220, "\b\x7f", {keys::Backspace, keys::Backspace}},
      {"ansi: BS and DEL", &ANSI, "\b\x7f", {keys::Backspace, keys::Backspace}},
      {"xterm: BS and DEL", &XTERM_256COLOR, "\b\x7f", {keys::Backspace, keys::Backspace}},
      {"vt220: its keys", &VT220, "\x1b[A\x1bOP\x1b[3~\x1b[21~",
       {keys::Up, keys::Function(1), keys::Delete, keys::Function(10)}},
      {"ansi: Insert is CSI L", &ANSI, "\x1b[L\x1b[H", {keys::Insert, keys::Home}},
      {"xterm: CSI L is no key", &XTERM_256COLOR, "\x1b[L" "z", {"z"}},
      {"strings that are no CSI or SS3 sequences", &VT52_LIKE, "\x1b" "A\x1bP", {keys::Up, keys::Function(1)}},
      {"a BS that the entry gives to Left is still Backspace", &VT52_LIKE, "\b", {keys::Backspace}},
      {"without the entry, ESC P begins a DCS string", &XTERM_256COLOR, "\x1bP" "q\x1b\\z", {"z"}},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(Decode(c.bytes, *c.entry)), Codes(c.keys));
    EXPECT_EQ(Codes(DecodeByteByByte(c.bytes, *c.entry)), Codes(c.keys));
  }
}

TEST(KeyDecoder, TerminalKeyStringsTakeTheEntrysEscapeSequencesByName) {
  const std::vector<TerminalKeyString> strings = StringsOf(ANSI);
  std::map<std::string, std::string> found;
  for (const TerminalKeyString& string : strings) found[string.bytes] = Codes({string.key});
  const std::map<std::string, std::string> expected = {
      {"\x1b[A", Codes({keys::Up})},   {"\x1b[B", Codes({keys::Down})}, {"\x1b[C", Codes({keys::Right})},
      {"\x1b[D", Codes({keys::Left})}, {"\x1b[H", Codes({keys::Home})}, {"\x1b[L", Codes({keys::Insert})},
  };
  EXPECT_EQ(found, expected) << "kbs, a single byte, is read as itself";
}

}  // namespace
}  // namespace korvale
