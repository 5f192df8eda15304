// Hot keys: a set of keys that hold one state, as if they were a single key.
#include "Kest/Buttons.h"

bool HotKeyTracker::KeyMatches(const KeyId& hot_key, const KeyId& key) {
  if (hot_key == kAnyKey) return !key.IsModifierKey() && !key.IsMotionKey() && !key.IsDerivedKey();
  return hot_key == key;
}

bool HotKeyTracker::MatchesAnyHotKey(const KeyId& key) const {
  for (const KeyId& hot_key : hot_keys_)
    if (KeyMatches(hot_key, key)) return true;
  return false;
}

ListId HotKeyTracker::AddHotKey(const KeyId& key) { return ListId(hot_keys_.push_back(key)); }

bool HotKeyTracker::RemoveHotKey(ListId id) {
  hot_keys_.erase(id);
  for (auto it = down_keys_.begin(); it != down_keys_.end();)
    it = MatchesAnyHotKey(*it) ? ++it : down_keys_.erase(ListId(it));
  return state_.IsDownNow() && down_keys_.empty();
}

// A key is held once for every hot key it matched on its press, and a release lets go
// of every hold, so a key that matches twice still goes up at once.
bool HotKeyTracker::OnKeyEvent(const KeyEvent& event, int* type_out) {
  *type_out = KeyEvent::Nothing;
  if (event.GetDt() > 0) {
    state_.Think(event.GetDt());
    return false;
  }
  bool is_handled = false;
  if (event.IsPressOrRepeat()) {
    for (const KeyId& hot_key : hot_keys_)
      for (const KeyId& key : event.GetKeys())
        if (KeyMatches(hot_key, key)) {
          is_handled = true;
          if (event.IsPress()) down_keys_.push_back(key);
        }
  } else if (event.IsRelease()) {
    for (const KeyId& key : event.GetKeys())
      for (auto it = down_keys_.begin(); it != down_keys_.end();) {
        if (*it != key) {
          ++it;
          continue;
        }
        it = down_keys_.erase(ListId(it));
        is_handled = true;
      }
  }
  if (!is_handled) return false;
  state_.SetIsDown(!down_keys_.empty(), false);
  if (event.IsPressOrRepeat()) *type_out = event.GetType();
  return true;
}

void HotKeyTracker::Reset() {
  down_keys_.clear();
  state_.SetIsDown(false, true);
}

bool HotKeyTracker::IsHotKeyEvent(const KeyEvent& event) const {
  for (const KeyId& key : event.GetKeys())
    if (MatchesAnyHotKey(key)) return true;
  return false;
}
