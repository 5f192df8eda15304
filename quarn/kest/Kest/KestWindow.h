// The game library's one application window: the OS window with its GL context, the
// root of the frame tree, the window's input, and the per-frame work of the GUI.
#ifndef KEST_KEST_WINDOW_H
#define KEST_KEST_WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include "Kest/Containers.h"
#include "Kest/KestFrameBase.h"

class Image;
class Input;
class KeyEvent;
struct OsWindowData;

struct KestWindowSettings {
  int stencil_bits = 0;  // > 0: the stencil buffer is also cleared every frame
  bool is_resizable = true;
  int min_width = 128;
  int min_height = 128;
  float min_aspect_ratio = 0.40000004f;          // width / height
  float min_inverse_aspect_ratio = 0.22500001f;  // height / width

  bool operator==(const KestWindowSettings& other) const {
    return stencil_bits == other.stencil_bits && is_resizable == other.is_resizable &&
           min_width == other.min_width && min_height == other.min_height &&
           min_aspect_ratio == other.min_aspect_ratio &&
           min_inverse_aspect_ratio == other.min_inverse_aspect_ratio;
  }
  bool operator!=(const KestWindowSettings& other) const { return !(*this == other); }
};

class KestWindow {
 public:
  KestWindow();
  ~KestWindow();
  KestWindow(const KestWindow&) = delete;
  KestWindow& operator=(const KestWindow&) = delete;

  // Opens, or re-opens with new parameters, the OS window. False when it cannot be
  // opened; a failed re-opening falls back to the previous parameters.
  bool Create(int width, int height, bool is_full_screen, const KestWindowSettings& settings);
  // Closes the OS window; the object, its frame tree and its input stay.
  void Destroy();
  // One frame; returns the milliseconds spent in the buffer swap.
  int Think(int dt);
  // Whether a frame is under way: the tree thinks, keys are dispatched, the tree is laid
  // out or drawn. Calls that run frames themselves (modal dialogs) refuse to run then.
  bool IsInThink() const { return think_depth_ > 0; }

  void SetTitle(const std::string& title);
  const std::string& GetTitle() const { return title_; }
  void SetIcon(const Image* icon);
  void SetVSync(bool is_enabled);
  bool GetVSync() const { return is_vsync_requested_; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  bool IsCreated() const { return is_created_; }
  bool IsFullScreen() const { return is_full_screen_; }
  bool IsInFocus() const { return is_in_focus_; }
  bool IsMinimized() const { return is_minimized_; }
  const KestWindowSettings& GetSettings() const { return settings_; }
  Input* GetInput() { return input_.get(); }
  OsWindowData* GetOsData() { return os_data_; }

  // Fits a client size to the settings' aspect and minimum-size limits.
  void ApplySizeLimits(int width, int height, int* out_width, int* out_height) const;
  // The largest size within width x height that the limits allow (the minimum where it
  // is larger): for a window that cannot take the size ApplySizeLimits gives.
  void FitInside(int width, int height, int* out_width, int* out_height) const;

  // The root tableau.
  ListId AddFrame(KestFrame* frame, float rel_x, float rel_y, float horz_justify,
                  float vert_justify, int depth) {
    return root_frame_->AddChild(frame, rel_x, rel_y, horz_justify, vert_justify, depth);
  }
  ListId AddFrame(KestFrame* frame, int depth) { return root_frame_->AddChild(frame, depth); }
  void SetFrameDepth(ListId id, int depth) { root_frame_->SetChildDepth(id, depth); }
  void SetFramePosition(ListId id, float rel_x, float rel_y) {
    root_frame_->SetChildPosition(id, rel_x, rel_y);
  }
  void SetFrameJustify(ListId id, float horz_justify, float vert_justify) {
    root_frame_->SetChildJustify(id, horz_justify, vert_justify);
  }
  void MoveFrame(ListId id, float rel_x, float rel_y, int depth) {
    root_frame_->MoveChild(id, rel_x, rel_y, depth);
  }
  KestFrame* DetachFrame(ListId id) { return root_frame_->DetachChild(id); }
  void RemoveFrame(ListId id) { root_frame_->RemoveChild(id); }
  void ClearFrames() { root_frame_->ClearChildren(); }
  KestFrame* GetFrame(ListId id) { return root_frame_->GetChild(id); }
  const KestFrame* GetFrame(ListId id) const { return root_frame_->GetChild(id); }
  MultiParentFrame::ChildIterator FramesBegin() const { return root_frame_->ChildrenBegin(); }
  MultiParentFrame::ChildIterator FramesEnd() const { return root_frame_->ChildrenEnd(); }
  float GetFrameRelX(ListId id) const { return root_frame_->GetChildRelX(id); }
  float GetFrameRelY(ListId id) const { return root_frame_->GetChildRelY(id); }
  float GetFrameHorzJustify(ListId id) const { return root_frame_->GetChildHorzJustify(id); }
  float GetFrameVertJustify(ListId id) const { return root_frame_->GetChildVertJustify(id); }
  int GetFrameDepth(ListId id) const { return root_frame_->GetChildDepth(id); }
  std::string DescribeFrames() const { return root_frame_->Describe(); }
  TableauFrame* GetRootFrame() { return root_frame_.get(); }

  // Focus layers: the current focus of each layer, the top layer last.
  FocusFrame* GetFocusFrame() const { return focus_stack_.back(); }
  FocusFrame* GetLayerFocus(int layer) const { return focus_stack_[layer]; }
  void OnWindowFocusChange();
  // Key dispatch: first to the focused chain, then clicks, hot keys and the selection
  // keys move the focus.
  void OnKeyEvent(const KeyEvent& event);
  int RegisterFocusFrame(FocusFrame* frame);  // returns the frame's layer
  void UnregisterFocusFrame(FocusFrame* frame);
  void DemandFocus(FocusFrame* frame, bool ping);
  void ChangeFocus(FocusFrame* old_focus, FocusFrame* new_focus, bool ping);
  bool SendKeyEventToFocus(FocusFrame* frame, const KeyEvent& event, bool gained_focus);
  FocusFrame* ChooseFocus(FocusFrame* current, const std::vector<FocusFrame*>& candidates);
  FocusFrame* NextFocusFrame(FocusFrame* frame);
  FocusFrame* PrevFocusFrame(FocusFrame* frame);
  void PushFocus();
  void PopFocus();
  int GetNumFocusLayers() const { return int(focus_stack_.size()); }
  void SetFocusPredecessor(FocusFrame* base, FocusFrame* predecessor);
  void SetFocusSuccessor(FocusFrame* base, FocusFrame* successor);

  // Pings: requests to scroll part of a frame into view, queued until the ping pass.
  static void AddPing(KestFrame::Ping* ping);
  static void HandlePing(KestFrame::Ping* ping);
  static void DeletePings(KestFrame* frame);

 private:
  void SetFixedGlState();
  void FollowWindowSize();
  void RunPingPass();

  OsWindowData* os_data_ = nullptr;
  bool is_created_ = false;
  int width_ = 0, height_ = 0;
  int own_width_ = 0, own_height_ = 0;      // as created: a window that is not resizable keeps it
  int area_width_ = -1, area_height_ = -1;  // the OS window's size that the client area follows
  bool is_size_held_ = false;               // the OS window cannot take another size
  bool is_full_screen_ = false;
  KestWindowSettings settings_;
  std::string title_ = "Kest Window";
  const Image* icon_ = nullptr;  // not owned
  bool is_vsync_requested_ = false;
  bool is_vsync_current_ = false;
  bool is_in_focus_ = false;
  bool is_minimized_ = false;
  bool is_recreated_ = false;
  int window_x_ = -1, window_y_ = -1;
  bool is_in_ping_phase_ = false;
  int think_depth_ = 0;
  std::vector<FocusFrame*> focus_stack_;
  std::unique_ptr<TableauFrame> root_frame_;
  std::unique_ptr<Input> input_;
};

// The one window: System::GetWindow of system().
KestWindow* window();

#endif  // KEST_KEST_WINDOW_H
