// A console device without a terminal: keys come from a script, the clock is set by hand.
#pragma once

#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/console.h"

namespace korvale {

// A blocking read found the key script empty. Deliberately not a StepFailure: no trap catches it.
class ScriptExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class HeadlessDevice : public ConsoleDevice {
 public:
  // Queues each character of text as a key of its own («12» then Enter is Type("12\r")).
  void Type(std::string_view text);
  // Queues one key (a one- or two-character key).
  void Press(const Key& key);
  // Queues a line and Enter.
  void TypeLine(std::string_view line);

  std::size_t keys_left() const { return keys_.size(); }
  void set_clock(ClockReading reading);
  ClockReading clock() const;

  void Present(const Screen& screen) override;
  Key ReadKey(bool wait) override;
  ClockReading Now() override;
  void Sleep(std::chrono::milliseconds duration) override;

 private:
  std::deque<Key> keys_;
  const Screen* last_screen_ = nullptr;
  // The clock as milliseconds since the day's midnight, on the date set.
  ClockReading date_{};
  std::chrono::milliseconds time_{0};
};

// The screen as text, one numbered row a line: the form failure messages show it in.
std::string ScreenDump(const Screen& screen);

}  // namespace korvale
