// Window frames.
#include "Kest/WindowFrame.h"

#include "Kest/FrameViews.h"
#include "Kest/SizingFrames.h"
#include "Kest/TableFrame.h"
#include "Kest/TextFrames.h"

// Wraps content, here under a title, in padded frames whose margins and drawing are left to the
// view. The padding starts at 0, and each RecomputeSize asks the view for new values before the
// children are laid out.
WindowFrame::WindowFrame(KestFrame* content, const std::string& title, const WindowView* view)
    : SingleParentFrame(nullptr),
      title_frame_(new PaddedFrame(new TextFrame(title, ViewOrDefault(view)->GetTitleStyle()), 0)),
      content_frame_(new PaddedFrame(content, 0)),
      view_(ViewOrDefault(view)) {
  SetChild(new ColFrame(title_frame_, CellSize::Default(), CellSize::Default(), content_frame_,
                        CellSize::Default(), CellSize::Max(), 0));
}

WindowFrame::WindowFrame(KestFrame* content, const WindowView* view)
    : SingleParentFrame(nullptr),
      title_frame_(nullptr),
      content_frame_(new PaddedFrame(content, 0)),
      view_(ViewOrDefault(view)) {
  // With no title row, the padded content is the direct child, and the null title_frame_ tells the
  // view so.
  SetChild(content_frame_);
}

void WindowFrame::RecomputeSize(int rec_width, int rec_height) {
  int tl, tt, tr, tb, cl, ct, cr, cb;
  view_->OnResize(rec_width, rec_height, title_frame_ != nullptr, &tl, &tt, &tr, &tb, &cl, &ct, &cr,
                  &cb);
  if (title_frame_) title_frame_->SetPadding(tl, tt, tr, tb);
  content_frame_->SetPadding(cl, ct, cr, cb);
  // Comes last: the base class lays out the child with the padding just set.
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

void WindowFrame::Render() {
  view_->Render(GetX(), GetY(), GetX2(), GetY2(), title_frame_, content_frame_);
}
