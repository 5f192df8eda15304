// Views: the look of the widgets. A widget asks its view for paddings, sizes and text
// styles and lets it draw; the widget keeps only behaviour. Views are handed around as
// const pointers and never owned by widgets: each registers itself with the registry of
// its kind while it lives, and ClearFrameStyle deletes every one there is.
//
// Coordinates are window pixels; rectangles are (x1, y1)..(x2, y2), corners included.
// Paddings come out as left, top, right, bottom.
#ifndef KEST_FRAME_VIEWS_H
#define KEST_FRAME_VIEWS_H

#include <vector>

#include "Kest/Color.h"
#include "Kest/Containers.h"
#include "Kest/FrameStyle.h"
#include "Kest/GuiTextStyle.h"

class Font;
class KestFrame;
class PaddedFrame;
class TextFrame;

// The live views of one kind, oldest first. Constant-initialised and built on first
// use, so views made during other files' static initialisation find it ready.
template <class View>
class ViewRegistry {
 public:
  constexpr ViewRegistry() {}

  const std::vector<View*>& GetViews() { return Entries(); }
  int GetCount() { return int(Entries().size()); }
  void Add(View* view) { Entries().push_back(view); }
  void Remove(View* view) {
    std::vector<View*>& views = Entries();
    for (size_t i = 0; i < views.size(); i++)
      if (views[i] == view) {
        views.erase(views.begin() + i);
        return;
      }
  }
  // Empties the registry; the caller deletes what it returns.
  std::vector<View*> TakeAll() {
    std::vector<View*> views;
    views.swap(Entries());
    return views;
  }

 private:
  std::vector<View*>& Entries() {
    if (!entries_) entries_ = new std::vector<View*>;
    return *entries_;
  }

  std::vector<View*>* entries_ = nullptr;  // never freed: views may outlive static data
};

// Directions of arrows (ArrowView, ArrowFrame and the scroll-bar buttons).
enum ArrowDirection { kArrowUp = 0, kArrowRight = 1, kArrowDown = 2, kArrowLeft = 3 };

// ---- The eight kinds ------------------------------------------------------------

class ArrowView {
 public:
  ArrowView();
  virtual ~ArrowView();
  ArrowView(const ArrowView&) = delete;
  ArrowView& operator=(const ArrowView&) = delete;

  virtual void OnResize(int rec_width, int rec_height, int direction, int* width,
                        int* height) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, int direction) const = 0;
};

// Draws a button around its inner frame, which it renders itself.
class ButtonView {
 public:
  ButtonView();
  virtual ~ButtonView();
  ButtonView(const ButtonView&) = delete;
  ButtonView& operator=(const ButtonView&) = delete;

  virtual void OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top,
                        int* right, int* bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
                      PaddedFrame* inner) const = 0;
};

class InputBoxView {
 public:
  InputBoxView();
  virtual ~InputBoxView();
  InputBoxView(const InputBoxView&) = delete;
  InputBoxView& operator=(const InputBoxView&) = delete;

  virtual void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                        int* bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, KestFrame* inner) const = 0;
};

// A one-line editable text: its style, the room for the cursor, the selection and the
// blinking cursor. The timer (ms since the cursor last moved) is the prompt's.
class TextPromptView {
 public:
  TextPromptView();
  virtual ~TextPromptView();
  TextPromptView(const TextPromptView&) = delete;
  TextPromptView& operator=(const TextPromptView&) = delete;

  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual void OnResize(int rec_width, int rec_height, const TextFrame* text, int* left, int* top,
                        int* right, int* bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, int cursor_pos, int* cursor_timer,
                      int selection_start, int selection_end, bool show_cursor,
                      TextFrame* text) const = 0;
};

// A menu's selection behind its item frames, which it renders itself.
class MenuView {
 public:
  MenuView();
  virtual ~MenuView();
  MenuView(const MenuView&) = delete;
  MenuView& operator=(const MenuView&) = delete;

  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual const TextPromptView* GetTextPromptView() const = 0;
  virtual void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                        int* bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1,
                      int selection_x2, int selection_y2, bool is_in_focus,
                      const List<KestFrame*>& items) const = 0;
};

// A scroll bar: the arrow buttons' looks, the bar's thickness and shortest tab, and the
// track with its tab between the two buttons, which it renders itself.
class SliderView {
 public:
  SliderView();
  virtual ~SliderView();
  SliderView(const SliderView&) = delete;
  SliderView& operator=(const SliderView&) = delete;

  virtual const ArrowView* GetArrowView() const = 0;
  virtual const ButtonView* GetButtonView() const = 0;
  virtual int GetBarThickness(int width, int height, bool is_horizontal) const = 0;
  virtual int GetMinTabLength(int width, int height, bool is_horizontal) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, bool is_horizontal, bool is_primary_focus,
                      int tab_x1, int tab_y1, int tab_x2, int tab_y2, KestFrame* back_button,
                      KestFrame* forward_button) const = 0;
};

// A framed window with an optional title bar; renders the title and content frames.
class WindowView {
 public:
  WindowView();
  virtual ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  virtual const GuiTextStyle& GetTitleStyle() const = 0;
  virtual void OnResize(int rec_width, int rec_height, bool has_title, int* title_left,
                        int* title_top, int* title_right, int* title_bottom, int* content_left,
                        int* content_top, int* content_right, int* content_bottom) const = 0;
  virtual void Render(int x1, int y1, int x2, int y2, KestFrame* title, KestFrame* inner) const = 0;
};

// Everything a modal dialog needs: the views of its parts, its texts' styles, and its
// place and spacing as fractions of the window.
class DialogView {
 public:
  DialogView();
  virtual ~DialogView();
  DialogView(const DialogView&) = delete;
  DialogView& operator=(const DialogView&) = delete;

  virtual const TextPromptView* GetTextPromptView() const = 0;
  virtual const InputBoxView* GetInputBoxView() const = 0;
  virtual const WindowView* GetWindowView() const = 0;
  virtual const ButtonView* GetButtonView() const = 0;
  virtual const SliderView* GetSliderView() const = 0;
  virtual const GuiTextStyle& GetTextStyle() const = 0;
  virtual const GuiTextStyle& GetButtonTextStyle() const = 0;
  virtual float GetVertJustify() const = 0;
  virtual float GetRecWidth() const = 0;
  virtual float GetRecHeight() const = 0;
  virtual float GetTextHorzJustify() const = 0;
  virtual float GetButtonsHorzJustify() const = 0;
  virtual void GetPadding(float* left, float* top, float* right, float* bottom) const = 0;
  virtual float GetButtonSpacing() const = 0;
  virtual float GetSectionSpacing() const = 0;
};

extern ViewRegistry<InputBoxView> gInputBoxViews;
extern ViewRegistry<TextPromptView> gTextPromptViews;
extern ViewRegistry<WindowView> gWindowViews;
extern ViewRegistry<ButtonView> gButtonViews;
extern ViewRegistry<ArrowView> gArrowViews;
extern ViewRegistry<SliderView> gSliderViews;
extern ViewRegistry<MenuView> gMenuViews;
extern ViewRegistry<DialogView> gDialogViews;

// ---- The default look -----------------------------------------------------------

// A white box with a dark one-pixel border.
class DefaultInputBoxView : public InputBoxView {
 public:
  DefaultInputBoxView();
  ~DefaultInputBoxView() override;
  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, KestFrame* inner) const override;

 private:
  Color background_color_;
  Color border_color_;
};

// Dark blue text, a light blue selection and a blue cursor that blinks once a second.
class DefaultTextPromptView : public TextPromptView {
 public:
  explicit DefaultTextPromptView(Font* font);
  ~DefaultTextPromptView() override;
  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  void OnResize(int rec_width, int rec_height, const TextFrame* text, int* left, int* top,
                int* right, int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, int cursor_pos, int* cursor_timer,
              int selection_start, int selection_end, bool show_cursor,
              TextFrame* text) const override;

  void SetTextStyle(const GuiTextStyle& style) { text_style_ = style; }
  void SetCursorColor(const Color& color) { cursor_color_ = color; }
  void SetSelectionColor(const Color& color) { selection_color_ = color; }

  // The cursor's opacity at a time in its 1000 ms blink: shown, fading out, hidden,
  // fading in.
  static float CursorAlpha(int timer);

 private:
  Color selection_color_;
  Color cursor_color_;
  GuiTextStyle text_style_;
};

// A black triangle.
class DefaultArrowView : public ArrowView {
 public:
  DefaultArrowView();
  ~DefaultArrowView() override;
  void OnResize(int rec_width, int rec_height, int direction, int* width,
                int* height) const override;
  void Render(int x1, int y1, int x2, int y2, int direction) const override;

 private:
  Color color_;
};

// A light grey bevelled button; pressed, darker and with its content moved a pixel
// right and down; in focus, a blue outline and a dotted one around the content.
class DefaultButtonView : public ButtonView {
 public:
  DefaultButtonView();
  ~DefaultButtonView() override;
  void OnResize(int rec_width, int rec_height, bool is_down, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, bool is_down, bool is_primary_focus,
              PaddedFrame* inner) const override;

 private:
  float border_size_;  // fraction of the window's smaller side
  Color focus_color_;
  Color border_color_;
  Color highlight_color_;
  Color shadow_color_;
  Color face_color_;
  Color down_face_color_;
};

// A grey track with a bevelled tab, between two arrow buttons.
class DefaultSliderView : public SliderView {
 public:
  DefaultSliderView(const ArrowView* arrow_view, const ButtonView* button_view);
  ~DefaultSliderView() override;
  const ArrowView* GetArrowView() const override { return arrow_view_; }
  const ButtonView* GetButtonView() const override { return button_view_; }
  int GetBarThickness(int width, int height, bool is_horizontal) const override;
  int GetMinTabLength(int width, int height, bool is_horizontal) const override;
  void Render(int x1, int y1, int x2, int y2, bool is_horizontal, bool is_primary_focus, int tab_x1,
              int tab_y1, int tab_x2, int tab_y2, KestFrame* back_button,
              KestFrame* forward_button) const override;

 private:
  const ArrowView* arrow_view_;    // not owned
  const ButtonView* button_view_;  // not owned
  float bar_thickness_;            // fractions of the window's smaller side
  float border_size_;
  Color track_color_;
  Color track_edge_color_;
  Color tab_border_color_;
  Color tab_highlight_color_;
  Color tab_shadow_color_;
  Color tab_face_color_;
};

// A grey window with a double border and a gradient title bar.
class DefaultWindowView : public WindowView {
 public:
  explicit DefaultWindowView(Font* font);
  ~DefaultWindowView() override;
  const GuiTextStyle& GetTitleStyle() const override { return title_style_; }
  void OnResize(int rec_width, int rec_height, bool has_title, int* title_left, int* title_top,
                int* title_right, int* title_bottom, int* content_left, int* content_top,
                int* content_right, int* content_bottom) const override;
  void Render(int x1, int y1, int x2, int y2, KestFrame* title, KestFrame* inner) const override;

 private:
  Color title_light_color_;
  Color title_dark_color_;
  Color background_color_;
  GuiTextStyle title_style_;
};

// Black items over a blue selection, brighter while the menu has the focus.
class DefaultMenuView : public MenuView {
 public:
  DefaultMenuView(Font* font, const TextPromptView* text_prompt_view);
  ~DefaultMenuView() override;
  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  const TextPromptView* GetTextPromptView() const override { return text_prompt_view_; }
  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override;
  void Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1, int selection_x2,
              int selection_y2, bool is_in_focus, const List<KestFrame*>& items) const override;

 private:
  GuiTextStyle text_style_;
  const TextPromptView* text_prompt_view_;  // not owned
  Color focus_selection_color_;
  Color selection_color_;
};

class DefaultDialogView : public DialogView {
 public:
  DefaultDialogView(const InputBoxView* input_box_view, const TextPromptView* text_prompt_view,
                    const WindowView* window_view, const ButtonView* button_view,
                    const SliderView* slider_view, Font* font);
  ~DefaultDialogView() override;
  const TextPromptView* GetTextPromptView() const override { return text_prompt_view_; }
  const InputBoxView* GetInputBoxView() const override { return input_box_view_; }
  const WindowView* GetWindowView() const override { return window_view_; }
  const ButtonView* GetButtonView() const override { return button_view_; }
  const SliderView* GetSliderView() const override { return slider_view_; }
  const GuiTextStyle& GetTextStyle() const override { return text_style_; }
  const GuiTextStyle& GetButtonTextStyle() const override { return button_text_style_; }
  float GetVertJustify() const override { return vert_justify_; }
  float GetRecWidth() const override { return rec_width_; }
  float GetRecHeight() const override { return rec_height_; }
  float GetTextHorzJustify() const override { return text_horz_justify_; }
  float GetButtonsHorzJustify() const override { return buttons_horz_justify_; }
  void GetPadding(float* left, float* top, float* right, float* bottom) const override;
  float GetButtonSpacing() const override { return button_spacing_; }
  float GetSectionSpacing() const override { return section_spacing_; }

 private:
  const InputBoxView* input_box_view_;  // none of the views is owned
  const ButtonView* button_view_;
  const SliderView* slider_view_;
  const TextPromptView* text_prompt_view_;
  const WindowView* window_view_;
  GuiTextStyle text_style_;
  GuiTextStyle button_text_style_;
  float vert_justify_;
  float rec_width_, rec_height_;
  float text_horz_justify_;
  float buttons_horz_justify_;
  float left_padding_, top_padding_, right_padding_, bottom_padding_;
  float button_spacing_;
  float section_spacing_;
};

// The views of the last InitDefaultFrameStyle, for widgets with the standard look; null
// before it and after ClearFrameStyle, and each null once its view is deleted.
extern DefaultInputBoxView* gDefaultInputBoxView;
extern DefaultTextPromptView* gDefaultTextPromptView;
extern DefaultArrowView* gDefaultArrowView;
extern DefaultButtonView* gDefaultButtonView;
extern DefaultSliderView* gDefaultSliderView;
extern DefaultWindowView* gDefaultWindowView;
extern DefaultMenuView* gDefaultMenuView;
extern DefaultDialogView* gDefaultDialogView;

// The view a widget draws with: the one given, else the default of its kind. With
// neither (the frame style not set up) the program stops with a message that says so.
const InputBoxView* ViewOrDefault(const InputBoxView* view);
const TextPromptView* ViewOrDefault(const TextPromptView* view);
const ArrowView* ViewOrDefault(const ArrowView* view);
const ButtonView* ViewOrDefault(const ButtonView* view);
const SliderView* ViewOrDefault(const SliderView* view);
const WindowView* ViewOrDefault(const WindowView* view);
const MenuView* ViewOrDefault(const MenuView* view);
const DialogView* ViewOrDefault(const DialogView* view);

#endif  // KEST_FRAME_VIEWS_H
