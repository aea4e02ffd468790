// A program fixture with small networks built directly in the store.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "network/delete_node.h"
#include "network/shut_down.h"
#include "shell/headless_device.h"
#include "support/program_fixture.h"

namespace korvale::testing {

class EditingFixture : public ProgramFixture {
 protected:
  // Puts node n into use with no links, as adding a node does.
  void AddNodeToStore(int n, std::string_view description = "") {
    store.NodeTable[n] = static_cast<std::int16_t>(n);
    store.LinkTable[n][0] = END_MARK;
    store.StoreDescription(n, description.empty() ? "node " + std::to_string(n) : description);
  }

  // Links f to t in the given slot (the lowest empty one when 0) with its value; status 1.
  void LinkInStore(int f, int t, float value = 0, int slot = 0) {
    auto& row = store.LinkTable[f];
    if (slot == 0)
      for (slot = 1; row[slot] != 0; ++slot) {
      }
    row[slot] = static_cast<std::int16_t>(t);
    row[0] = 1;
    store.ValueTable[f][t] = value;
  }

  // A LinkTable row: the status, then the first slots; the rest empty.
  static std::array<std::int16_t, NODE_LIMIT + 1> Slots(std::initializer_list<std::int16_t> front) {
    std::array<std::int16_t, NODE_LIMIT + 1> row{};
    std::copy(front.begin(), front.end(), row.begin());
    return row;
  }

  // Runs the command until it waits for a key that the script does not hold; the screen then stands
  // as the user sees it at that wait.
  void RunUntilWaiting(Command command) { EXPECT_THROW(Run(command), ScriptExhausted); }

  // Runs the command to its end and checks that it took every scripted key.
  void RunToEnd(Command command) {
    Run(command);
    EXPECT_EQ(device.keys_left(), 0u) << Dump();
  }

  // One whole run of an editing command that acts on the typed number and is then left.
  void RunDelete(std::string_view typed) {
    Type("YN");
    TypeLine(typed);
    RunToEnd(DeleteNode);
  }
  void RunShutDown(std::string_view typed) {
    Type("YN");
    TypeLine(typed);
    Type(" N");
    RunToEnd(ShutDownNode);
  }
  void RunReactivate(std::string_view typed) {
    Type("YN ");
    TypeLine(typed);
    Type(" N");
    RunToEnd(ReactivateNode);
  }
};

}  // namespace korvale::testing
