// The fancy-text markup reader, the soft-return wrapper, the run splitter and the line
// placement.
#include "FancyTextMarkup.h"

#include <stdint.h>
#include <stdio.h>

#include <algorithm>

#include "Kest/Font.h"
#include "Kest/Utils.h"

// ---- Reading ------------------------------------------------------------------------

// Positions at or past the end read as the terminating 0: nothing reads past it.
static char CharAt(const std::string& text, int pos) {
  return pos >= 0 && pos < (int)text.size() ? text[pos] : 0;
}

static bool IsTagHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
static bool IsTagValueChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The longest run from pos of characters that pass the test.
static std::string ScanRun(const std::string& text, int pos, bool (*test)(char)) {
  int end = pos;
  while (test(CharAt(text, end))) end++;
  return text.substr(std::min(pos, (int)text.size()), end - pos);
}

static int FlagOfTag(char c) {
  switch (c) {
    case 'B':
      return kFontBold;
    case 'I':
      return kFontItalic;
    case 'U':
      return kFontUnderline;
  }
  return 0;
}

static bool ReadColorTag(const std::string& digits, Color* color) {
  if (digits.size() != 6 && digits.size() != 8) return false;
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < digits.size() / 2; i++) {
    int v;
    if (!ToInt(digits.substr(i * 2, 2), &v, 16, true)) return false;
    c[i] = v / 255.0f;
  }
  *color = Color(c[0], c[1], c[2], c[3]);
  return true;
}

// Only the address of a live font names a font: script text never becomes a pointer
// that is followed.
static bool ReadFontTag(const std::string& digits, Font** font) {
  void* address = 0;
  if (digits.empty() || !ToPointer(digits, &address)) return false;
  if (!IsLiveFont((const Font*)address)) return false;
  *font = (Font*)address;
  return true;
}

// Applies the tag at state->pos and steps past it; false on a markup error.
static bool ReadTag(const std::string& text, float base_size, MarkupState* state) {
  char c = CharAt(text, state->pos);
  if (FlagOfTag(c) != 0) {
    state->style.flags |= FlagOfTag(c);
    state->pos++;
    return true;
  }
  if (c == '/') {
    int flag = FlagOfTag(CharAt(text, state->pos + 1));
    if (flag == 0) return false;
    state->style.flags &= ~flag;
    state->pos += 2;
    return true;
  }
  if (c == 'C' || c == 'F') {
    std::string digits = ScanRun(text, state->pos + 1, IsTagHexDigit);
    state->pos += 1 + (int)digits.size();
    return c == 'C' ? ReadColorTag(digits, &state->style.color)
                    : ReadFontTag(digits, &state->style.font);
  }
  if (c == 'J' || c == 'S') {
    std::string digits = ScanRun(text, state->pos + 1, IsTagValueChar);
    state->pos += 1 + (int)digits.size();
    float value;
    if (!ToFloat(digits, &value)) return false;
    if (c == 'J')
      state->horz_justify = value;
    else
      state->style.size = value * base_size;
    return true;
  }
  return false;
}

MarkupRead ReadMarkupChar(const std::string& text, float base_size, MarkupState* state, char* ch) {
  bool had_tags = false;
  while (CharAt(text, state->pos) == kMarkupTagByte) {
    had_tags = true;
    state->pos++;
    while (CharAt(text, state->pos) != kMarkupTagByte)
      if (!ReadTag(text, base_size, state)) return kMarkupError;
    state->pos++;
  }
  *ch = CharAt(text, state->pos);
  state->pos++;
  return had_tags ? kMarkupAfterTags : kMarkupPlain;
}

std::string FontTag(const Font* font) {
  char digits[32];
  snprintf(digits, sizeof digits, "F%llx", (unsigned long long)(uintptr_t)font);
  return digits;
}

// ---- Wrapping -----------------------------------------------------------------------

int CountMarkupLines(const std::string& text) {
  return 1 + (int)std::count(text.begin(), text.end(), '\n');
}

// The text from a to b, cut at its end.
static std::string Range(const std::string& text, int a, int b) {
  int n = (int)text.size();
  a = std::min(a, n);
  return text.substr(a, std::max(std::min(b, n) - a, 0));
}

enum LineEnd { kEndOfText, kHardReturn, kSoftReturn };

// Reads one line's characters while they fit. last_space is the state before the last
// blank, last_fit the state after the last character after which a hyphen still fits,
// next the state after the character that ended the line.
static bool ScanLine(const std::string& text, float base_size, int rec_width,
                     MarkupMeasure* measure, MarkupState* cur, MarkupState* last_space,
                     MarkupState* last_fit, MarkupState* next, LineEnd* end) {
  int width = 0;
  *last_space = *last_fit = *cur;
  for (;;) {
    *next = *cur;
    char ch;
    if (ReadMarkupChar(text, base_size, next, &ch) == kMarkupError) return false;
    if (ch == 0 || ch == '\n') {
      *cur = *next;
      *end = ch == 0 ? kEndOfText : kHardReturn;
      return true;
    }
    const GuiTextStyle& style = next->style;
    if (ch == ' ') *last_space = *cur;
    if (width + measure->GetCharWidth(style, '-', false, true) <= rec_width) *last_fit = *next;
    if (width + measure->GetCharWidth(style, ch, width == 0, true) > rec_width) {
      *end = kSoftReturn;
      return true;
    }
    width += measure->GetCharWidth(style, ch, width == 0, false);
    *cur = *next;
  }
}

bool WrapMarkup(const std::string& text, const MarkupState& start, float base_size, int rec_width,
                MarkupMeasure* measure, std::string* wrapped, int* line_count) {
  wrapped->clear();
  *line_count = 0;
  MarkupState cur = start, last_space = start, last_fit = start, next = start;
  bool done = false;
  while (!done) {
    int line_start = cur.pos;
    LineEnd end;
    if (!ScanLine(text, base_size, rec_width, measure, &cur, &last_space, &last_fit, &next, &end))
      return false;
    ++*line_count;
    if (end != kSoftReturn) {
      *wrapped += Range(text, line_start, cur.pos);  // keeps the '\n'
      done = end == kEndOfText;
    } else if (last_space.pos > line_start) {
      // Break before the last blank; the blanks from there on are dropped.
      *wrapped += Range(text, line_start, last_space.pos) + "\n";
      cur = last_space;
      while (CharAt(text, cur.pos) == ' ') cur.pos++;
      done = CharAt(text, cur.pos) == 0;
    } else if (last_fit.pos > line_start) {
      *wrapped += Range(text, line_start, last_fit.pos) + "-\n";
      cur = last_fit;
    } else {
      // Every line takes at least one character, with the tag blocks before it.
      if (cur.pos == line_start) cur = next;
      *wrapped += Range(text, line_start, cur.pos) + "\n";
    }
  }
  return true;
}

// ---- Runs ---------------------------------------------------------------------------

bool SplitMarkupRuns(const std::string& wrapped, int line_count, const MarkupState& start,
                     float base_size, std::vector<MarkupLine>* lines) {
  lines->assign(line_count, MarkupLine());
  MarkupState cur = start;
  std::string run;
  for (int l = 0; l < line_count; l++) {
    MarkupLine& line = (*lines)[l];
    line.horz_justify = 0;
    bool started = false;
    for (;;) {
      MarkupState prev = cur;
      char ch;
      MarkupRead r = ReadMarkupChar(wrapped, base_size, &cur, &ch);
      if (r == kMarkupError) return false;
      bool is_line_end = ch == 0 || ch == '\n';
      if ((is_line_end || r == kMarkupAfterTags) && (!run.empty() || is_line_end)) {
        MarkupRun piece = {run, prev.style};
        line.runs.push_back(piece);
        run.clear();
        if (is_line_end) break;
      }
      // A "J" at the start of a line applies to it; one inside, to the lines after.
      if (!started) line.horz_justify = cur.horz_justify;
      run += ch;
      started = true;
    }
  }
  return true;
}

// ---- Placement ----------------------------------------------------------------------

// Free space x justification, truncated toward zero, in single precision. A "J" past 1
// pushes a line out to the right, but never further than kMaxLineOffset (far past any
// window), so the offset and every position summed from it stay inside int; the widest
// line has no free space and stays at 0 whatever its justification.
static int LineOffset(int free_space, float horz_justify) {
  const float kMaxLineOffset = 1 << 20;
  if (free_space == 0) return 0;
  float offset = free_space * horz_justify;
  if (offset != offset) return 0;
  return (int)std::max(-kMaxLineOffset, std::min(offset, kMaxLineOffset));
}

void PlaceMarkupLines(std::vector<MarkupLineBox>* lines, int* width, int* height) {
  std::vector<int> line_width(lines->size(), 0), line_ascent(lines->size(), 0);
  int max_width = 0;
  for (size_t l = 0; l < lines->size(); l++) {
    for (const MarkupRunBox& run : (*lines)[l].runs) {
      line_width[l] += run.width;
      line_ascent[l] = std::max(line_ascent[l], run.ascent);
    }
    max_width = std::max(max_width, line_width[l]);
  }
  int y = 0;
  for (size_t l = 0; l < lines->size(); l++) {
    MarkupLineBox& line = (*lines)[l];
    int x = LineOffset(max_width - line_width[l], line.horz_justify);
    int bottom = y;
    for (MarkupRunBox& run : line.runs) {
      run.x = x;
      run.y = y + line_ascent[l] - run.ascent;
      x += run.width;
      bottom = std::max(bottom, run.y + run.full_height);
    }
    y = bottom;
  }
  *width = max_width;
  *height = y;
}
