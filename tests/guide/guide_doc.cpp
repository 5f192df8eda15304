/*
 * Splits a Markdown guide in one pass into headings, prose outside code fences and Lua blocks,
 * then answers questions about names from those parts. The constructor fills them all, so the
 * const queries can run in any order. Headings keep byte offsets into the full text, and a
 * section, code blocks included, is cut out of it by those offsets.
 */
#include "guide_doc.h"

#include <regex>
#include <sstream>

#include "support/files.h"

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool NamesInBackticks(const std::string& text, const std::string& name) {
  return text.find("`" + name + "`") != std::string::npos ||
         text.find("`" + name + "(") != std::string::npos;
}

// "<!-- run -->" gives "run"; any other line gives "".
std::string MarkerOf(const std::string& line) {
  std::string t = Trim(line);
  // The shortest whole comment, "<!---->", has 7 characters; without the size test "<!-->" would
  // pass at both ends and t.size() - 7 would wrap round.
  if (!StartsWith(t, "<!--") || t.size() < 7 || t.compare(t.size() - 3, 3, "-->") != 0) return "";
  return Trim(t.substr(4, t.size() - 7));
}

}  // namespace

const Guide& Guide::Get() {
  static const Guide guide(ReadFile(QUARN_SOURCE_DIR "/docs/guide.md"));
  return guide;
}

Guide::Guide(const std::string& text) : text_(text) {
  std::istringstream in(text);
  std::string line, last_text_line, fence_language;
  bool in_code = false;
  GuideBlock block;
  size_t offset = 0;
  // offset is where the current line begins in the text. The step runs after a continue too, and
  // its + 1 counts the newline that getline drops.
  for (int number = 1; std::getline(in, line); number++, offset += line.size() + 1) {
    if (StartsWith(line, "```")) {
      if (!in_code) {
        in_code = true;
        fence_language = Trim(line.substr(3));
        block = GuideBlock{number, MarkerOf(last_text_line), ""};
      } else {
        in_code = false;
        if (fence_language == "lua") lua_blocks_.push_back(block);
      }
      continue;
    }
    if (in_code) {
      block.code += line + "\n";
      continue;
    }
    prose_ += line + "\n";
    if (!Trim(line).empty()) last_text_line = line;
    if (StartsWith(line, "#")) {
      size_t level = line.find_first_not_of('#');
      // "## `A`" at offset 100 gives level 2 and a section that begins at 107. A line of only #
      // gives npos, and "#word" lacks the space, so neither is a heading.
      if (level != std::string::npos && line[level] == ' ')
        headings_.push_back({int(level), line.substr(level + 1), offset + line.size() + 1, offset});
    }
  }
}

bool Guide::HasHeadingNaming(const std::string& name) const {
  for (const Heading& heading : headings_)
    if (NamesInBackticks(heading.text, name)) return true;
  return false;
}

std::string Guide::SectionOf(const std::string& name) const {
  for (size_t i = 0; i < headings_.size(); i++) {
    if (!NamesInBackticks(headings_[i].text, name)) continue;
    size_t end = text_.size();
    for (size_t j = i + 1; j < headings_.size(); j++) {
      if (headings_[j].level <= headings_[i].level) {
        end = headings_[j].start;
        break;
      }
    }
    // For a heading on a last line without a newline, end_of_line is one past the end of the text;
    // the clamp keeps substr from throwing.
    size_t begin = std::min(headings_[i].end_of_line, end);
    return text_.substr(begin, end - begin);
  }
  return "";
}

bool Guide::Mentions(const std::string& name) const { return NamesInBackticks(text_, name); }

std::set<std::string> Guide::HeadingNames() const {
  // The whole span must match, so `sprite:Spin(angle)` drops out at its colon; group 1 leaves off
  // the arguments.
  static const std::regex name_alone_or_called(R"(([A-Za-z_]\w*(\.[A-Za-z_]\w*)*)(\(.*)?)");
  std::set<std::string> names;
  for (const Heading& heading : headings_) {
    const std::string& text = heading.text;
    for (size_t open = text.find('`'); open != std::string::npos;) {
      size_t close = text.find('`', open + 1);
      if (close == std::string::npos) break;
      std::smatch match;
      std::string span = text.substr(open + 1, close - open - 1);
      if (std::regex_match(span, match, name_alone_or_called)) names.insert(match[1]);
      open = text.find('`', close + 1);
    }
  }
  return names;
}

std::set<std::string> Guide::FieldNames() const {
  // Group 1 takes the character before the name, as this grammar has no lookbehind; the lookahead
  // keeps "a.b.c" from giving "a.b".
  static const std::regex field(R"((^|[^\w./])([A-Za-z_]\w*\.[A-Za-z_]\w*)(?![\w.]))");
  std::set<std::string> names;
  for (std::sregex_iterator it(prose_.begin(), prose_.end(), field), end; it != end; ++it)
    names.insert((*it)[2]);
  return names;
}

std::string MarkedFile(const GuideBlock& block) {
  return StartsWith(block.marker, "file:") ? Trim(block.marker.substr(5)) : "";
}

std::set<std::string> MethodsCalledIn(const std::string& text) {
  static const std::regex call(R"(:([A-Za-z_]\w*)\()");
  std::set<std::string> methods;
  for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
    methods.insert((*it)[1]);
  return methods;
}
