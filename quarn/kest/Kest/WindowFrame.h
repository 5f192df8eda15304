// A framed window around a content frame, with an optional title bar; its look and the
// room it leaves for borders and title come from a WindowView, which it does not own.
#ifndef KEST_WINDOW_FRAME_H
#define KEST_WINDOW_FRAME_H

#include <string>

#include "Kest/KestFrameBase.h"

class PaddedFrame;
class WindowView;

// With a title, the child is a column of the padded title text over the padded content,
// the content taking the height the title leaves; without, the padded content itself.
class WindowFrame : public SingleParentFrame {
 public:
  WindowFrame(KestFrame* content, const std::string& title, const WindowView* view);
  WindowFrame(KestFrame* content, const WindowView* view);

  std::string GetType() const override { return "WindowFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;

  // Parts of the frame's own tree; the title frame is null without a title.
  PaddedFrame* GetTitleFrame() { return title_frame_; }
  PaddedFrame* GetContentFrame() { return content_frame_; }

 private:
  PaddedFrame* title_frame_;
  PaddedFrame* content_frame_;
  const WindowView* view_;
};

#endif  // KEST_WINDOW_FRAME_H
