// korvale-net's help laid out within 80 columns, whatever the widths of the lines a command's help
// is written in, and the operands a synopsis names.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvale {

inline constexpr std::size_t HELP_WIDTH = 80;

// lead («Usage: korvale-net », «  ») and the synopsis («paths FILE FROM TO [--limit N] ...») on
// lines of at most HELP_WIDTH columns, each ended: broken only between the synopsis's top-level
// parts (never inside [...]), later lines indented to the first part after the command's name.
std::string LaidOutSynopsis(std::string_view lead, std::string_view synopsis);

// A command's help lines (each indented and ended) laid out again within HELP_WIDTH columns, each
// paragraph keeping its indent: lines of one indent make one paragraph; a line that starts with
// «-» starts a paragraph of its own (an option), whose later lines stand where its text after the
// first gap of two blanks begins («    --limit N   list at most ...»). Lines are broken only
// at blanks outside "..." and after an option's name, so the words and quotations come out as
// written; a blank line stays.
std::string LaidOutHelp(std::string_view help);

// The operands a synopsis names outside [...] after the command's name, in order: «FILE», «FROM»,
// «TO» for «paths FILE FROM TO [--limit N] ...».
std::vector<std::string> SynopsisOperands(std::string_view synopsis);

}  // namespace korvale
