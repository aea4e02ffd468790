// A program fixture for dialogue tests: networks set up by hand, and screens read mid-dialogue.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/headless_device.h"
#include "support/network_builder.h"
#include "support/program_fixture.h"

namespace korvale::testing {

class DialogueFixture : public ProgramFixture {
 protected:
  // The network builder's nodes, in this fixture's network.
  void UseNode(int n) { testing::UseNode(network, n); }
  void UseNodes(std::initializer_list<int> nodes) { testing::UseNodes(network, nodes); }
  void UseNodes(int first, int last) { testing::UseNodes(network, first, last); }

  // Runs the command until it waits for a key that the script does not hold; the screen then shows
  // that moment of the dialogue. The command is abandoned there: a later run starts it afresh.
  void RunUntilWaiting(Command command) { EXPECT_THROW(Run(command), ScriptExhausted) << Dump(); }

  // Runs the command with the whole script and checks that it ended having taken every key.
  void RunToEnd(Command command) {
    Run(command);
    EXPECT_EQ(device.keys_left(), 0U) << Dump();
  }

  // The first row from the top whose trimmed text equals text, or 0.
  int RowOf(std::string_view text) const {
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      if (RowTrimmed(r) == text) return r;
    return 0;
  }
  // The last such row, or 0.
  int LastRowOf(std::string_view text) const {
    for (int r = SCREEN_ROWS; r >= 1; --r)
      if (RowTrimmed(r) == text) return r;
    return 0;
  }
};

}  // namespace korvale::testing
