// Bytes from the terminal that are no keys, at the menu and in a typed line: reports, mouse and
// focus events, paste markers, terminal strings and invalid UTF-8 change nothing, and the keys
// around them arrive as typed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/terminal_session.h"
#include "support/menu_keys.h"

namespace korvale::e2e {
namespace {

// What a terminal may send unasked; none of it is a key of the program's.
const std::vector<std::string> NO_KEYS = {
    "\x1b[12;10R",                      // cursor-position report (12 would be a command)
    "\x1b[<0;10;10M", "\x1b[<0;10;10m",  // mouse press and release (10 would be a command)
    "\x1b[M\x20\x2a\x2b",               // a legacy mouse report
    "\x1b[I", "\x1b[O",                 // focus in and out
    "\x1b[200~\x1b[201~",               // an empty paste
    "\x1b]11;rgb:0000/0000/0000\x1b\\",  // a colour report
    "\x1bP1$r0m\x1b\\",                  // a status-string report
    "\x1b[?64;1;2c",                    // device attributes
    "\xff\xfe\x80",                     // bytes that are never UTF-8
};

TEST(StrayInputInTerminal, NothingButKeysChoosesAtTheMenu) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  for (const std::string& bytes : NO_KEYS) session.Send(bytes);
  // A cursor key starts a new pass at once: the 17 after it is a whole choice.
  session.PressKey(VTERM_KEY_UP);
  session.Send(QuitChoice());
  ASSERT_TRUE(session.WaitForText(12, 1, "Quit program (have you saved/resaved your work?)"));
  session.Send("y");
  EXPECT_EQ(session.WaitForExit(), Exited(0));
}

TEST(StrayInputInTerminal, ALineTakesTheTypedCharactersAroundThem) {
  TerminalSession session;
  ASSERT_TRUE(session.StartAtMenu());
  session.Send("01");
  ASSERT_TRUE(session.WaitForText(14, 1, "is this what is wanted (Y/N)?"));
  session.Send("y");
  ASSERT_TRUE(session.WaitForText(13, 1, "enter ENDX when done."));
  // Written at once, as a burst of typing: one invalid byte is dropped alone.
  session.Send("A\xff" "BCDEFG");
  for (const std::string& bytes : NO_KEYS) session.Send(bytes + "x");
  // Pasted text arrives as typed, its markers do not.
  session.Send("\x1b[200~pasted\x1b[201~");
  const std::string typed = "ABCDEFG" + std::string(NO_KEYS.size(), 'x') + "pasted";
  ASSERT_TRUE(session.WaitForText(14, 1, typed)) << session.Dump();
  EXPECT_EQ(session.Text(14, 1 + static_cast<int>(typed.size()), 10), std::string(10, ' '));
}

}  // namespace
}  // namespace korvale::e2e
