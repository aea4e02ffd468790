// The failure every layer throws when the platform cannot carry out a step; the trap in force
// decides what becomes of it (commands/traps.h).
#pragma once

#include <stdexcept>

namespace korvale {

// A step the platform could not carry out: a file that cannot be opened, read or written, a printer
// that fails, a number that does not fit its cell, a console argument outside the screen.
class StepFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvale
