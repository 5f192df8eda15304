// Text frames: one line in one style, the frame rate, and multi-line text whose style
// changes inside it.
#ifndef KEST_TEXT_FRAMES_H
#define KEST_TEXT_FRAMES_H

#include <string>
#include <vector>

#include "Kest/Color.h"
#include "Kest/Font.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/KestFrameBase.h"

// A text size (a fraction of the window's client height) in whole pixels.
int TextSizeToPixels(float size);

// One line of text in one style; always exactly as large as its text.
class TextFrame : public KestFrame {
 public:
  TextFrame(const std::string& text, const GuiTextStyle& style);
  ~TextFrame() override;

  std::string GetType() const override { return "TextFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;

  const std::string& GetText() const { return text_; }
  void SetText(const std::string& text);
  void SetTextSize(float size);
  void SetColor(const Color& color) { style_.color = color; }
  const GuiTextStyle& GetStyle() const { return style_; }
  // Null until the first layout.
  TextRenderer* GetRenderer() const { return renderer_; }

 private:
  std::string text_;
  GuiTextStyle style_;
  TextRenderer* renderer_;
};

// Shows the frame rate through a TextFrame child.
class FpsFrame : public SingleParentFrame {
 public:
  explicit FpsFrame(const GuiTextStyle& style);

  std::string GetType() const override { return "FpsFrame"; }
  void Think(int dt) override;

  TextFrame* GetTextFrame() { return static_cast<TextFrame*>(GetChild()); }
};

// Multi-line text whose style changes inside it through tag blocks (see
// FancyTextMarkup.h): one TextFrame per run, lines justified inside the widest one, and
// soft returns at the recommended width when asked for.
class FancyTextFrame : public MultiParentFrame {
 public:
  struct RunPosition {
    ListId id;
    int x, y;  // from the frame's top-left corner
  };

  FancyTextFrame(const std::string& text, const GuiTextStyle& style);
  FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                 const GuiTextStyle& style);
  ~FancyTextFrame() override;

  std::string GetType() const override { return "FancyTextFrame"; }
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  const std::string& GetText() const { return text_; }
  void SetText(const std::string& text);

  // The runs of the last layout, line by line; empty after a markup error.
  const std::vector<std::vector<RunPosition>>& GetRunPositions() const { return run_positions_; }
  const TextFrame* GetRun(const RunPosition& run) const {
    return static_cast<const TextFrame*>(GetChild(run.id));
  }

 private:
  void FailLayout(int rec_width, int rec_height);

  std::string text_;
  float horz_justify_;
  GuiTextStyle text_style_;
  bool add_soft_returns_;
  std::vector<std::vector<RunPosition>> run_positions_;
};

#endif  // KEST_TEXT_FRAMES_H
