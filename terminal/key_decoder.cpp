#include "terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "text/code_page_437.h"

namespace korvale {
namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;
constexpr std::size_t SEQUENCE_LIMIT = 64;  // longer sequences are consumed without being kept

bool IsParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool IsIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x2F; }
bool IsFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }

struct Parameters {
  bool usable = true;      // plain numbers separated by semicolons, no private marker
  std::vector<int> values;  // an empty field reads as 0
  int First() const { return values.empty() ? 0 : values[0]; }
  // No parameter, or 1 with at most a modifier after it: the form of an unmodified or a modified
  // cursor key («CSI A», «CSI 1;5A»).
  bool PlainOrModified() const { return values.empty() || (values[0] == 1 && values.size() <= 2); }
};

Parameters ParametersOf(std::string_view text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  int value = 0;
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      value = std::min(value * 10 + (ch - '0'), 100000);
    } else if (ch == ';') {
      parameters.values.push_back(value);
      value = 0;
    } else {
      parameters.usable = false;  // a private marker (< = > ?) or a sub-parameter (:)
      return parameters;
    }
  }
  parameters.values.push_back(value);
  return parameters;
}

// «CSI n ~»: the editing keys and F1 to F10 of VT220-style keyboards.
std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return keys::Home;
    case 2: return keys::Insert;
    case 3: return keys::Delete;
    case 4: case 8: return keys::End;
    case 5: return keys::PageUp;
    case 6: return keys::PageDown;
    case 11: case 12: case 13: case 14: case 15: return keys::Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::Function(n - 11);
    default: return std::nullopt;  // F11 and beyond, paste markers (200, 201), anything else
  }
}

// The final byte of a cursor key in CSI or SS3 form.
std::optional<Key> CursorKey(char final) {
  switch (final) {
    case 'A': return keys::Up;
    case 'B': return keys::Down;
    case 'C': return keys::Right;
    case 'D': return keys::Left;
    case 'H': return keys::Home;
    case 'F': return keys::End;
    default: return std::nullopt;
  }
}

// F1 to F4 as «CSI 1;m P» (modified) or «SS3 P»; R is left out of CSI, where it is a report.
std::optional<Key> FirstFunctionKey(char final) {
  switch (final) {
    case 'P': return keys::Function(1);
    case 'Q': return keys::Function(2);
    case 'R': return keys::Function(3);
    case 'S': return keys::Function(4);
    default: return std::nullopt;
  }
}

// «ESC [ params intermediates final»: the usual forms of keys, or nothing for everything else
// (reports, mouse and focus events, paste markers, unknown sequences).
std::optional<Key> CsiKey(std::string_view sequence) {
  const char final = sequence.back();
  std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (!body.empty() && IsIntermediate(static_cast<unsigned char>(body.back()))) return std::nullopt;
  const Parameters parameters = ParametersOf(body);
  if (!parameters.usable) return std::nullopt;
  if (final == '~') return TildeKey(parameters.First());
  if (!parameters.PlainOrModified()) return std::nullopt;
  if (const auto key = CursorKey(final)) return key;
  if (final == 'R') return std::nullopt;  // a cursor-position report, never F3
  return FirstFunctionKey(final);
}

// «ESC O [params] final»: application-mode cursor keys, F1 to F4, and the application keypad.
std::optional<Key> Ss3Key(std::string_view sequence) {
  const char final = sequence.back();
  if (const auto key = CursorKey(final)) return key;
  if (const auto key = FirstFunctionKey(final)) return key;
  if (final == 'M') return keys::Enter;
  if (final >= 'p' && final <= 'y') return Key(1, static_cast<char>('0' + (final - 'p')));
  constexpr std::pair<char, char> KEYPAD[] = {{'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'},
                                              {'n', '.'}, {'o', '/'}, {'X', '='}};
  for (const auto& [code, ch] : KEYPAD)
    if (final == code) return Key(1, ch);
  return std::nullopt;
}

// «ESC [ [ A» to «ESC [ [ E»: F1 to F5 of the Linux console.
std::optional<Key> LinuxFunctionKey(std::string_view sequence) {
  const char final = sequence.back();
  if (final >= 'A' && final <= 'E') return keys::Function(1 + (final - 'A'));
  return std::nullopt;
}

}  // namespace

std::vector<TerminalKeyString> TerminalKeyStrings(const std::function<const char*(const char*)>& lookup) {
  const std::pair<const char*, Key> capabilities[] = {
      {"kcuu1", keys::Up},        {"kcud1", keys::Down},     {"kcub1", keys::Left},
      {"kcuf1", keys::Right},     {"khome", keys::Home},     {"kend", keys::End},
      {"kpp", keys::PageUp},      {"knp", keys::PageDown},   {"kich1", keys::Insert},
      {"kdch1", keys::Delete},    {"kent", keys::Enter},
      {"kf1", keys::Function(1)}, {"kf2", keys::Function(2)}, {"kf3", keys::Function(3)},
      {"kf4", keys::Function(4)}, {"kf5", keys::Function(5)}, {"kf6", keys::Function(6)},
      {"kf7", keys::Function(7)}, {"kf8", keys::Function(8)}, {"kf9", keys::Function(9)},
      {"kf10", keys::Function(10)},
  };
  std::vector<TerminalKeyString> strings;
  for (const auto& [name, key] : capabilities) {
    // Only escape sequences: a single control byte is read as itself, so that BS and DEL are
    // Backspace and CR and LF Enter whatever else an entry gives them to (some give BS to Left).
    const char* bytes = lookup(name);
    if (bytes != nullptr && bytes[0] == '\x1b' && bytes[1] != '\0') strings.push_back({bytes, key});
  }
  return strings;
}

KeyDecoder::KeyDecoder(std::vector<TerminalKeyString> terminal_keys) : terminal_keys_(std::move(terminal_keys)) {}

void KeyDecoder::Feed(std::string_view bytes, std::deque<Key>& keys) {
  for (char ch : bytes) Step(static_cast<unsigned char>(ch), keys);
}

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point arrival, std::deque<Key>& keys) {
  last_arrival_ = arrival;
  Feed(bytes, keys);
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  switch (pending()) {
    case Pending::Nothing: return std::nullopt;
    case Pending::Escape: return last_arrival_ + ESCAPE_WAIT;
    case Pending::Sequence: return last_arrival_ + SEQUENCE_WAIT;
  }
  return std::nullopt;
}

void KeyDecoder::Expire(Clock::time_point now, std::deque<Key>& keys) {
  const std::optional<Clock::time_point> deadline = Deadline();
  if (deadline && now >= *deadline) Pause(keys);
}

void KeyDecoder::Pause(std::deque<Key>& keys) {
  if (state_ == State::Escape && sequence_.size() == 1) keys.push_back(keys::Escape);
  Reset();
}

KeyDecoder::Pending KeyDecoder::pending() const {
  if (state_ == State::Ground) return Pending::Nothing;
  if (state_ == State::Escape && sequence_.size() == 1) return Pending::Escape;
  return Pending::Sequence;
}

void KeyDecoder::Reset() {
  state_ = State::Ground;
  sequence_.clear();
  overlong_ = false;
  continuations_ = 0;
  mouse_bytes_ = 0;
}

void KeyDecoder::Ground(unsigned char byte, std::deque<Key>& keys) {
  if (byte == ESC) {
    state_ = State::Escape;
    sequence_.assign(1, static_cast<char>(ESC));
    overlong_ = false;
    return;
  }
  if (byte < 0x80) {
    if (byte == '\r' || byte == '\n') {
      keys.push_back(keys::Enter);
    } else if (byte == 0x08 || byte == 0x7F) {
      keys.push_back(keys::Backspace);
    } else {
      keys.push_back(Key(1, static_cast<char>(byte)));
    }
    return;
  }
  // The first byte of a UTF-8 character: how many continuation bytes follow, and the range of the
  // first of them (which rules out overlong forms, surrogates and code points beyond U+10FFFF).
  // The same characters as DecodeUtf8 (text/utf8.h) takes, decoded apart from it: typed bytes come
  // one at a time, a character's rest may come later or never, and a byte that cuts it short counts
  // as typed; DecodeUtf8 wants the whole sequence at hand.
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuations_ = 1;
    code_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuations_ = 2;
    code_ = byte & 0x0F;
    if (byte == 0xE0) lowest_ = 0xA0;
    if (byte == 0xED) highest_ = 0x9F;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuations_ = 3;
    code_ = byte & 0x07;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;
  } else {
    return;  // never valid in UTF-8: dropped alone
  }
  state_ = State::Utf8;
}

void KeyDecoder::Abandon(unsigned char byte, std::deque<Key>& keys) {
  Reset();
  Ground(byte, keys);
}

bool KeyDecoder::TerminalKeyDone(std::deque<Key>& keys) {
  const TerminalKeyString* exact = nullptr;
  for (const TerminalKeyString& string : terminal_keys_) {
    if (string.bytes == sequence_) {
      exact = &string;
    } else if (string.bytes.size() > sequence_.size() && string.bytes.starts_with(sequence_)) {
      return false;  // a longer string may still come
    }
  }
  if (exact == nullptr) return false;
  keys.push_back(exact->key);
  Reset();
  return true;
}

void KeyDecoder::Complete(std::deque<Key>& keys) {
  std::optional<Key> key;
  if (!overlong_) {
    for (const TerminalKeyString& string : terminal_keys_)
      if (string.bytes == sequence_) key = string.key;
    if (!key) {
      if (state_ == State::Csi) key = CsiKey(sequence_);
      if (state_ == State::Ss3) key = Ss3Key(sequence_);
      if (state_ == State::LinuxFunction) key = LinuxFunctionKey(sequence_);
    }
  }
  Reset();
  if (key) keys.push_back(*key);
}

void KeyDecoder::Step(unsigned char byte, std::deque<Key>& keys) {
  const bool in_sequence = state_ == State::Escape || state_ == State::Csi || state_ == State::LinuxFunction ||
                           state_ == State::Ss3;
  if (in_sequence) {
    if (byte == ESC && state_ != State::Escape) {  // a new sequence cuts the one begun short
      Abandon(byte, keys);
      return;
    }
    if (byte == CAN || byte == SUB) {  // cancels the sequence
      Reset();
      return;
    }
    if (sequence_.size() < SEQUENCE_LIMIT) {
      sequence_ += static_cast<char>(byte);
    } else {
      overlong_ = true;
    }
  }

  switch (state_) {
    case State::Ground:
      Ground(byte, keys);
      return;

    case State::Utf8:
      if (byte < lowest_ || byte > highest_) {  // the character is cut short: dropped
        Abandon(byte, keys);
        return;
      }
      code_ = (code_ << 6) | (byte & 0x3F);
      lowest_ = 0x80;
      highest_ = 0xBF;
      if (--continuations_ > 0) return;
      state_ = State::Ground;
      if (const auto cp437 = UnicodeToCp437(code_)) keys.push_back(Key(1, static_cast<char>(*cp437)));
      return;

    case State::Escape:
      if (TerminalKeyDone(keys)) return;
      switch (byte) {
        case '[': state_ = State::Csi; return;
        case 'O': state_ = State::Ss3; return;
        case ']': case 'P': case '_': case '^': case 'X': state_ = State::String; return;
        case ESC:  // the first ESC was the Escape key; the second may begin a sequence
          keys.push_back(keys::Escape);
          sequence_.assign(1, static_cast<char>(ESC));
          return;
        default:
          keys.push_back(keys::Escape);
          Abandon(byte, keys);
          return;
      }

    case State::Csi:
      if (TerminalKeyDone(keys)) return;
      if (sequence_ == "\x1b[[") {
        state_ = State::LinuxFunction;
        return;
      }
      if (IsParameter(byte) || IsIntermediate(byte)) return;
      if (!IsFinal(byte)) {
        Abandon(byte, keys);
        return;
      }
      if (sequence_ == "\x1b[M") {  // a legacy mouse report: three bytes of its own follow
        Reset();
        state_ = State::MouseX10;
        mouse_bytes_ = 3;
        return;
      }
      Complete(keys);
      return;

    case State::LinuxFunction:
    case State::Ss3:
      if (TerminalKeyDone(keys)) return;
      if (state_ == State::Ss3 && IsParameter(byte)) return;  // a modifier before the final byte
      if (!IsFinal(byte)) {
        Abandon(byte, keys);
        return;
      }
      Complete(keys);
      return;

    case State::String:  // OSC, DCS, APC, PM, SOS: up to BEL or ST (ESC \); nothing of it is kept
      if (byte == BEL || byte == CAN || byte == SUB) {
        Reset();
      } else if (byte == ESC) {
        state_ = State::StringEscape;
      }
      return;

    case State::StringEscape:
      if (byte == '\\') {
        Reset();
        return;
      }
      // The string ended without its terminator; the ESC begins something new.
      Reset();
      Ground(ESC, keys);
      Step(byte, keys);
      return;

    case State::MouseX10:
      if (--mouse_bytes_ == 0) Reset();
      return;
  }
}

}  // namespace korvale
