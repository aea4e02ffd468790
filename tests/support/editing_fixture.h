// A dialogue fixture for the editing commands: links set up by hand, and whole runs of the commands
// that leave the store in the states the other commands must read.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "commands/editing/connect_nodes.h"
#include "commands/editing/delete_node.h"
#include "commands/editing/shut_down.h"
#include "support/dialogue_fixture.h"

namespace korvale::testing {

class EditingFixture : public DialogueFixture {
 protected:
  // The network builder's link, in this fixture's store.
  void LinkInStore(int f, int t, float value = 0, int slot = 0) { testing::Link(store, f, t, value, slot); }

  // A LinkTable row: the status, then the first slots; the rest empty.
  static std::array<std::int16_t, NODE_LIMIT + 1> Slots(std::initializer_list<std::int16_t> front) {
    std::array<std::int16_t, NODE_LIMIT + 1> row{};
    std::copy(front.begin(), front.end(), row.begin());
    return row;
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
  // One link between two nodes in use through connect nodes.
  void RunConnect(std::string_view from, std::string_view to, std::string_view value) {
    Type("Y N");  // the introduction, its pause, no node list
    TypeLine(from);
    TypeLine(to);
    TypeLine(value);
    Type("YNY");  // value correct, no other TO node, finished
    RunToEnd(ConnectNodes);
  }
};

}  // namespace korvale::testing
