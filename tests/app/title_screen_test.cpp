#include "app/title_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/headless_device.h"

namespace korvale {
namespace {

const std::string SPACE_BAR_PROMPT =
    "                           Hit Space Bar To Continue                           ";  // 79 columns

// Keeps each distinct screen presented (one per page of the title screen) with the clock reading at
// which it was first shown. Fails a wait that spins (reads the clock without sleeping, or polls an
// empty key queue) or does not end.
class PageRecordingDevice : public HeadlessDevice {
 public:
  void Present(const Screen& screen) override {
    HeadlessDevice::Present(screen);
    if (pages.empty() || pages.back().cells != screen.cells) {
      pages.push_back(screen);
      shown_at.push_back(clock());
    }
  }
  Key ReadKey(bool wait) override {
    if (!wait && keys_left() == 0 && ++empty_polls_ > 100)
      throw std::logic_error("an empty key queue is polled in a spin");
    return HeadlessDevice::ReadKey(wait);
  }
  ClockReading Now() override {
    if (++readings_since_sleep_ > 100)
      throw std::logic_error("the clock is read without sleeping between readings");
    return HeadlessDevice::Now();
  }
  void Sleep(std::chrono::milliseconds duration) override {
    readings_since_sleep_ = 0;
    slept += duration;
    if (slept > std::chrono::minutes(2)) throw std::logic_error("the wait has not ended after two minutes");
    HeadlessDevice::Sleep(duration);
  }

  std::vector<Screen> pages;
  std::vector<ClockReading> shown_at;
  std::chrono::milliseconds slept{0};

 private:
  int readings_since_sleep_ = 0;
  int empty_polls_ = 0;
};

ClockReading Clock(int hour, int minute, int second) {
  return ClockReading{1991, 3, 14, hour, minute, second};
}

struct TitleRun {
  TitleRun() { device.set_clock(Clock(12, 0, 0)); }
  // False when the title screen still waited for a key as the key script ran out.
  bool Run() {
    try {
      ShowTitleScreen(console);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }
  PageRecordingDevice device;
  Console console{device};
};

Cell& At(Screen& screen, int row, int column) {
  return screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}
const Cell& At(const Screen& screen, int row, int column) {
  return screen.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell& c : screen.cells[static_cast<std::size_t>(row - 1)]) text += static_cast<char>(c.ch);
  return text;
}

struct CellRun {
  int row, column, count;
  std::uint8_t ch, foreground, background;
};

Screen Filled(std::uint8_t foreground, std::uint8_t background) {
  Screen screen;
  for (auto& row : screen.cells) row.fill(Cell{' ', foreground, background});
  return screen;
}

void Put(Screen& screen, const CellRun& run) {
  for (int i = 0; i < run.count; ++i)
    At(screen, run.row, run.column + i) = Cell{run.ch, run.foreground, run.background};
}

void Put(Screen& screen, int row, int column, const std::string& text, std::uint8_t foreground,
         std::uint8_t background) {
  for (std::size_t i = 0; i < text.size(); ++i)
    At(screen, row, column + static_cast<int>(i)) =
        Cell{static_cast<std::uint8_t>(text[i]), foreground, background};
}

std::string Describe(const Cell& cell) {
  return std::to_string(cell.ch) + " in " + std::to_string(cell.foreground) + " on " +
         std::to_string(cell.background);
}

// Every cell that differs, one a line; empty when the screens agree.
std::string Differences(const Screen& got, const Screen& expected) {
  std::string report;
  for (int r = 1; r <= SCREEN_ROWS; ++r)
    for (int c = 1; c <= SCREEN_COLUMNS; ++c)
      if (At(got, r, c) != At(expected, r, c))
        report += std::to_string(r) + "," + std::to_string(c) + ": " + Describe(At(got, r, c)) +
                  ", expected " + Describe(At(expected, r, c)) + "\n";
  return report;
}

TEST(TitleScreen, EmblemPageCellsAndColours) {
  TitleRun title;
  title.Run();
  ASSERT_FALSE(title.device.pages.empty());

  constexpr std::uint8_t LOWER = 220, UPPER = 223;
  Screen expected = Filled(2, 15);
  const CellRun blanks[] = {
      {2, 31, 16, ' ', 15, 2},
      {3, 31, 2, ' ', 15, 2},  {3, 46, 2, ' ', 15, 2},
      {4, 31, 2, ' ', 15, 2},  {4, 35, 1, ' ', 15, 2},  {4, 39, 1, ' ', 15, 2}, {4, 43, 1, ' ', 15, 2},
      {4, 47, 2, ' ', 15, 2},
      {5, 31, 2, ' ', 15, 2},  {5, 36, 1, ' ', 15, 2},  {5, 38, 1, ' ', 15, 2}, {5, 40, 1, ' ', 15, 2},
      {5, 42, 1, ' ', 15, 2},  {5, 47, 2, ' ', 15, 2},
      {6, 31, 2, ' ', 15, 2},  {6, 37, 1, ' ', 15, 2},  {6, 41, 1, ' ', 15, 2}, {6, 47, 2, ' ', 15, 2},
      {7, 31, 2, ' ', 15, 2},  {7, 46, 2, ' ', 15, 2},
      {8, 31, 16, ' ', 15, 2},
      {9, 31, 2, ' ', 15, 2},  {9, 35, 9, LOWER, 2, 15}, {9, 46, 2, ' ', 15, 2},
      {10, 31, 2, ' ', 15, 2}, {10, 35, 1, ' ', 15, 2}, {10, 47, 2, ' ', 15, 2},
      {11, 31, 2, ' ', 15, 2}, {11, 35, 1, ' ', 15, 2}, {11, 36, 7, UPPER, 2, 15}, {11, 47, 2, ' ', 15, 2},
      {12, 31, 2, ' ', 15, 2}, {12, 35, 1, ' ', 15, 2}, {12, 36, 8, LOWER, 2, 15}, {12, 47, 2, ' ', 15, 2},
      {13, 31, 2, ' ', 15, 2}, {13, 46, 2, ' ', 15, 2},
      {14, 31, 16, ' ', 15, 2},
  };
  for (const CellRun& run : blanks) Put(expected, run);
  Put(expected, 16, 31, "Q U I L L S T A R ", 15, 2);
  Put(expected, 18, 25, "QUILLSTAR PRESENTS", 4, 7);

  EXPECT_EQ(Differences(title.device.pages[0], expected), "");
}

TEST(TitleScreen, ProductTitlePage) {
  TitleRun title;
  title.Run();
  ASSERT_GE(title.device.pages.size(), 2u);
  const Screen& page = title.device.pages[1];

  // The maker's notice: one row of 1 on 15 from column 24.
  int notice_end = 24;
  while (notice_end <= SCREEN_COLUMNS && At(page, 13, notice_end).foreground == 1 &&
         At(page, 13, notice_end).background == 15)
    ++notice_end;
  ASSERT_GT(notice_end, 24);
  EXPECT_NE(At(page, 13, 24).ch, ' ') << "the notice starts at column 24";

  Screen expected = Filled(4, 7);
  Put(expected, 4, 20, "KORVALE - SHAREWARE VERSION", 14, 7);
  Put(expected, CellRun{5, 1, 78, ' ', 14, 7});
  Put(expected, 13, 24, RowText(page, 13).substr(23, static_cast<std::size_t>(notice_end - 24)), 1, 15);
  Put(expected, 16, 29, "QUILLSTAR", 1, 15);
  Put(expected, CellRun{17, 11, 61, ' ', 15, 0});
  EXPECT_EQ(Differences(page, expected), "");
}

TEST(TitleScreen, EquipmentPageRowsNineToTwelve) {
  TitleRun title;
  title.Run();
  ASSERT_GE(title.device.pages.size(), 3u);

  Screen expected = Filled(7, 0);
  Put(expected, 9, 1, "Equipment needed: 1) IBM-PC/XT/AT/386 or compatible.", 7, 0);
  Put(expected, 10, 1, "                  2) MS/PC-DOS 2.11 or greater.", 7, 0);
  Put(expected, 11, 1, "                  3) +512k RAM base memory; ", 7, 0);
  Put(expected, 12, 1, "                  4) Printer", 7, 0);
  Put(expected, 13, 1, SPACE_BAR_PROMPT, 1, 7);
  EXPECT_EQ(Differences(title.device.pages[2], expected), "");
}

TEST(TitleScreen, ThanksPageGivesTheFarewellTelephoneNumber) {
  TitleRun title;
  title.device.Type(" ");
  title.Run();
  ASSERT_GE(title.device.pages.size(), 4u);
  const Screen& page = title.device.pages[3];

  EXPECT_EQ(RowText(page, 1).substr(0, 44), "              We hope you find this to be   ");
  EXPECT_EQ(RowText(page, 2).substr(0, 44), "              useful in your work.          ");
  EXPECT_EQ(RowText(page, 5).substr(0, 36), "Send all inquiries and feedback to: ");
  for (int row : {1, 2, 5}) EXPECT_EQ(RowText(page, row).substr(44), std::string(36, ' ')) << "row " << row;
  for (int row : {3, 4, 6, 7, 12}) EXPECT_EQ(RowText(page, row), std::string(80, ' ')) << "row " << row;
  std::string address;
  for (int row = 8; row <= 11; ++row) {
    const std::string text = RowText(page, row);
    EXPECT_EQ(text.substr(0, 28), std::string(28, ' ')) << "row " << row;
    EXPECT_NE(text[28], ' ') << "row " << row << " starts at column 29";
    address += text;
  }
  EXPECT_EQ(RowText(page, 13), SPACE_BAR_PROMPT + " ");

  HeadlessDevice farewell_device;
  Console farewell(farewell_device);
  ShowFarewell(farewell);
  const std::string call = farewell.row_text(4);
  const std::size_t from = call.find("call ") + 5;
  const std::string telephone = call.substr(from, call.rfind('.') - from);
  EXPECT_NE(address.find(telephone), std::string::npos) << "telephone " << telephone;
}

TEST(TitleScreen, EndsOnAClearedScreenInWhiteOnBlack) {
  TitleRun title;
  title.device.Type("  ");
  ASSERT_TRUE(title.Run());
  EXPECT_EQ(title.device.pages.size(), 4u);
  EXPECT_EQ(Differences(title.console.screen(), Filled(7, 0)), "");
  EXPECT_EQ(title.console.colour(), colours::Ordinary);
  EXPECT_EQ(title.console.row(), 1);
  EXPECT_EQ(title.console.column(), 1);
}

TEST(TitleScreen, TimedPagesLastTwoAndThreeClockSeconds) {
  TitleRun title;
  title.device.set_clock(Clock(12, 0, 59));
  title.Run();
  ASSERT_GE(title.device.shown_at.size(), 3u);
  EXPECT_EQ(title.device.shown_at[0], Clock(12, 0, 59));
  EXPECT_EQ(title.device.shown_at[1], Clock(12, 1, 1));
  EXPECT_EQ(title.device.shown_at[2], Clock(12, 1, 4));
}

TEST(TitleScreen, KeysTypedEarlyAreTakenOnTheEquipmentPage) {
  // A space typed during the timed pages ends the equipment page at once; the thanks page waits.
  TitleRun title;
  title.device.Type("ab ");
  EXPECT_FALSE(title.Run());
  EXPECT_EQ(title.device.pages.size(), 4u);
  EXPECT_EQ(title.device.keys_left(), 0u);
}

TEST(TitleScreen, OnlyTheSpaceBarEndsAPage) {
  const Key others[] = {keys::Enter, keys::Escape, keys::Backspace, "a", "0", "\t", keys::Up,
                        keys::Function(1)};
  for (std::size_t page = 3; page <= 4; ++page) {
    TitleRun title;
    if (page == 4) title.device.Type(" ");
    for (const Key& key : others) title.device.Press(key);
    EXPECT_FALSE(title.Run()) << "page " << page;
    EXPECT_EQ(title.device.pages.size(), page);
    EXPECT_EQ(RowText(title.console.screen(), 13), SPACE_BAR_PROMPT + " ") << "page " << page;
    EXPECT_EQ(title.device.keys_left(), 0u);
  }
}

struct WaitCase {
  ClockReading start;
  std::chrono::milliseconds into_second;
  int seconds;
  ClockReading end;
};

TEST(WaitSeconds, CountsClockSecondsAcrossTheTurnOfAMinute) {
  using std::chrono::milliseconds;
  const WaitCase cases[] = {
      {Clock(12, 0, 59), milliseconds(0), 2, Clock(12, 1, 1)},
      {Clock(12, 0, 10), milliseconds(0), 3, Clock(12, 0, 13)},
      {Clock(12, 59, 58), milliseconds(0), 3, Clock(13, 0, 1)},
      {Clock(23, 59, 59), milliseconds(0), 2, Clock(0, 0, 1)},
      {Clock(12, 0, 10), milliseconds(950), 2, Clock(12, 0, 12)},  // 1.05 real seconds
      {Clock(12, 0, 58), milliseconds(999), 2, Clock(12, 1, 0)},
  };
  for (const WaitCase& c : cases) {
    PageRecordingDevice device;
    Console console(device);
    device.set_clock(c.start);
    device.Sleep(c.into_second);
    device.slept = milliseconds(0);
    WaitSeconds(console, c.seconds);
    const std::string label = std::to_string(c.start.minute) + ":" + std::to_string(c.start.second) + " + " +
                              std::to_string(c.seconds);
    EXPECT_EQ(device.clock(), c.end) << label;
    EXPECT_GT(device.slept, milliseconds(1000 * (c.seconds - 1))) << label;
    EXPECT_LE(device.slept, milliseconds(1000 * c.seconds)) << label;
  }
}

}  // namespace
}  // namespace korvale
