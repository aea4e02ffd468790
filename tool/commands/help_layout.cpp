/*
 * Lays help text out again within HELP_WIDTH columns and reads operand names out of a synopsis.
 * LaidOutSynopsis and LaidOutHelp each work out a hanging indent and hand the text to Wrapped,
 * with a rule for the blanks where a line may break; LaidOutHelp first joins source lines into
 * paragraphs. Widths count characters, while positions in the text count bytes.
 */
#include "tool/commands/help_layout.h"

#include <functional>

namespace korvale {
namespace {

// Columns of UTF-8 text: one a character.
std::size_t Columns(std::string_view text) {
  std::size_t columns = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++columns;
  return columns;
}

std::size_t Indent(std::string_view line) {
  // A line of blanks alone gives its full size, which is how LaidOutHelp recognises an empty one.
  const std::size_t text = line.find_first_not_of(' ');
  return text == std::string_view::npos ? line.size() : text;
}

// text on lines of at most HELP_WIDTH columns, the first indented by first, the others by later,
// broken at the blanks where may_break(text, at) allows; a part longer than a line stays whole.
std::string Wrapped(std::string_view text, std::string_view first, std::size_t later,
                    const std::function<bool(std::string_view, std::size_t)>& may_break) {
  std::string laid_out;
  std::string_view indent = first;
  const std::string later_indent(later, ' ');
  while (!text.empty()) {
    const std::size_t room = HELP_WIDTH > Columns(indent) ? HELP_WIDTH - Columns(indent) : 0;
    std::size_t cut = std::string_view::npos;  // the blank the line ends before
    if (Columns(text) > room)
      for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != ' ' || !may_break(text, at)) continue;
        // The first allowed blank is taken even beyond room, so a part that is too long stays
        // whole and the loop still moves on; later blanks are taken only while the text before
        // them fits. With room 10, «paths FILE TO» is cut at 10, after FILE.
        if (cut != std::string_view::npos && Columns(text.substr(0, at)) > room) break;
        cut = at;
      }
    std::string_view line = text.substr(0, cut);
    while (line.ends_with(' ')) line.remove_suffix(1);
    laid_out.append(indent).append(line).append("\n");
    text.remove_prefix(cut == std::string_view::npos ? text.size() : cut);
    text.remove_prefix(std::min(text.size(), Indent(text)));
    indent = later_indent;
  }
  return laid_out;
}

}  // namespace

std::string LaidOutSynopsis(std::string_view lead, std::string_view synopsis) {
  const std::size_t name_end = synopsis.find(' ');
  // For «dot FILE» after a lead of 19 columns, later lines start at 19 + 3 + 1 = 23, under FILE.
  const std::size_t later = Columns(lead) + (name_end == std::string_view::npos ? synopsis.size() : name_end + 1);
  return Wrapped(synopsis, lead, later, [name_end](std::string_view text, std::size_t at) {
    // Breaks fall only at depth 0, so the remainder that Wrapped passes next also starts outside
    // brackets, and the count can begin at 0 again.
    int depth = 0;
    for (std::size_t i = 0; i < at; ++i) depth += text[i] == '[' ? 1 : text[i] == ']' ? -1 : 0;
    return depth == 0 && at > name_end;
  });
}

std::string LaidOutHelp(std::string_view help) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    lines.push_back(help.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    at = end == std::string_view::npos ? help.size() : end + 1;
  }
  std::string laid_out;
  for (std::size_t i = 0; i < lines.size();) {
    const std::string_view line = lines[i++];
    const std::size_t indent = Indent(line);
    if (indent == line.size()) {
      laid_out += "\n";
      continue;
    }
    std::string paragraph(line.substr(indent));
    // An option's text, after its name and the gap, and the column the later lines stand at.
    std::size_t text_at = 0, later = indent;
    if (paragraph.starts_with('-')) {
      const std::size_t gap = paragraph.find("  ");
      if (gap != std::string::npos) {
        text_at = paragraph.find_first_not_of(' ', gap);
        // With an indent of 4, «--limit N» and a gap of 3 blanks, the text starts at 12 in the
        // paragraph, so later is 4 + 12 = 16.
        later = indent + text_at;
      }
    }
    for (; i < lines.size(); ++i) {
      const std::string_view next = lines[i];
      const std::size_t next_indent = Indent(next);
      // The line that ends a paragraph is not consumed: the outer loop takes it up next, as a
      // blank line or a new paragraph.
      if (next_indent == next.size() || next_indent != later || (next_indent == indent && next[indent] == '-')) break;
      paragraph.append(" ").append(next.substr(next_indent));
    }
    laid_out += Wrapped(paragraph, line.substr(0, indent), later, [text_at](std::string_view text, std::size_t at) {
      std::size_t quotes = 0;
      for (std::size_t k = 0; k < at; ++k) quotes += text[k] == '"' ? 1 : 0;
      return at >= text_at && quotes % 2 == 0;
    });
  }
  return laid_out;
}

std::vector<std::string> SynopsisOperands(std::string_view synopsis) {
  std::vector<std::string> operands;
  int depth = 0;
  bool name = true;  // the command's name comes first
  std::string word;
  const auto take = [&] {
    if (!word.empty() && !name && word.front() != '-' && word != "|") operands.push_back(word);
    if (!word.empty()) name = false;
    word.clear();
  };
  for (const char ch : synopsis) {
    if (ch == '[') {
      take();
      ++depth;
    } else if (ch == ']') {
      --depth;
      word.clear();
    } else if (depth == 0 && ch == ' ') {
      take();
    } else if (depth == 0) {
      word += ch;
    }
  }
  // The last word may have no blank after it and still be waiting, as FILE is in «dot FILE».
  take();
  return operands;
}

}  // namespace korvale
