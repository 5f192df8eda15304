// TextFrame, FpsFrame and FancyTextFrame.
#include "Kest/TextFrames.h"

#include <limits.h>

#include "FancyTextMarkup.h"
#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "Kest/System.h"

// Sizes far past any window (a huge "S" tag, a script's text size) saturate; the font
// then clamps them to its largest size.
int TextSizeToPixels(float size) {
  KestWindow* w = window();
  if (w == 0) return 0;
  // The size is a fraction of the window's height: 0.5 in a window 600 pixels high gives 300.
  float pixels = w->GetHeight() * size;
  // Only NaN differs from itself. It would pass both range checks below, and converting it to int
  // is undefined.
  if (pixels != pixels) return 0;
  // The bound is 2^31, which a float holds exactly while INT_MAX is not representable, so with >=
  // no float too large for an int reaches the cast.
  if (pixels >= 2147483648.0f) return INT_MAX;
  if (pixels <= -2147483648.0f) return INT_MIN;
  return (int)pixels;
}

// ---- TextFrame ----------------------------------------------------------------------

TextFrame::TextFrame(const std::string& text, const GuiTextStyle& style)
    : text_(text), style_(style), renderer_(0) {
  ASSERT(style.font != 0);
}

// Gives back the one reference that RecomputeSize took.
TextFrame::~TextFrame() {
  if (renderer_ != 0) renderer_->Release();
}

// An unchanged text returns before DirtySize, so callers such as FpsFrame::Think can set it
// repeatedly without forcing a new layout.
void TextFrame::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  DirtySize();
}

// The renderer depends on the pixel size, so Render keeps drawing with the old one until
// RecomputeSize swaps it.
void TextFrame::SetTextSize(float size) {
  style_.size = size;
  DirtySize();
}

// Draws nothing before the first RecomputeSize, since the renderer is still null then.
void TextFrame::Render() {
  if (renderer_ != 0 && !text_.empty()) renderer_->Print(GetX(), GetY(), text_, style_.color);
}

// The new renderer is taken before the old one goes, so an atlas both use survives.
void TextFrame::RecomputeSize(int rec_width, int rec_height) {
  TextRenderer* renderer = 0;
  if (style_.font != 0)
    renderer = style_.font->AcquireRenderer(TextSizeToPixels(style_.size), style_.flags);
  if (renderer_ != 0) renderer_->Release();
  renderer_ = renderer;
  if (renderer_ != 0)
    SetSize(renderer_->GetTextWidth(text_, true, true), renderer_->GetFullHeight());
  else
    SetSize(0, 0);
}

// ---- FpsFrame -----------------------------------------------------------------------

FpsFrame::FpsFrame(const GuiTextStyle& style) : SingleParentFrame(new TextFrame("", style)) {}

void FpsFrame::Think(int dt) { GetTextFrame()->SetText(Format("%.2f fps", system()->GetFps())); }

// ---- FancyTextFrame -----------------------------------------------------------------

namespace {

// Measures with one renderer per font, pixel size and flags, held for the whole layout
// and given back only after the new runs hold theirs, so a rebuild with unchanged
// styles frees and rebuilds no atlas.
class HeldRenderers : public MarkupMeasure {
 public:
  ~HeldRenderers() override {
    for (TextRenderer* renderer : held_) renderer->Release();
  }

  // Matches on whole pixels: at a height of 600, sizes 0.0501 and 0.0502 both become 30 and share
  // a renderer. Color plays no part. The pointer is borrowed: callers must not release it or keep
  // it beyond this object's life.
  TextRenderer* Get(const GuiTextStyle& style) {
    int size = TextSizeToPixels(style.size);
    for (TextRenderer* renderer : held_)
      if (renderer->GetFont() == style.font && renderer->GetSize() == size &&
          renderer->GetFlags() == style.flags)
        return renderer;
    held_.push_back(style.font->AcquireRenderer(size, style.flags));
    return held_.back();
  }

  int GetCharWidth(const GuiTextStyle& style, char ch, bool is_first, bool is_last) override {
    return Get(style)->GetCharWidth(ch, is_first, is_last);
  }

 private:
  std::vector<TextRenderer*> held_;
};

}  // namespace

FancyTextFrame::FancyTextFrame(const std::string& text, const GuiTextStyle& style)
    : FancyTextFrame(text, true, 0.5f, style) {}

FancyTextFrame::FancyTextFrame(const std::string& text, bool add_soft_returns, float horz_justify,
                               const GuiTextStyle& style)
    : text_(text),
      horz_justify_(horz_justify),
      text_style_(style),
      add_soft_returns_(add_soft_returns) {
  ASSERT(style.font != 0);
}

FancyTextFrame::~FancyTextFrame() {}

void FancyTextFrame::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  DirtySize();
}

// Run offsets are relative to this frame's corner: with the frame at (100, 200), a run at (40, 12)
// goes to (140, 212). The stored ids must belong to current children, so whatever replaces the
// children must replace run_positions_ too.
void FancyTextFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (const std::vector<RunPosition>& line : run_positions_)
    for (const RunPosition& run : line)
      GetChild(run.id)->SetPosition(x + run.x, y + run.y, clip_x1, clip_y1, clip_x2, clip_y2);
}

// A markup error shows nothing until the text or the size changes.
void FancyTextFrame::FailLayout(int rec_width, int rec_height) {
  run_positions_.clear();
  ClearChildren();
  MultiParentFrame::RecomputeSize(rec_width, rec_height);
}

void FancyTextFrame::RecomputeSize(int rec_width, int rec_height) {
  HeldRenderers renderers;
  MarkupState start = {0, horz_justify_, text_style_};
  float base_size = text_style_.size;
  // These defaults serve the case without soft returns, where WrapMarkup is skipped and the split
  // gets the text as written.
  std::string wrapped = text_;
  int line_count = CountMarkupLines(text_);
  std::vector<MarkupLine> lines;
  if ((add_soft_returns_ &&
       !WrapMarkup(text_, start, base_size, rec_width, &renderers, &wrapped, &line_count)) ||
      !SplitMarkupRuns(wrapped, line_count, start, base_size, &lines)) {
    FailLayout(rec_width, rec_height);
    return;
  }
  // Must come before ClearChildren: the old frames still hold their renderers here, so any that
  // are needed again stay alive across the swap.
  for (const MarkupLine& line : lines)
    for (const MarkupRun& run : line.runs) renderers.Get(run.style);

  // A line without runs still gets its empty list, which keeps line indices equal in lines, boxes
  // and run_positions_.
  run_positions_.assign(lines.size(), std::vector<RunPosition>());
  ClearChildren();
  std::vector<MarkupLineBox> boxes(lines.size());
  for (size_t l = 0; l < lines.size(); l++) {
    boxes[l].horz_justify = lines[l].horz_justify;
    size_t n = lines[l].runs.size();
    for (size_t i = 0; i < n; i++) {
      const MarkupRun& run = lines[l].runs[i];
      TextFrame* frame = new TextFrame(run.text, run.style);
      RunPosition position = {AddChild(frame), 0, 0};
      run_positions_[l].push_back(position);
      // The frame has no renderer until it is sized, and the measuring below dereferences it.
      frame->UpdateSize(rec_width, rec_height);
      const TextRenderer* renderer = frame->GetRenderer();
      // Only the outer ends of a line count as first or last. Of three runs, the flags are (true,
      // false), (false, false) and (false, true); a lone run gets both. The frame's own width
      // treats its text as a whole line, so it can't be used here.
      MarkupRunBox box = {renderer->GetTextWidth(run.text, i == 0, i == n - 1),
                          renderer->GetAscent(), renderer->GetFullHeight(), 0, 0};
      boxes[l].runs.push_back(box);
    }
  }
  int width, height;
  PlaceMarkupLines(&boxes, &width, &height);
  // Boxes and positions were appended in the same order, so equal indices mean the same run.
  for (size_t l = 0; l < lines.size(); l++)
    for (size_t i = 0; i < boxes[l].runs.size(); i++) {
      run_positions_[l][i].x = boxes[l].runs[i].x;
      run_positions_[l][i].y = boxes[l].runs[i].y;
    }
  SetSize(width, height);
}
