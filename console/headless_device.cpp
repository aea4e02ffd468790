#include "console/headless_device.h"

namespace korvale {

void HeadlessDevice::Type(std::string_view text) {
  for (char ch : text) keys_.push_back(Key(1, ch));
}

void HeadlessDevice::Press(const Key& key) { keys_.push_back(key); }

void HeadlessDevice::TypeLine(std::string_view line) {
  Type(line);
  Press(keys::Enter);
}

void HeadlessDevice::set_clock(ClockReading reading) {
  date_ = reading;
  time_ = std::chrono::hours(reading.hour) + std::chrono::minutes(reading.minute) +
          std::chrono::seconds(reading.second);
}

ClockReading HeadlessDevice::clock() const {
  ClockReading reading = date_;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time_).count() % 86400;
  reading.hour = static_cast<int>(seconds / 3600);
  reading.minute = static_cast<int>(seconds / 60 % 60);
  reading.second = static_cast<int>(seconds % 60);
  return reading;
}

void HeadlessDevice::Present(const Screen& screen) {
  last_screen_ = &screen;
}

Key HeadlessDevice::ReadKey(bool wait) {
  if (keys_.empty()) {
    if (!wait) return "";
    throw ScriptExhausted("the key script ran out while the program waited for a key; screen:\n" +
                          (last_screen_ != nullptr ? ScreenDump(*last_screen_) : std::string()));
  }
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

ClockReading HeadlessDevice::Now() { return clock(); }

void HeadlessDevice::Sleep(std::chrono::milliseconds duration) { time_ += duration; }

std::string ScreenDump(const Screen& screen) {
  std::string dump;
  for (int r = 0; r < SCREEN_ROWS; ++r) {
    std::string line;
    for (const Cell& c : screen.cells[static_cast<std::size_t>(r)])
      line += (c.ch == 0) ? ' ' : static_cast<char>(c.ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (r + 1 < 10) dump += ' ';
    dump.append(std::to_string(r + 1)).append(1, '|').append(line).append(1, '\n');
  }
  return dump;
}

}  // namespace korvale
