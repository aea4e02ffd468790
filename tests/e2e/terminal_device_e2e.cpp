// The terminal realisation of the console, seen through the probe (tests/e2e/probe): what keys
// become, how code page 437 and the palette are drawn, what is sent, and how it ends.
#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"

namespace korvale::e2e {
namespace {

SessionOptions Probe(std::vector<std::string> arguments = {}) {
  SessionOptions options;
  options.program = KORVALE_TERMINAL_PROBE;
  options.arguments = std::move(arguments);
  return options;
}

// The probe's screen stands, with the key line showing text.
::testing::AssertionResult KeyLine(TerminalSession& session, const std::string& text) {
  return session.WaitForText(15, 1, text + " ");
}

struct KeyCase {
  const char* name;
  std::variant<std::string, VTermKey> typed;  // bytes as typed, or a key as the terminal sends it
  std::string codes;                          // the key's character codes; empty: no key at all
};

TEST(TerminalDevice, KeysArriveInTheProgramsForm) {
  const std::vector<KeyCase> cases = {
      {"Enter", VTERM_KEY_ENTER, "13"},
      {"line feed", std::string("\n"), "13"},
      {"keypad Enter", VTERM_KEY_KP_ENTER, "13"},
      {"Backspace key", VTERM_KEY_BACKSPACE, "8"},
      {"DEL byte", std::string("\x7f"), "8"},
      {"Ctrl-H byte", std::string("\x08"), "8"},
      {"Escape", VTERM_KEY_ESCAPE, "27"},
      {"Ctrl-C", std::string("\x03"), "3"},
      {"Tab", VTERM_KEY_TAB, "9"},
      {"Up", VTERM_KEY_UP, "0 72"},
      {"Down", VTERM_KEY_DOWN, "0 80"},
      {"Left", VTERM_KEY_LEFT, "0 75"},
      {"Right", VTERM_KEY_RIGHT, "0 77"},
      {"Home", VTERM_KEY_HOME, "0 71"},
      {"End", VTERM_KEY_END, "0 79"},
      {"Page Up", VTERM_KEY_PAGEUP, "0 73"},
      {"Page Down", VTERM_KEY_PAGEDOWN, "0 81"},
      {"Insert", VTERM_KEY_INS, "0 82"},
      {"Delete", VTERM_KEY_DEL, "0 83"},
      {"F1", FunctionKey(1), "0 59"},
      {"F4", FunctionKey(4), "0 62"},
      {"F5", FunctionKey(5), "0 63"},
      {"F10", FunctionKey(10), "0 68"},
      {"letter", std::string("a"), "97"},
      {"e acute in UTF-8", std::string("\xc3\xa9"), "130"},
      {"pound sign in UTF-8", std::string("\xc2\xa3"), "156"},
      {"full block in UTF-8", std::string("\xe2\x96\x88"), "219"},
      {"euro sign: no code page 437 form", std::string("\xe2\x82\xac"), ""},
      {"F11: no PC form", FunctionKey(11), ""},
  };
  TerminalSession session(Probe());
  session.Start();
  ASSERT_TRUE(KeyLine(session, "Key 0:"));
  int keys_read = 0;
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.name);
    if (const auto* bytes = std::get_if<std::string>(&key.typed)) {
      session.Send(*bytes);
    } else {
      session.PressKey(std::get<VTermKey>(key.typed));
    }
    if (key.codes.empty()) {
      // Nothing came of it: the next key is the next one read.
      session.Send("z");
      ASSERT_TRUE(KeyLine(session, "Key " + std::to_string(++keys_read) + ": 122"));
    } else {
      ASSERT_TRUE(KeyLine(session, "Key " + std::to_string(++keys_read) + ": " + key.codes));
    }
  }
}

// Terminals whose Backspace sends BS, read through their own terminfo entries: either byte is
// Backspace, and each entry's own key strings are keys.
TEST(TerminalDevice, KeysOfTerminalsWhoseBackspaceSendsBs) {
  struct TerminalKeys {
    const char* term;
    std::vector<std::pair<std::string, std::string>> typed;  // bytes, the key's codes
  };
  const TerminalKeys terminals[] = {
      {"vt220", {{"\b", "8"}, {"\x7f", "8"}, {"\x1b[A", "0 72"}, {"\x1bOP", "0 59"}, {"\x1b[3~", "0 83"}}},
      {"ansi", {{"\b", "8"}, {"\x7f", "8"}, {"\x1b[L", "0 82"}, {"\x1b[H", "0 71"}}},
  };
  for (const TerminalKeys& terminal : terminals) {
    SCOPED_TRACE(terminal.term);
    SessionOptions options = Probe();
    options.term = terminal.term;
    TerminalSession session(options);
    session.Start();
    ASSERT_TRUE(KeyLine(session, "Key 0:"));
    int keys_read = 0;
    for (const auto& [bytes, codes] : terminal.typed) {
      session.Send(bytes);
      ASSERT_TRUE(KeyLine(session, "Key " + std::to_string(++keys_read) + ": " + codes));
    }
  }
}

TEST(TerminalDevice, CodePage437ShowsAsItsUnicodeGlyphs) {
  TerminalSession session(Probe());
  session.Start();
  ASSERT_TRUE(KeyLine(session, "Key 0:"));
  auto glyph = [&](int code) { return session.Cell(1 + code / 32, 1 + code % 32).ch; };
  const std::vector<std::pair<int, char32_t>> samples = {
      {0, U' '},      {1, U'\u263A'}, {3, U'\u2665'}, {13, U'\u266A'}, {27, U'\u2190'}, {32, U' '},
      {65, U'A'},     {126, U'~'},    {127, U'\u2302'}, {130, U'\u00E9'}, {156, U'\u00A3'},
      {176, U'\u2591'}, {196, U'\u2500'}, {219, U'\u2588'}, {220, U'\u2584'}, {223, U'\u2580'},
      {224, U'\u03B1'}, {227, U'\u03C0'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& [code, expected] : samples) EXPECT_EQ(glyph(code), expected) << "code " << code;
  // Every code has a glyph of its own: none is lost to a replacement character.
  std::set<char32_t> glyphs;
  for (int code = 1; code < 256; ++code)
    if (code != 32) glyphs.insert(glyph(code));
  EXPECT_EQ(glyphs.size(), 254u) << session.Dump();
}

struct PaletteCase {
  const char* term;
  bool bright_foregrounds;  // 16 foreground colours; otherwise bold for 8 to 15
  bool colour;
};

TEST(TerminalDevice, ColoursFollowTheTerminalsPalette) {
  for (const PaletteCase& terminal : {PaletteCase{"xterm-256color", true, true}, PaletteCase{"xterm", false, true},
                                      PaletteCase{"vt100", false, false}}) {
    SCOPED_TRACE(terminal.term);
    SessionOptions options = Probe();
    options.term = terminal.term;
    TerminalSession session(options);
    session.Start();
    ASSERT_TRUE(KeyLine(session, "Key 0:"));
    std::string wrong;
    for (int background = 0; background < 16; ++background)
      for (int foreground = 0; foreground < 16; ++foreground) {
        const CellInfo cell = session.Cell(10 + background / 4, 1 + 20 * (background % 4) + foreground);
        // Backgrounds 8 to 15 show as their dark colour and never blink.
        CellInfo expected{static_cast<char32_t>('A' + foreground), -1, -1, false};
        if (terminal.colour) {
          expected.foreground = PaletteIndexOf(terminal.bright_foregrounds ? foreground : foreground & 7);
          expected.background = PaletteIndexOf(background & 7);
        }
        expected.bold = !terminal.bright_foregrounds && foreground >= 8;
        if (cell.ch != expected.ch || cell.foreground != expected.foreground ||
            cell.background != expected.background || cell.bold != expected.bold)
          wrong += " " + std::to_string(foreground) + " on " + std::to_string(background) + " shows " +
                   std::to_string(cell.foreground) + " on " + std::to_string(cell.background) +
                   (cell.bold ? " bold;" : ";");
      }
    EXPECT_EQ(wrong, "");
  }
}

TEST(TerminalDevice, OnlyChangedCellsAreSent) {
  TerminalSession session(Probe());
  session.Start();
  ASSERT_TRUE(KeyLine(session, "Key 0:"));
  const std::size_t first_screen = session.bytes_received();
  // Each key draws the whole screen again in the console; only the key line differs.
  for (int key = 1; key <= 5; ++key) {
    session.Send("a");
    ASSERT_TRUE(KeyLine(session, "Key " + std::to_string(key) + ": 97"));
  }
  session.Pump(std::chrono::milliseconds{100});
  const std::size_t five_keys = session.bytes_received() - first_screen;
  EXPECT_GT(first_screen, 2000u);
  EXPECT_LT(five_keys, 5 * 60u);
}

TEST(TerminalDevice, StartedTooSmallItShowsTheScreenOnceEnlarged) {
  SessionOptions options = Probe();
  options.rows = 20;
  options.columns = 60;
  TerminalSession session(options);
  session.Start();
  ASSERT_TRUE(session.WaitForText(1, 1, "Please enlarge the terminal to 80 columns by 25 rows."));
  session.Send("xy");
  session.Resize(25, 80);
  ASSERT_TRUE(KeyLine(session, "Key 2: 121"));
  EXPECT_EQ(session.Cell(3, 2).ch, U'A');  // code 65 of the glyph rows
  EXPECT_EQ(session.Cell(13, 78).ch, U' ');
}

TEST(TerminalDevice, EveryEndRestoresTheTerminal) {
  {
    SCOPED_TRACE("normal end");
    TerminalSession session(Probe());
    session.Start();
    ASSERT_TRUE(KeyLine(session, "Key 0:"));
    session.Send("Q");
    EXPECT_EQ(session.WaitForExit(), Exited(0));
    EXPECT_TRUE(session.ModesRestored());
  }
  {
    SCOPED_TRACE("a failure nothing catches");
    TerminalSession session(Probe());
    session.Start();
    ASSERT_TRUE(KeyLine(session, "Key 0:"));
    session.Send("F");
    EXPECT_EQ(session.WaitForExit(), KilledBy(SIGABRT));
    EXPECT_TRUE(session.ModesRestored());
  }
  for (const char* mode : {"wait", "poll"}) {
    SCOPED_TRACE(std::string("terminal closed while reading keys by ") + mode);
    SessionOptions options = Probe({mode});
    options.block_hangup_signal = true;
    TerminalSession session(options);
    session.Start();
    ASSERT_TRUE(KeyLine(session, "Key 0:"));
    session.Hangup();
    EXPECT_EQ(session.WaitForExit(), Exited(1));
  }
}

}  // namespace
}  // namespace korvale::e2e
