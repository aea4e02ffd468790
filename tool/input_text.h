// The whole of an input named on the command line, «-» for standard input.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "text/failures.h"

namespace korvale {

// More than any network's exchange form needs (a full network's JSON is under 400 KiB); input
// beyond it is refused rather than read without end.
inline constexpr std::size_t INPUT_LIMIT = std::size_t{16} << 20;

// what() is «NAME: No such file or directory» or «NAME: larger than 16 MiB ...».
class InputTextError : public Failure {
 public:
  using Failure::Failure;
};

// The name an input goes by in messages: «standard input» for «-».
std::string InputName(const std::string& path);

// Every byte of the input, at most INPUT_LIMIT. Throws InputTextError.
std::string ReadInputText(const std::string& path);

// The bytes of an open descriptor from where it stands, up to its end, to most bytes or to the
// first end byte (kept) when one is given, whichever comes first; the descriptor stays open. A
// failed read throws InputTextError naming the input by name.
std::string ReadAtMost(int fd, std::size_t most, const std::string& name, std::optional<char> end = std::nullopt);

}  // namespace korvale
