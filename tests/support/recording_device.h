// A headless device that keeps a copy of every screen the console shows, for tests of what reaches
// the terminal between two key reads.
#pragma once

#include <string>
#include <vector>

#include "console/headless_device.h"

namespace korvale::testing {

class RecordingDevice : public HeadlessDevice {
 public:
  void Present(const Screen& screen) override {
    HeadlessDevice::Present(screen);
    shown.push_back(ScreenDump(screen));
  }
  std::vector<std::string> shown;  // ScreenDump of each screen shown, in order
};

}  // namespace korvale::testing
