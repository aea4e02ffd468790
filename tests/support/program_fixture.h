// A whole program on a headless console: type keys, run a command or the menu, read the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "commands/program.h"
#include "commands/traps.h"
#include "console/console.h"
#include "console/headless_device.h"
#include "network/network.h"
#include "support/print_capture.h"

namespace korvale::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  ProgramFixture() { console.set_failure_handler(&traps); }

  // Runs a command the way a menu pass does: in the ordinary colour, under GeneralTrap and the trap
  // mechanism.
  void Run(Command command);

  // Queues keys: each character of text is one key.
  void Type(std::string_view text) { device.Type(text); }
  void TypeLine(std::string_view line) { device.TypeLine(line); }
  void Press(const Key& key) { device.Press(key); }

  std::string Row(int row) const { return console.row_text(row); }
  // The row without its trailing blanks.
  std::string RowTrimmed(int row) const;
  // Every row as text, for failure messages.
  std::string Dump() const { return ScreenDump(console.screen()); }

  HeadlessDevice device;
  Console console{device};
  Network network;
  TrapState traps;
  // Printed reports land here, never on a real printer.
  CaptureDestination capture;
  Program program{console, network, traps, capture};
};

}  // namespace korvale::testing
