// The fancy-text markup: blocks of tags between 0x01 bytes change the style of the text
// after them. Reading, wrapping, cutting into runs and placing the runs are kept apart
// from fonts and frames: widths come through MarkupMeasure.
#ifndef KEST_FANCY_TEXT_MARKUP_H
#define KEST_FANCY_TEXT_MARKUP_H

#include <string>
#include <vector>

#include "Kest/GuiTextStyle.h"

const char kMarkupTagByte = '\x01';

struct MarkupState {
  int pos;             // index of the next character to read
  float horz_justify;  // of the lines that begin after this point
  GuiTextStyle style;
};

enum MarkupRead {
  kMarkupPlain = 0,      // a character with no tag block before it
  kMarkupAfterTags = 1,  // a character after at least one tag block
  kMarkupError = 2,      // the state may be partly changed; discard it
};

// Reads the character at state->pos, applying the tag blocks before it. The end of the
// text reads as 0. base_size is the frame's own text size, which "S" scales.
MarkupRead ReadMarkupChar(const std::string& text, float base_size, MarkupState* state, char* ch);

// The tag that names a live font in markup ("F" and its address in lower-case hex).
std::string FontTag(const Font* font);

// The layout's view of fonts: a character's width in a style (TextRenderer rules).
class MarkupMeasure {
 public:
  virtual ~MarkupMeasure() {}
  virtual int GetCharWidth(const GuiTextStyle& style, char ch, bool is_first, bool is_last) = 0;
};

// Lines of a text without soft returns: 1 plus its line ends.
int CountMarkupLines(const std::string& text);

// Inserts soft returns so that every line fits rec_width: at the last blank, else
// inside a word with a hyphen, else after one character. Tag blocks stay in place.
bool WrapMarkup(const std::string& text, const MarkupState& start, float base_size, int rec_width,
                MarkupMeasure* measure, std::string* wrapped, int* line_count);

struct MarkupRun {
  std::string text;
  GuiTextStyle style;
};

struct MarkupLine {
  float horz_justify;
  std::vector<MarkupRun> runs;
};

// Cuts the (wrapped) text into runs of one style: a run ends at every tag block and at
// every line end; a line end always yields a run, possibly empty.
bool SplitMarkupRuns(const std::string& wrapped, int line_count, const MarkupState& start,
                     float base_size, std::vector<MarkupLine>* lines);

struct MarkupRunBox {
  int width, ascent, full_height;  // in
  int x, y;                        // out: offsets from the text's top-left corner
};

struct MarkupLineBox {
  float horz_justify;
  std::vector<MarkupRunBox> runs;
};

// Lines one below the other, each run on its line's shared baseline, each line justified
// inside the widest one. Returns the text's size.
void PlaceMarkupLines(std::vector<MarkupLineBox>* lines, int* width, int* height);

#endif
