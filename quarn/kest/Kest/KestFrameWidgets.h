// The widget set: text frames, fancy text and the solid box here; the views, padded and
// sizing frames, simple widgets, tables, window frames, buttons, sliders, scrolling
// frames, text prompts, menus and modal dialogs in the headers included below.
#ifndef KEST_KEST_FRAME_WIDGETS_H
#define KEST_KEST_FRAME_WIDGETS_H

#include <string>
#include <vector>

#include "Kest/Buttons.h"
#include "Kest/Color.h"
#include "Kest/Dialogs.h"
#include "Kest/Font.h"
#include "Kest/FrameStyle.h"
#include "Kest/FrameViews.h"
#include "Kest/GuiTextStyle.h"
#include "Kest/KestFrameBase.h"
#include "Kest/MenuItems.h"
#include "Kest/Menus.h"
#include "Kest/ScrollingFrames.h"
#include "Kest/SimpleWidgets.h"
#include "Kest/SizingFrames.h"
#include "Kest/Sliders.h"
#include "Kest/TableFrame.h"
#include "Kest/TextPrompts.h"
#include "Kest/WindowFrame.h"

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

// A box filled with one colour, optionally outlined, over which one child is drawn.
class SolidBoxFrame : public SingleParentFrame {
 public:
  explicit SolidBoxFrame(const Color& color);

  std::string GetType() const override { return "SolidBoxFrame"; }
  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

  // A new fill turns the border off.
  void SetColor(const Color& color);
  // A one-pixel outline around the child.
  void SetBorder(const Color& border_color);
  bool HasBorder() const { return has_border_; }
  const Color& GetColor() const { return color_; }

 private:
  bool has_border_;
  Color color_;
  Color border_color_;
};

#endif  // KEST_KEST_FRAME_WIDGETS_H
