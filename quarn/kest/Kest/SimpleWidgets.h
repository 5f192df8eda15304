// Small frames that draw something themselves: a filled box, an outline, the box around
// an input field, a picture kept to its aspect, a tiled picture and an arrow. The input box and
// the arrow take their look from a view (Kest/FrameViews.h), which they do not own.
#ifndef KEST_SIMPLE_WIDGETS_H
#define KEST_SIMPLE_WIDGETS_H

#include "Kest/Color.h"
#include "Kest/InputStream.h"
#include "Kest/KestFrameBase.h"

class ArrowView;
class Image;
class InputBoxView;
class PaddedFrame;
class Texture;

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

// A one-pixel outline around its child, which is inset by a pixel on every side.
class HollowBoxFrame : public SingleParentFrame {
 public:
  HollowBoxFrame(KestFrame* child, const Color& color);

  void Render() override;
  void SetPosition(int x, int y, int clip_x1, int clip_y1, int clip_x2, int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  Color color_;
};

// The box around an input field; its child is a padded frame around the inner frame,
// padded as the view says.
class InputBoxFrame : public SingleParentFrame {
 public:
  InputBoxFrame(KestFrame* inner, const InputBoxView* view);

  std::string GetType() const override { return "InputBoxFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;

  PaddedFrame* GetPaddedFrame();

 private:
  const InputBoxView* view_;
};

// A texture and its tint. A texture the frame loads or makes itself is its own and goes
// with it; a picture that cannot be read is a failed check.
class TexturedFrame : public KestFrame {
 public:
  TexturedFrame(InputStream input, const Color& bg_color, int bg_tolerance, const Color& color);
  TexturedFrame(InputStream input, const Color& color);
  // The image must outlive the frame.
  TexturedFrame(const Image* image, const Color& color);
  // Not owned.
  TexturedFrame(const Texture* texture, const Color& color);
  ~TexturedFrame() override;

  const Texture* GetTexture() const { return texture_; }
  const Color& GetColor() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }

 private:
  TexturedFrame(const Texture* texture, bool is_owned, const Color& color);

  bool is_texture_owned_;
  const Texture* texture_;
  Color color_;
};

// The whole picture stretched over the largest size of its aspect that fits.
class ImageFrame : public TexturedFrame {
 public:
  using TexturedFrame::TexturedFrame;

  std::string GetType() const override { return "ImageFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;
};

// The picture repeated at its own pixel size from the top-left corner, over the
// recommended size.
class TiledTextureFrame : public TexturedFrame {
 public:
  using TexturedFrame::TexturedFrame;

  std::string GetType() const override { return "TiledTextureFrame"; }
  void Render() override;
};

// An arrow pointing one of the ArrowDirection ways.
class ArrowFrame : public KestFrame {
 public:
  ArrowFrame(int direction, const ArrowView* view);

  std::string GetType() const override { return "ArrowFrame"; }
  void Render() override;
  void RecomputeSize(int rec_width, int rec_height) override;

  int GetDirection() const { return direction_; }

 private:
  int direction_;
  const ArrowView* view_;
};

#endif  // KEST_SIMPLE_WIDGETS_H
