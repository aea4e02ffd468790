#include "app/title_screen.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace korvale {
namespace {

constexpr std::uint8_t LOWER_HALF_BLOCK = 220;
constexpr std::uint8_t UPPER_HALF_BLOCK = 223;

// Short enough that the timed pages end close to their second, long enough not to load a core.
constexpr std::chrono::milliseconds CLOCK_READING_INTERVAL{50};

// One group of the emblem's blank cells, in the emblem's colours.
void EmblemBlanks(Console& console, int row, int column, int count, Ending ending = Ending::LineEnd) {
  console.MoveCursor(row, column);
  console.PrintText(std::string(static_cast<std::size_t>(count), ' '), ending);
}

struct BlankGroup {
  int column;
  int count;
};

// The groups of blanks of one emblem row, left to right.
void EmblemRow(Console& console, int row, std::initializer_list<BlankGroup> groups) {
  for (const BlankGroup& group : groups) EmblemBlanks(console, row, group.column, group.count);
}

// A run of half blocks in the emblem page's colours from the print position; the emblem's colours
// are set again after it.
void EmblemHalfBlocks(Console& console, std::uint8_t block, int count) {
  console.SetColour(colours::EmblemGround);
  for (int i = 0; i < count; ++i) console.PrintText(std::string(1, static_cast<char>(block)), Ending::Tight);
  console.PrintText("", Ending::LineEnd);
  console.SetColour(colours::Emblem);
}

void ShowEmblemPage(Console& console) {
  console.ClearScreen();
  console.SetColour(colours::EmblemGround);
  console.ClearScreen();

  console.SetColour(colours::Emblem);
  EmblemRow(console, 2, {{31, 16}});
  EmblemRow(console, 3, {{31, 2}, {46, 2}});
  EmblemRow(console, 4, {{31, 2}, {35, 1}, {39, 1}, {43, 1}, {47, 2}});
  EmblemRow(console, 5, {{31, 2}, {36, 1}, {38, 1}, {40, 1}, {42, 1}, {47, 2}});
  EmblemRow(console, 6, {{31, 2}, {37, 1}, {41, 1}, {47, 2}});
  EmblemRow(console, 7, {{31, 2}, {46, 2}});
  EmblemRow(console, 8, {{31, 16}});

  EmblemRow(console, 9, {{31, 2}});
  console.MoveCursor(9, 35);
  EmblemHalfBlocks(console, LOWER_HALF_BLOCK, 9);
  EmblemRow(console, 9, {{46, 2}});

  EmblemRow(console, 10, {{31, 2}, {35, 1}, {47, 2}});

  EmblemRow(console, 11, {{31, 2}});
  EmblemBlanks(console, 11, 35, 1, Ending::Tight);
  EmblemHalfBlocks(console, UPPER_HALF_BLOCK, 7);
  EmblemRow(console, 11, {{47, 2}});

  EmblemRow(console, 12, {{31, 2}, {35, 1}});
  console.MoveCursor(12, 36);
  EmblemHalfBlocks(console, LOWER_HALF_BLOCK, 8);
  EmblemRow(console, 12, {{47, 2}});

  EmblemRow(console, 13, {{31, 2}, {46, 2}});
  EmblemRow(console, 14, {{31, 16}});

  console.MoveCursor(16, 31);
  console.PrintText("Q U I L L S T A R ", Ending::LineEnd);
  console.SetColour(colours::Presents);
  console.MoveCursor(18, 25);
  console.PrintText("QUILLSTAR PRESENTS", Ending::LineEnd);
  WaitSeconds(console, 2);
}

void ShowProductTitlePage(Console& console) {
  console.ClearScreen();
  console.MoveCursor(4, 20);
  console.SetColour(colours::TitleBar);
  console.PrintText("KORVALE - SHAREWARE VERSION", Ending::LineEnd);
  console.PrintText(std::string(78, ' '), Ending::LineEnd);
  console.SetColour(colours::Ordinary);
  console.MoveCursor(13, 24);
  console.SetColour(colours::Copyright);
  console.PrintText("Copyright (C) - All rights reserved - by", Ending::LineEnd);
  console.MoveCursor(16, 29);
  console.PrintText("QUILLSTAR", Ending::LineEnd);
  console.SetColour(colours::TitleBand);
  console.MoveCursor(17, 11);
  console.PrintText(std::string(61, ' '), Ending::LineEnd);
  console.SetColour(colours::Ordinary);
  WaitSeconds(console, 3);
}

void ShowEquipmentPage(Console& console) {
  console.ClearScreen();
  for (int i = 0; i < 6; ++i) console.PrintText(std::string(66, ' '), Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Equipment needed: 1) IBM-PC/XT/AT/386 or compatible.", Ending::LineEnd);
  console.PrintText("                  2) MS/PC-DOS 2.11 or greater.", Ending::LineEnd);
  console.PrintText("                  3) +512k RAM base memory; ", Ending::LineEnd);
  console.PrintText("                  4) Printer", Ending::LineEnd);
  WaitForSpaceBar(console);
}

// Follows the equipment page, whose space-bar step left the screen cleared.
void ShowThanksPage(Console& console) {
  console.PrintText("              We hope you find this to be  ", Ending::LineEnd);
  console.PrintText("              useful in your work.         ", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("Send all inquiries and feedback to:", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  console.PrintText("", Ending::LineEnd);
  const std::string address[] = {"QUILLSTAR", "2207 Tamarack Mill Road", "Kestrel Falls, OR 97999",
                                 "Telephone " + std::string(MAKER_TELEPHONE)};
  for (const std::string& line : address) {
    console.TabTo(29);
    console.PrintText("", Ending::Tight);
    console.PrintText(line, Ending::LineEnd);
  }
  console.PrintText("", Ending::LineEnd);
  WaitForSpaceBar(console);
  console.SetColour(colours::Ordinary);
}

}  // namespace

void ShowTitleScreen(Console& console) {
  ShowEmblemPage(console);
  ShowProductTitlePage(console);
  ShowEquipmentPage(console);
  ShowThanksPage(console);
}

void WaitSeconds(Console& console, int seconds) {
  const int start = console.Now().second;
  int now = start;
  while (now - start < seconds) {
    console.Sleep(CLOCK_READING_INTERVAL);
    now = console.Now().second;
    if (now < start) now += 60;
  }
}

void WaitForSpaceBar(Console& console) {
  console.SetColour(colours::SpaceBar);
  console.PrintText("                           Hit Space Bar To Continue               ", Ending::Tight);
  console.PrintText("            ", Ending::Tight);
  // Waiting on the queue takes the keys in the same order as polling for them would.
  while (console.WaitKey() != " ") {
  }
  console.SetColour(colours::Ordinary);
  console.ClearScreen();
}

}  // namespace korvale
