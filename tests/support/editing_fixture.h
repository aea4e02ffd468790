// A dialogue fixture for the editing commands: links set up by hand, and whole runs of the commands
// that leave the network in the states the other commands must read.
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
  // The network builder's link, in this fixture's network.
  void LinkInNetwork(int f, int t, float value = 0, int slot = 0) { testing::Link(network, f, t, value, slot); }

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
