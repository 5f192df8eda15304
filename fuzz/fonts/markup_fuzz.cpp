// The fancy-text markup over any bytes: reading, wrapping and cutting into runs must
// end, stay inside the text and name only live fonts.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "FancyTextMarkup.h"
#include "Kest/Font.h"

namespace {

// Widths from the style and the character, as a font would give them: 12 pixels at the
// frame's size, and any size held to the font's pixel range, so that a huge "S" gives
// wide glyphs, never widths past int.
class Measure : public MarkupMeasure {
 public:
  int GetCharWidth(const GuiTextStyle& style, char ch, bool is_first, bool is_last) override {
    float pixels = style.size / 0.025f * 12;
    int size = pixels >= kMaxFontPixelSize   ? kMaxFontPixelSize
               : pixels >= kMinFontPixelSize ? (int)pixels
                                             : kMinFontPixelSize;
    int w = ((unsigned char)ch % 13 + (style.flags & kFontBold ? 1 : 0)) * size / 12;
    return w - (is_first ? 1 : 0) + (is_last ? 1 : 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Font* fonts[2] = {new Font(nullptr), new Font(nullptr)};
  if (size < 1) return 0;
  int rec_width = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  // "F@" stands for the second live font, so the fuzzer can reach a valid font tag.
  std::string::size_type at;
  while ((at = text.find("F@")) != std::string::npos) text.replace(at, 2, FontTag(fonts[1]));
  MarkupState start = {0, 0.5f, GuiTextStyle(Color(0, 0, 0, 1), 0.025f, fonts[0], 0)};
  Measure measure;
  std::string wrapped = text;
  int count = CountMarkupLines(text);
  if ((rec_width & 1) && !WrapMarkup(text, start, 0.025f, rec_width, &measure, &wrapped, &count))
    return 0;
  std::vector<MarkupLine> lines;
  if (!SplitMarkupRuns(wrapped, count, start, 0.025f, &lines)) return 0;
  std::vector<MarkupLineBox> boxes(lines.size());
  for (size_t l = 0; l < lines.size(); l++) {
    boxes[l].horz_justify = lines[l].horz_justify;
    for (const MarkupRun& run : lines[l].runs) {
      if (run.style.font != fonts[0] && run.style.font != fonts[1]) __builtin_trap();
      MarkupRunBox box = {(int)run.text.size(), 3, 5, 0, 0};
      boxes[l].runs.push_back(box);
    }
  }
  int width, height;
  PlaceMarkupLines(&boxes, &width, &height);
  return 0;
}
