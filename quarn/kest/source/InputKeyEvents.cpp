// Key events: a key's state change becomes a release event and a press event, which go
// first to the window's focus frames and then to every key listener.
#include <algorithm>

#include "Kest/Base.h"
#include "Kest/Input.h"

bool KeyEvent::HasKey(const KeyId& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

KeyListener::KeyListener(bool start_listening) {
  if (start_listening) StartListening();
}

KeyListener::~KeyListener() { StopListening(); }

void KeyListener::StartListening() {
  if (listener_id_ != ListId(0)) return;
  Input* in = input();
  if (!in) FatalError("A key listener cannot listen before System::Init: there is no input yet.");
  listener_id_ = in->AddKeyListener(this);
}

void KeyListener::StopListening() {
  if (listener_id_ == ListId(0)) return;
  if (Input* in = input()) in->RemoveKeyListener(listener_id_);
  listener_id_ = ListId(0);
}

ListId Input::AddKeyListener(KeyListener* listener) {
  return ListId(key_listeners_.push_back(listener));
}

// While events are being dispatched the entry only goes blank, so the walk over the
// list still reaches every remaining listener.
void Input::RemoveKeyListener(ListId id) {
  if (dispatch_depth_ > 0) {
    key_listeners_[id] = nullptr;
    removed_listeners_.push_back(id);
  } else {
    key_listeners_.erase(id);
  }
}

void Input::HandleKeyEvent(const KeyId& key, int kind) {
  std::vector<KeyId> released;
  if (kind == KeyEvent::Release) released.push_back(key);
  if (key.IsJoystickKey()) RecomputeDerivedKey(KeyId(key.index, kDeviceAnyJoystick), &released);
  for (int i = 0; i < GetNumDerivedKeys(); i++)
    RecomputeDerivedKey(KeyId(short(i), kDeviceDerived), &released);
  if (!released.empty()) DispatchKeyEvent(KeyEvent(released, KeyEvent::Release));
  if (kind != KeyEvent::Press && kind != KeyEvent::RepeatPress && kind != KeyEvent::DoublePress)
    return;

  std::vector<KeyId> keys = {key};
  GetKeyState(key)->RecordPress(kind);
  auto add_triggered = [&](const KeyId& derived) {
    for (size_t k = 0; k < keys.size(); k++) {
      if (IsDerivedKeyTriggeredBy(derived, keys[k])) {
        keys.push_back(derived);
        GetKeyState(derived)->RecordPress(kind);
        return;
      }
    }
  };
  for (int j = 0; j < kNumJoystickKeys; j++) add_triggered(KeyId(short(j), kDeviceAnyJoystick));
  for (int j = 0; j < GetNumDerivedKeys(); j++) add_triggered(KeyId(short(j), kDeviceDerived));
  DispatchKeyEvent(KeyEvent(keys, kind));
}

void Input::DispatchKeyEvent(const KeyEvent& event) {
  if (event.IsPressOrRepeat())
    keys_pressed_this_frame_.insert(keys_pressed_this_frame_.end(), event.GetKeys().begin(),
                                    event.GetKeys().end());
  host_->OnKeyEvent(event);

  // Listeners that start listening meanwhile get the next event, not this one.
  if (key_listeners_.empty()) return;
  ListId last(key_listeners_.last_iterator());
  dispatch_depth_++;
  for (auto it = key_listeners_.begin(); it != key_listeners_.end(); ++it) {
    if (KeyListener* listener = *it) listener->OnKeyEvent(event);
    if (ListId(it) == last) break;
  }
  if (--dispatch_depth_ == 0) {
    for (ListId id : removed_listeners_) key_listeners_.erase(id);
    removed_listeners_.clear();
  }
}
