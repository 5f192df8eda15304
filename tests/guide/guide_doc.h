// The guide for game authors (docs/guide.md) as its tests read it: its headings and the
// sections under them, and its Lua code blocks with the marker line before each.
#ifndef QUARN_TESTS_GUIDE_DOC_H
#define QUARN_TESTS_GUIDE_DOC_H

#include <set>
#include <string>
#include <vector>

struct GuideBlock {
  int line;            // of the opening fence, from 1
  std::string marker;  // the marker line before the fence: "file: PATH", "run" or ""
  std::string code;    // every line of the block, each ending in '\n'
};

class Guide {
 public:
  // The tree's guide, read once.
  static const Guide& Get();
  explicit Guide(const std::string& text);

  // A heading names `name` when it holds the name in backticks, alone or called:
  // `Sprite_Make` or `Sprite_Make(...`.
  bool HasHeadingNaming(const std::string& name) const;
  // The text under the first heading that names `name`, up to the next heading of the
  // same or a higher level; empty when no heading names it.
  std::string SectionOf(const std::string& name) const;
  // Whether the guide holds the name in backticks, alone or called, anywhere.
  bool Mentions(const std::string& name) const;
  // The Lua names the headings hold in backticks, alone or called: "Sprite_Make" of
  // `Sprite_Make(name)`, "math.random" of `math.random(...)`; not paths, not methods.
  std::set<std::string> HeadingNames() const;
  // Every "table.field" of the text outside code blocks that is not part of a path or
  // of a longer name: "gl.Begin" of `gl.Begin(mode)`.
  std::set<std::string> FieldNames() const;

  const std::vector<GuideBlock>& LuaBlocks() const { return lua_blocks_; }

 private:
  struct Heading {
    int level;
    std::string text;
    size_t end_of_line;  // where its section begins
    size_t start;        // where the heading's line begins
  };

  std::string text_;
  std::string prose_;  // the text without its code blocks
  std::vector<Heading> headings_;
  std::vector<GuideBlock> lua_blocks_;
};

// The marker's path when it is "file: PATH"; empty otherwise.
std::string MarkedFile(const GuideBlock& block);

// The methods the text calls: "Move" of every ":Move(".
std::set<std::string> MethodsCalledIn(const std::string& text);

#endif  // QUARN_TESTS_GUIDE_DOC_H
