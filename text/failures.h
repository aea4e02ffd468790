// The failures the programs throw. Every one is a Failure, whose what() says in a user's words
// what went wrong; where it ends up is decided by whoever catches it: the trap in force in the
// full-screen program, the command's exit status in korvale-net.
#pragma once

#include <stdexcept>

namespace korvale {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A step the platform could not carry out: a file that cannot be opened, read or written, a printer
// that fails, a number that does not fit its cell, a console argument outside the screen.
class StepFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace korvale
