// The default views: the GUI's standard look. Sizes that scale with the window are
// fractions of window()'s smaller side, truncated to whole pixels.
#include <GL/gl.h>

#include <algorithm>

#include "Kest/Font.h"
#include "Kest/FrameViews.h"
#include "Kest/KestWindow.h"
#include "Kest/OpenGl.h"
#include "Kest/SizingFrames.h"
#include "Kest/TextFrames.h"

namespace {

// No window (a view used before start-up or in a detached test) has no size.
int MinWindowSide() {
  KestWindow* w = window();
  return w ? std::min(w->GetWidth(), w->GetHeight()) : 0;
}

// With a smaller side of 600, a fraction of 0.003 gives 1.8 and so 1 pixel. Small fractions can
// come out as 0, so callers add or enforce their own minimum.
int FractionOfMinSide(float fraction) { return TruncToPixels(MinWindowSide() * fraction); }

// Null and hidden frames are skipped here, so the views can pass optional children without
// checking them.
void RenderFrame(KestFrame* frame) {
  if (frame && frame->IsVisible()) frame->Render();
}

// A band that has no pixels (its far corner before its near one) draws nothing.
void FillBand(int x1, int y1, int x2, int y2, const Color& color) {
  // Both corners are inclusive: x2 == x1 is one pixel wide. Insetting a box from 10 to 11 by one
  // pixel gives 11 to 10, which is skipped.
  if (x2 >= x1 && y2 >= y1) DrawFilledRectangle(x1, y1, x2, y2, color);
}

// Sets no colour, so the triangle takes whichever one is current.
void DrawTriangle(int ax, int ay, int bx, int by, int cx, int cy) {
  glBegin(GL_TRIANGLES);
  glVertex2i(ax, ay);
  glVertex2i(bx, by);
  glVertex2i(cx, cy);
  glEnd();
}

// Callers fill this by position in braces, so reordering the fields would swap colours without a
// compile error.
struct BevelColors {
  Color border, highlight, shadow, face;
};

// A raised box: outline, light interior, the bottom and right bands in shadow with
// mitred corners, and the face inside lp (left and top) and rp (right and bottom).
void DrawRaisedBevel(int x1, int y1, int x2, int y2, int lp, int rp, const BevelColors& colors) {
  // Painted from back to front, each step covering part of the one before. For x from 0 to 19 with
  // lp 2 and rp 3, the highlight fills 1 to 18, the right shadow 17 to 18 and the face 2 to 16,
  // which leaves column 1 light.
  DrawRectangle(x1, y1, x2, y2, colors.border);
  FillBand(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colors.highlight);
  // rp counts the outline too, so an rp of 1 leaves no pixels for a shadow. The mitre triangles
  // pass no colour and depend on the one current after the band before them, so nothing may be
  // drawn in between.
  if (rp > 1) {
    FillBand(x1 + lp, y2 - rp + 1, x2 - 1, y2 - 1, colors.shadow);
    DrawTriangle(x1 + 1, y2, x1 + lp, y2 - rp + 1, x1 + lp, y2);
    FillBand(x2 - rp + 1, y1 + lp, x2 - 1, y2 - 1, colors.shadow);
    DrawTriangle(x2 - rp + 1, y1 + lp, x2, y1 + 1, x2, y1 + lp);
  }
  // When lp and rp are both 0, the face covers the whole box, outline included.
  FillBand(x1 + lp, y1 + lp, x2 - rp, y2 - rp, colors.face);
}

}  // namespace

// ---- Input box ------------------------------------------------------------------

DefaultInputBoxView::DefaultInputBoxView()
    : background_color_(1, 1, 1, 1), border_color_(0.2f, 0.2f, 0.2f, 1) {}

DefaultInputBoxView::~DefaultInputBoxView() {
  if (gDefaultInputBoxView == this) gDefaultInputBoxView = nullptr;
}

// The one pixel on each side is the outline that Render draws, so the inner frame starts on the
// background.
void DefaultInputBoxView::OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                                   int* bottom) const {
  *left = *top = *right = *bottom = 1;
}

void DefaultInputBoxView::Render(int x1, int y1, int x2, int y2, KestFrame* inner) const {
  DrawRectangle(x1, y1, x2, y2, border_color_);
  FillBand(x1 + 1, y1 + 1, x2 - 1, y2 - 1, background_color_);
  RenderFrame(inner);
}

// ---- Text prompt ----------------------------------------------------------------

DefaultTextPromptView::DefaultTextPromptView(Font* font)
    : selection_color_(0.6f, 0.6f, 1, 1),
      cursor_color_(0, 0, 0.75f, 1),
      text_style_(Color(0, 0, 0.5f, 1), 0.025f, font, 0) {}

// The comparison matters here: the menu's prompt view is also of this class, and deleting it must
// not clear the default that other widgets use.
DefaultTextPromptView::~DefaultTextPromptView() {
  if (gDefaultTextPromptView == this) gDefaultTextPromptView = nullptr;
}

// Room for the cursor glyph after the last character.
void DefaultTextPromptView::OnResize(int rec_width, int rec_height, const TextFrame* text,
                                     int* left, int* top, int* right, int* bottom) const {
  // Both flags are true because the bar is measured as a text of its own. A width of 3 reserves 2
  // pixels, and a width of 0 reserves none rather than -1. Without a text or renderer nothing is
  // reserved.
  TextRenderer* renderer = text ? text->GetRenderer() : nullptr;
  *left = 1;
  *top = *bottom = 0;
  *right = renderer ? std::max(renderer->GetCharWidth('|', true, true) - 1, 0) : 0;
}

// One blink lasts 1000 timer units: solid to 400, fading out to 500, hidden to 900, then fading
// in. 450 and 950 both give 0.5, and 1000 wraps to 0, which is solid again.
float DefaultTextPromptView::CursorAlpha(int timer) {
  int t = timer % 1000;
  if (t <= 400) return 1;
  if (t <= 500) return 1 - (t - 400) / 100.0f;
  if (t <= 900) return 0;
  return (t - 900) / 100.0f;
}

// Draws the selection, then the text over it, then the cursor on top. The caller's timer is
// wrapped in place, and this happens even when there is no renderer yet and nothing is drawn.
void DefaultTextPromptView::Render(int x1, int y1, int x2, int y2, int cursor_pos,
                                   int* cursor_timer, int selection_start, int selection_end,
                                   bool show_cursor, TextFrame* text) const {
  *cursor_timer %= 1000;
  TextRenderer* renderer = text->GetRenderer();
  if (!renderer) return;  // not laid out yet
  const std::string& chars = text->GetText();
  int n = int(chars.size());
  // offset[i] is the distance from the text's left edge to character i, and offset[n] is the full
  // width. Widths of 7, 8 and 6 give 0, 7, 15, 21. The first and last flags match those of
  // GetTextWidth(text, true, true), so both agree on the total. An empty text has the single entry
  // 0.
  std::vector<int> offset(n + 1, 0);
  for (int i = 0; i < n; i++)
    offset[i + 1] = offset[i] + renderer->GetCharWidth(chars[i], i == 0, i == n - 1);
  // Positions outside the text are clamped to its ends, so a stale cursor or selection cannot
  // index past the vector.
  auto offset_at = [&](int pos) { return offset[std::min(std::max(pos, 0), n)]; };

  // The right edge is inclusive, hence the -1: with the offsets 0, 7, 15, 21, selecting from 1 to
  // 3 fills 7 to 20 from the text's left edge.
  if (selection_start != selection_end)
    DrawFilledRectangle(text->GetX() + offset_at(selection_start), y1,
                        text->GetX() + offset_at(selection_end) - 1, y2, selection_color_);
  RenderFrame(text);
  if (show_cursor) {
    // A copy, since only the alpha of this frame changes; the blink replaces whatever alpha
    // cursor_color_ has.
    Color color = cursor_color_;
    color.a = CursorAlpha(*cursor_timer);
    // Print takes off the first glyph's GetX1, so the bar starts at this x without its left
    // bearing.
    renderer->Print(x1 + offset_at(cursor_pos), y1, "|", color);
  }
}

// ---- Arrow ------------------------------------------------------------------------

DefaultArrowView::DefaultArrowView() : color_(0, 0, 0, 1) {}

DefaultArrowView::~DefaultArrowView() {
  if (gDefaultArrowView == this) gDefaultArrowView = nullptr;
}

// Asks for the largest square that fits, whatever the direction, which lets Render size the arrow
// from its width alone.
void DefaultArrowView::OnResize(int rec_width, int rec_height, int direction, int* width,
                                int* height) const {
  *width = *height = std::min(rec_width, rec_height);
}

void DefaultArrowView::Render(int x1, int y1, int x2, int y2, int direction) const {
  int cx = x1 + (x2 - x1) / 2 + 1, cy = y1 + (y2 - y1) / 2 + 1;
  // Adding 0.5 before truncating rounds to the nearest pixel. For x from 0 to 15, cx is 8 and 16 *
  // 0.35 + 0.5 = 6.1 gives r = 6, so the right arrow spans 1 to 15.
  int r = TruncToPixels((x2 - x1 + 1) * 0.35 + 0.5);
  SetDrawColor(color_);
  // All four triangles list their corners in the same turning direction, which matters if face
  // culling is on. The up and left arrows are the same size as the down and right ones, but sit
  // one pixel further towards their tips. An unknown direction draws nothing.
  switch (direction) {
    case kArrowUp:
      DrawTriangle(cx + r + 1, cy + r, cx - r - 1, cy + r, cx, cy - r - 2);
      break;
    case kArrowRight:
      DrawTriangle(cx - r - 1, cy + r + 1, cx - r - 1, cy - r - 1, cx + r + 1, cy);
      break;
    case kArrowDown:
      DrawTriangle(cx - r - 1, cy - r - 1, cx + r + 1, cy - r - 1, cx, cy + r + 1);
      break;
    case kArrowLeft:
      DrawTriangle(cx + r, cy - r - 1, cx + r, cy + r + 1, cx - r - 2, cy);
      break;
    default:
      break;
  }
}

// ---- Button ----------------------------------------------------------------------

DefaultButtonView::DefaultButtonView()
    : border_size_(0.003f),
      focus_color_(0, 0, 1, 1),
      border_color_(0.2f, 0.2f, 0.2f, 1),
      highlight_color_(1, 1, 1, 1),
      shadow_color_(0.5f, 0.5f, 0.5f, 1),
      face_color_(0.9f, 0.9f, 0.9f, 1),
      down_face_color_(0.75f, 0.75f, 0.77f, 1) {}

DefaultButtonView::~DefaultButtonView() {
  if (gDefaultButtonView == this) gDefaultButtonView = nullptr;
}

// A pressed button's content moves one pixel right and down.
void DefaultButtonView::OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top,
                                 int* right, int* bottom) const {
  // With a smaller side of 600, b is 3: the padding is 2 and 3 when raised, 3 and 2 when pressed.
  // The sum stays 5, so pressing moves the content without resizing it.
  int b = FractionOfMinSide(border_size_) + 2;
  int d = is_down ? 1 : 0;
  *left = *top = b + d - 1;
  *right = *bottom = b - d;
}

void DefaultButtonView::Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
                               PaddedFrame* inner) const {
  // The bevel widths are read back from the padding that OnResize chose. Left also serves for the
  // top and right for the bottom, so OnResize must keep those pairs equal.
  int lp = inner ? inner->GetLeftPadding() : 0;
  int rp = inner ? inner->GetRightPadding() : 0;
  if (is_down) {
    // The shadow fills the inside first and the face leaves a rim of it. With paddings 3 and 2,
    // two shadow pixels show at the left and top and one at the right and bottom, so the button
    // looks sunken.
    DrawRectangle(x1, y1, x2, y2, border_color_);
    FillBand(x1 + 1, y1 + 1, x2 - 1, y2 - 1, shadow_color_);
    FillBand(x1 + lp, y1 + lp, x2 - rp, y2 - rp, down_face_color_);
  } else {
    DrawRaisedBevel(x1, y1, x2, y2, lp, rp,
                    {border_color_, highlight_color_, shadow_color_, face_color_});
  }
  RenderFrame(inner);
  if (!is_primary_focus) return;
  // Focus is drawn last, over the outline and the content. The dotted rectangle runs one pixel
  // outside the face, and the pattern 0x5555 draws every other pixel.
  DrawRectangle(x1, y1, x2, y2, focus_color_);
  glEnable(GL_LINE_STIPPLE);
  glLineStipple(1, 0x5555);
  DrawRectangle(x1 + lp - 1, y1 + lp - 1, x2 - rp + 1, y2 - rp + 1);
  // The pattern is OpenGL state that outlives this call, so it goes back to solid before stippling
  // is switched off.
  glLineStipple(1, 0xFFFF);
  glDisable(GL_LINE_STIPPLE);
}

// ---- Slider -------------------------------------------------------------------------

DefaultSliderView::DefaultSliderView(const ArrowView* arrow_view, const ButtonView* button_view)
    : arrow_view_(arrow_view),
      button_view_(button_view),
      bar_thickness_(0.03f),
      border_size_(0.003f),
      track_color_(0.7f, 0.7f, 0.7f, 1),
      track_edge_color_(0.2f, 0.2f, 0.2f, 1),
      tab_border_color_(0.2f, 0.2f, 0.2f, 1),
      tab_highlight_color_(1, 1, 1, 1),
      tab_shadow_color_(0.5f, 0.5f, 0.5f, 1),
      tab_face_color_(0.9f, 0.9f, 0.9f, 1) {}

// The arrow and button views are not deleted here, because their registries handle that.
// ClearFrameStyle deletes them before the sliders, so this destructor must not use them.
DefaultSliderView::~DefaultSliderView() {
  if (gDefaultSliderView == this) gDefaultSliderView = nullptr;
}

int DefaultSliderView::GetBarThickness(int width, int height, bool is_horizontal) const {
  // Depends on the window, not on the slider's own size. A smaller side of 600 gives 18 pixels; 50
  // gives 1.5, cut to 1 and raised to 2.
  return std::max(FractionOfMinSide(bar_thickness_), 2);
}

int DefaultSliderView::GetMinTabLength(int width, int height, bool is_horizontal) const {
  // A slider shorter than 6 pixels limits the tab to its own length.
  return std::min(6, is_horizontal ? width : height);
}

// The track lies between the buttons; the tab is drawn one pixel longer at both ends,
// with a bevel no wider than half its smaller side (and never negative, for a tab too
// short to have an inside).
void DefaultSliderView::Render(int x1, int y1, int x2, int y2, bool is_horizontal,
                               bool is_primary_focus, int tab_x1, int tab_y1, int tab_x2,
                               int tab_y2, KestFrame* back_button,
                               KestFrame* forward_button) const {
  RenderFrame(back_button);
  RenderFrame(forward_button);
  int back = 0, forward = 0;
  // Lengths are taken along the slider's axis, and a missing button takes none. With x from 0 to
  // 199 and two buttons of 18, the track runs from 18 to 181. A hidden button is not drawn, but
  // its length is still taken off.
  if (back_button) back = is_horizontal ? back_button->GetWidth() : back_button->GetHeight();
  if (forward_button)
    forward = is_horizontal ? forward_button->GetWidth() : forward_button->GetHeight();
  int track_x1 = x1, track_y1 = y1, track_x2 = x2, track_y2 = y2;
  if (is_horizontal) {
    track_x1 += back;
    track_x2 -= forward;
    tab_x1--;
    tab_x2++;
  } else {
    track_y1 += back;
    track_y2 -= forward;
    tab_y1--;
    tab_y2++;
  }
  FillBand(track_x1, track_y1, track_x2, track_y2, track_color_);

  // For a lengthened tab from 10 to 15, (15 - 10 - 2) / 2 = 1 caps the bevel at 1, which draws no
  // shadow bands.
  int b = std::min(FractionOfMinSide(border_size_) + 2,
                   std::min(tab_x2 - tab_x1 - 2, tab_y2 - tab_y1 - 2) / 2);
  b = std::max(b, 0);
  DrawRaisedBevel(tab_x1, tab_y1, tab_x2, tab_y2, b, b,
                  {tab_border_color_, tab_highlight_color_, tab_shadow_color_, tab_face_color_});

  // The edges come after the tab, so they run unbroken along the track's two long sides.
  SetDrawColor(track_edge_color_);
  if (is_horizontal) {
    DrawLine(track_x1, track_y1, track_x2, track_y1);
    DrawLine(track_x1, track_y2, track_x2, track_y2);
  } else {
    DrawLine(track_x1, track_y1, track_x1, track_y2);
    DrawLine(track_x2, track_y1, track_x2, track_y2);
  }
}

// ---- Window -----------------------------------------------------------------------

DefaultWindowView::DefaultWindowView(Font* font)
    : title_light_color_(0.9f, 0.9f, 0.95f, 1),
      title_dark_color_(0.6f, 0.6f, 0.7f, 1),
      background_color_(0.8f, 0.8f, 0.8f, 1),
      title_style_(Color(0, 0, 0, 1), 0.025f, font, 0) {}

DefaultWindowView::~DefaultWindowView() {
  if (gDefaultWindowView == this) gDefaultWindowView = nullptr;
}

// The content padding of 3 matches the three nested outlines in Render, so the content starts
// where the background does. It is the same with or without a title.
void DefaultWindowView::OnResize(int rec_width, int rec_height, bool has_title, int* title_left,
                                 int* title_top, int* title_right, int* title_bottom,
                                 int* content_left, int* content_top, int* content_right,
                                 int* content_bottom) const {
  *title_left = *title_top = 2;
  *title_right = *title_bottom = 0;
  *content_left = *content_top = *content_right = *content_bottom = 3;
}

// The title bar shades from light at its top to dark a quarter down and back to light
// at the content's edge; the content has a double border.
void DefaultWindowView::Render(int x1, int y1, int x2, int y2, KestFrame* title,
                               KestFrame* inner) const {
  // Without a title th is 0 and the content's outlines nest directly inside the window's. With y1
  // = 0 and th = 20 they lie at 21 and 22, and the background starts at 23.
  int th = title ? title->GetHeight() : 0;
  int ty = y1 + th;
  if (title) {
    // The shading comes from OpenGL blending the corner colours, so it needs smooth shading, which
    // is the default. For th = 20 the dark line is 5 pixels down.
    glBegin(GL_QUADS);
    glColor4fv(title_light_color_.GetData());
    glVertex2i(x1 + 1, y1 + 1);
    glVertex2i(x2, y1 + 1);
    glColor4fv(title_dark_color_.GetData());
    glVertex2i(x2, y1 + th / 4);
    glVertex2i(x1 + 1, y1 + th / 4);

    // No colour is set for these two corners: the dark one is still current, so the two quads meet
    // without a step.
    glVertex2i(x1 + 1, y1 + th / 4);
    glVertex2i(x2, y1 + th / 4);
    glColor4fv(title_light_color_.GetData());
    glVertex2i(x2, ty + 1);
    glVertex2i(x1, ty + 1);
    glEnd();
  }
  // The outlines follow the gradient to cover its edges, including the lower left corner, which
  // reaches x1.
  DrawRectangle(x1, y1, x2, y2, title_dark_color_);
  DrawRectangle(x1 + 1, ty + 1, x2 - 1, y2 - 1, title_light_color_);
  DrawRectangle(x1 + 2, ty + 2, x2 - 2, y2 - 2, title_dark_color_);
  FillBand(x1 + 3, ty + 3, x2 - 3, y2 - 3, background_color_);
  RenderFrame(title);
  RenderFrame(inner);
}

// ---- Menu -----------------------------------------------------------------------------

DefaultMenuView::DefaultMenuView(Font* font, const TextPromptView* text_prompt_view)
    : text_style_(Color(0, 0, 0, 1), 0.025f, font, 0),
      text_prompt_view_(text_prompt_view),
      focus_selection_color_(0.55f, 0.55f, 0.9f, 1),
      selection_color_(0.7f, 0.7f, 0.95f, 1) {}

// The prompt view belongs to its registry and is not deleted here. ClearFrameStyle has already
// deleted it by the time it reaches the menus.
DefaultMenuView::~DefaultMenuView() {
  if (gDefaultMenuView == this) gDefaultMenuView = nullptr;
}

// Leaves one pixel free on each side, although Render draws neither an outline nor a background
// there.
void DefaultMenuView::OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                               int* bottom) const {
  *left = *top = *right = *bottom = 1;
}

void DefaultMenuView::Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1,
                             int selection_x2, int selection_y2, bool is_in_focus,
                             const List<KestFrame*>& items) const {
  // The highlight goes first so that the items are drawn over it. It uses only the selection
  // rectangle, not the menu's own bounds.
  DrawFilledRectangle(selection_x1, selection_y1, selection_x2, selection_y2,
                      is_in_focus ? focus_selection_color_ : selection_color_);
  for (KestFrame* item : items) RenderFrame(item);
}

// ---- Dialog ---------------------------------------------------------------------------

DefaultDialogView::DefaultDialogView(const InputBoxView* input_box_view,
                                     const TextPromptView* text_prompt_view,
                                     const WindowView* window_view, const ButtonView* button_view,
                                     const SliderView* slider_view, Font* font)
    : input_box_view_(input_box_view),
      button_view_(button_view),
      slider_view_(slider_view),
      text_prompt_view_(text_prompt_view),
      window_view_(window_view),
      text_style_(Color(0, 0, 0, 1), 0.025f, font, 0),
      button_text_style_(Color(0, 0, 0.25f, 1), 0.025f, font, 0),
      vert_justify_(0.4f),
      rec_width_(0.7f),
      rec_height_(0.6f),
      text_horz_justify_(0),
      buttons_horz_justify_(0.5f),
      left_padding_(0.02f),
      top_padding_(0.02f),
      right_padding_(0.02f),
      bottom_padding_(0.02f),
      button_spacing_(0.03f),
      section_spacing_(0.03f) {}

DefaultDialogView::~DefaultDialogView() {
  if (gDefaultDialogView == this) gDefaultDialogView = nullptr;
}

// Returns the stored fractions, 0.02 each by default, and not pixels, so the caller has to scale
// them.
void DefaultDialogView::GetPadding(float* left, float* top, float* right, float* bottom) const {
  *left = left_padding_;
  *top = top_padding_;
  *right = right_padding_;
  *bottom = bottom_padding_;
}
