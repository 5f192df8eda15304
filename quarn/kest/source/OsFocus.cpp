// Who holds the keyboard, from the focus and crossing events of the window: what the
// window object reads as the window's focus, and what the polling thread passes input
// on by.
#include <X11/Xlib.h>

#include "OsWindowData.h"
#include "OsX11.h"

namespace {

// The keys come to the window while the input focus is in it, or while the focus
// follows the pointer (PointerRoot, or an ancestor such as the root once the window
// manager is gone) and the pointer is in it; never while another client holds the
// keyboard, as a window manager's menu or switcher does. The polling thread passes
// input on only while this says so.
void UpdateKeyboard(OsWindowData* data) {
  using Focus = OsWindowData::Focus;
  bool holds = !data->is_keyboard_grabbed &&
               (data->focus == Focus::kHere ||
                (data->focus == Focus::kFollowsPointer && data->is_pointer_inside));
  if (holds == data->is_in_focus) return;
  data->mutex.Acquire();
  data->is_in_focus = holds;
  data->mutex.Release();
  data->focus_changed = true;
  // Full screen gives way to another window, not to a menu that holds the keyboard.
  if (!holds && data->focus == Focus::kElsewhere && data->is_full_screen)
    XIconifyWindow(OsGetDisplay(), data->window, DefaultScreen(OsGetDisplay()));
}

// Where the focus went, from the way X says it moved relative to the window.
OsWindowData::Focus FocusAfter(const XFocusChangeEvent& event) {
  using Focus = OsWindowData::Focus;
  bool in = event.type == FocusIn;
  switch (event.detail) {
    case NotifyInferior:  // between the window and one inside it
      return Focus::kHere;
    case NotifyPointer:  // the focus follows the pointer, which is inside
      return in ? Focus::kFollowsPointer : Focus::kElsewhere;
    case NotifyAncestor:  // out: to an ancestor, which hands on the keys under the pointer
    case NotifyVirtual:
      return in ? Focus::kHere : Focus::kFollowsPointer;
    default:
      return in ? Focus::kHere : Focus::kElsewhere;
  }
}

}  // namespace

// A grab that starts or ends moves no focus: X says so in the mode, and a focus that
// moves during a grab stays another client's until the grab ends.
void OsOnFocusEvent(OsWindowData* data, const XFocusChangeEvent& event) {
  if (event.mode != NotifyGrab && event.mode != NotifyUngrab) {
    data->focus = FocusAfter(event);
    if (event.detail == NotifyPointer && event.type == FocusIn) data->is_pointer_inside = true;
  }
  data->is_keyboard_grabbed = event.mode == NotifyGrab || event.mode == NotifyWhileGrabbed;
  UpdateKeyboard(data);
}

// The pointer entering or leaving; the crossing says too whether the focus reaches the
// window (it is in the focus window, or the focus is PointerRoot), which a focus that
// went to PointerRoot while the pointer was elsewhere told it no other way.
void OsOnCrossingEvent(OsWindowData* data, const XCrossingEvent& event) {
  using Focus = OsWindowData::Focus;
  if (event.detail == NotifyInferior) return;
  data->is_pointer_inside = event.type == EnterNotify;
  if (data->focus != Focus::kHere)
    data->focus = event.focus ? Focus::kFollowsPointer : Focus::kElsewhere;
  UpdateKeyboard(data);
}
