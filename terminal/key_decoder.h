// The bytes a terminal sends, turned into the program's keys: a function of those bytes and of the
// terminal's own key strings, with no I/O.
//
// - Typed UTF-8 becomes the code page 437 byte of its character; a character without one is
//   dropped. An invalid byte is dropped alone: the bytes after it count as typed.
// - CR and LF are Enter, BS and DEL Backspace; other control codes are keys of their own.
// - Cursor, editing and function keys in every form terminals send them (CSI and SS3 sequences, in
//   normal and application mode, with or without modifiers, and the strings of the terminal's own
//   entry) become the two-character keys. Keys the program has no form for (F11, Shift-Tab, a
//   keypad's centre key) are dropped whole.
// - Sequences that are no keys are consumed whole and dropped: cursor-position and other reports,
//   mouse reports, focus events, bracketed-paste markers (the pasted text between them arrives as
//   typed), unknown CSI and SS3 sequences, and OSC, DCS, APC, PM and SOS strings.
// - ESC is the Escape key when the bytes pause after it, or when the byte after it begins no
//   sequence (that byte then counts as typed).
//
// The bytes may come with the moment of their arrival; what has begun then waits for its rest
// only so long from its last byte (a pause): ESCAPE_WAIT after a lone ESC, SEQUENCE_WAIT within a
// sequence or a UTF-8 character.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace korvale {

// A terminal's own string for one of the program's keys.
struct TerminalKeyString {
  std::string bytes;
  Key key;
};

// The escape sequences of a terminal entry for the program's keys, looked up by their terminfo
// names (kcuu1, kdch1, kf1 ...); lookup gives nullptr for a key the entry lacks.
std::vector<TerminalKeyString> TerminalKeyStrings(const std::function<const char*(const char*)>& lookup);

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // A lone ESC is the Escape key this long after it, so the bytes of a key may come up to this far
  // apart as well (over a slow or busy line); longer, and the user waits for Escape.
  static constexpr std::chrono::milliseconds ESCAPE_WAIT{150};
  // A sequence begun (ESC [ ...) or a UTF-8 character is never typed by hand: it is given long
  // enough to arrive whole.
  static constexpr std::chrono::milliseconds SEQUENCE_WAIT{500};

  explicit KeyDecoder(std::vector<TerminalKeyString> terminal_keys = {});

  // Takes the bytes as they arrive; every key they complete is appended to keys.
  void Feed(std::string_view bytes, std::deque<Key>& keys);
  // The same, the bytes having arrived at the moment given.
  void Feed(std::string_view bytes, Clock::time_point arrival, std::deque<Key>& keys);

  // By when the rest of what has begun must arrive; nullopt when nothing has begun.
  std::optional<Clock::time_point> Deadline() const;
  // The clock reads now: what has begun and is past its deadline is taken as after a pause.
  void Expire(Clock::time_point now, std::deque<Key>& keys);

  // No byte has come for a while: an ESC alone becomes the Escape key, anything else begun is
  // dropped.
  void Pause(std::deque<Key>& keys);

  // What the decoder holds that more bytes would complete: the caller waits a short while for
  // the rest of an ESC (a lone one is the Escape key) and longer for the rest of a sequence.
  enum class Pending { Nothing, Escape, Sequence };
  Pending pending() const;

  // Forgets whatever has begun.
  void Reset();

 private:
  enum class State { Ground, Utf8, Escape, Csi, LinuxFunction, Ss3, String, StringEscape, MouseX10 };

  void Step(unsigned char byte, std::deque<Key>& keys);
  void Ground(unsigned char byte, std::deque<Key>& keys);
  // A byte that cannot go on the sequence begun: the sequence is dropped, the byte starts afresh.
  void Abandon(unsigned char byte, std::deque<Key>& keys);
  // The sequence is complete: the terminal's own string, else the usual forms, else nothing.
  void Complete(std::deque<Key>& keys);
  // The sequence so far is one of the terminal's strings and no longer one begins with it.
  bool TerminalKeyDone(std::deque<Key>& keys);

  std::vector<TerminalKeyString> terminal_keys_;
  State state_ = State::Ground;
  std::string sequence_;   // the escape sequence so far, ESC first; never longer than a limit
  bool overlong_ = false;  // the sequence outgrew the limit: it is consumed but means nothing
  char32_t code_ = 0;      // the UTF-8 character so far
  int continuations_ = 0;  // continuation bytes it still needs
  unsigned char lowest_ = 0x80, highest_ = 0xBF;  // the range of the next continuation byte
  int mouse_bytes_ = 0;    // bytes of a legacy mouse report still to come
  Clock::time_point last_arrival_{};  // of the last bytes fed with their moment
};

}  // namespace korvale
