// Solid boxes, hollow boxes, input boxes, image frames, tiled textures and arrows.
#include "Kest/SimpleWidgets.h"

#include "Kest/FrameViews.h"
#include "Kest/OpenGl.h"
#include "Kest/SizingFrames.h"

// ---- SolidBoxFrame ------------------------------------------------------------------

SolidBoxFrame::SolidBoxFrame(const Color& color)
    : SingleParentFrame(0), has_border_(false), color_(color), border_color_(color) {}

// Going borderless shifts the child's inset from 1 pixel to 0, so the size is marked dirty just
// when a border was there. The test has to come before has_border_ is cleared. A plain change of
// colour keeps the layout.
void SolidBoxFrame::SetColor(const Color& color) {
  if (has_border_) DirtySize();
  has_border_ = false;
  color_ = color;
}

// Recolouring an existing border leaves the layout alone; adding one takes 2 pixels from each axis
// of the child's space.
void SolidBoxFrame::SetBorder(const Color& border_color) {
  if (!has_border_) DirtySize();
  has_border_ = true;
  border_color_ = border_color;
}

void SolidBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  KestFrame* child = GetChild();
  // With no child the box takes the whole recommended size, and a border lies inside it rather
  // than adding to it.
  if (child == 0) {
    SetSize(rec_width, rec_height);
    return;
  }
  // The border is taken off before the child is sized and put back afterwards. Offered 100 x 40
  // with a border, the child is offered 98 x 38; if it settles on 50 x 20, the box becomes 52 x
  // 22.
  int b = has_border_ ? 1 : 0;
  child->UpdateSize(rec_width - 2 * b, rec_height - 2 * b);
  SetSize(child->GetWidth() + 2 * b, child->GetHeight() + 2 * b);
}

void SolidBoxFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  // This inset must match the one in RecomputeSize, or the child would sit off centre inside its
  // border.
  int b = has_border_ ? 1 : 0;
  if (GetChild() != 0) GetChild()->SetPosition(x + b, y + b, clip_x1, clip_y1, clip_x2, clip_y2);
}

// An empty box draws nothing (its corners would otherwise sort into a 2-pixel strip).
void SolidBoxFrame::Render() {
  if (GetWidth() > 0 && GetHeight() > 0) {
    // Painting order matters: the fill first, the border over its edge, then the child on top of
    // both.
    DrawFilledRectangle(GetX(), GetY(), GetX2(), GetY2(), color_);
    if (has_border_) DrawRectangle(GetX(), GetY(), GetX2(), GetY2(), border_color_);
  }
  SingleParentFrame::Render();
}

// ---- HollowBoxFrame ------------------------------------------------------------------

HollowBoxFrame::HollowBoxFrame(KestFrame* child, const Color& color)
    : SingleParentFrame(child), color_(color) {}

void HollowBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  KestFrame* child = GetChild();
  if (!child) {
    SetSize(rec_width, rec_height);
    return;
  }
  // The outline is always 1 pixel a side here, hence 2 per axis, and SetPosition moves the child
  // in by the same 1.
  child->UpdateSize(rec_width - 2, rec_height - 2);
  SetSize(child->GetWidth() + 2, child->GetHeight() + 2);
}

void HollowBoxFrame::SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) {
  KestFrame::SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  if (KestFrame* child = GetChild())
    child->SetPosition(x + 1, y + 1, clip_x1, clip_y1, clip_x2, clip_y2);
}

void HollowBoxFrame::Render() {
  DrawRectangle(GetX(), GetY(), GetX2(), GetY2(), color_);
  SingleParentFrame::Render();
}

// ---- InputBoxFrame -------------------------------------------------------------------

InputBoxFrame::InputBoxFrame(KestFrame* inner, const InputBoxView* view)
    : SingleParentFrame(new PaddedFrame(inner, 0)), view_(ViewOrDefault(view)) {}

// The cast holds because the constructor wraps the inner frame in a PaddedFrame. Putting another
// kind of frame in as the direct child would break it.
PaddedFrame* InputBoxFrame::GetPaddedFrame() { return static_cast<PaddedFrame*>(GetChild()); }

// The view turns the recommended size into four paddings. They must be stored before the base
// class lays out the child, since PaddedFrame subtracts them while sizing its content.
void InputBoxFrame::RecomputeSize(int rec_width, int rec_height) {
  int left, top, right, bottom;
  view_->OnResize(rec_width, rec_height, &left, &top, &right, &bottom);
  GetPaddedFrame()->SetPadding(left, top, right, bottom);
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

// The base Render is not called: the view receives the padded frame along with the box corners, so
// drawing the content is left to it.
void InputBoxFrame::Render() { view_->Render(GetX(), GetY(), GetX2(), GetY2(), GetPaddedFrame()); }

// ---- Textured frames -----------------------------------------------------------------

TexturedFrame::TexturedFrame(InputStream input, const Color& bg_color, int bg_tolerance,
                             const Color& color)
    : TexturedFrame(Texture::LoadWithColorKey(input, bg_color, bg_tolerance, GL_LINEAR, GL_LINEAR),
                    true, color) {}

TexturedFrame::TexturedFrame(InputStream input, const Color& color)
    : TexturedFrame(Texture::Load(input, GL_LINEAR, GL_LINEAR), true, color) {}

TexturedFrame::TexturedFrame(const Image* image, const Color& color)
    : TexturedFrame(new Texture(image, GL_LINEAR, GL_LINEAR), true, color) {}

// A texture passed in ready-made stays the caller's: it is not deleted here and must outlive the
// frame. The constructors that build a texture themselves pass true and own it.
TexturedFrame::TexturedFrame(const Texture* texture, const Color& color)
    : TexturedFrame(texture, false, color) {}

TexturedFrame::TexturedFrame(const Texture* texture, bool is_owned, const Color& color)
    : is_texture_owned_(is_owned), texture_(texture), color_(color) {
  ASSERT(texture != 0);
}

TexturedFrame::~TexturedFrame() {
  if (is_texture_owned_) delete texture_;
}

// A picture with a side of 0 keeps that side 0 (and one of 0 x 0 gives nothing).
void ImageFrame::RecomputeSize(int rec_width, int rec_height) {
  // The casts keep the fraction of the ratio: a 300 x 200 texture gives 1.5, where integer
  // division would give 1.
  SetToMaxAspect(rec_width, rec_height,
                 float(GetTexture()->GetWidth()) / float(GetTexture()->GetHeight()));
}

void ImageFrame::Render() {
  if (GetWidth() > 0 && GetHeight() > 0)
    DrawTexture(GetX(), GetY(), GetX2(), GetY2(), GetTexture(), GetColor());
}

// An empty picture has nothing to repeat.
void TiledTextureFrame::Render() {
  const Texture* texture = GetTexture();
  if (GetWidth() > 0 && GetHeight() > 0 && texture->GetWidth() > 0 && texture->GetHeight() > 0)
    DrawTiledTexture(GetX(), GetY(), GetX2(), GetY2(), texture, GetColor());
}

// ---- ArrowFrame ----------------------------------------------------------------------

ArrowFrame::ArrowFrame(int direction, const ArrowView* view)
    : direction_(direction), view_(ViewOrDefault(view)) {}

// The recommended size is just a hint to the view, which picks both sides itself and may use the
// direction to do so.
void ArrowFrame::RecomputeSize(int rec_width, int rec_height) {
  int width, height;
  view_->OnResize(rec_width, rec_height, direction_, &width, &height);
  SetSize(width, height);
}

void ArrowFrame::Render() { view_->Render(GetX(), GetY(), GetX2(), GetY2(), direction_); }
