// Derived keys with their bindings, key events, and listeners after the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "scripted_input.h"

using Events = std::vector<std::string>;

TEST(DerivedKeys, BasicKeysAfterStartUp) {
  ScriptedInput s;
  EXPECT_EQ(Input::GetNumDerivedKeys(), kNumBasicDerivedKeys);
  EXPECT_EQ(kGuiKeySelectPrev.GetName(), "Gui select prev");
  EXPECT_EQ(kGuiKeyConfirm.GetName(), "Gui confirm");
}

// The Shift key that covers both sides sums the amounts of the two real keys: 1 + 1 gives 2 with
// both held, and 1 once the left one is let go.
TEST(DerivedKeys, BothShiftKeysAddUp) {
  ScriptedInput s;
  s.Press(kKeyLeftShift, 1);
  s.Press(kKeyRightShift, 2);
  s.Frame(5);
  EXPECT_TRUE(s.in().IsKeyDownNow(kKeyEitherShift));
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(kKeyEitherShift), 2);
  s.Release(kKeyLeftShift, 6);
  // The release event names Left shift alone. The right key still holds the combined key above
  // zero, so Shift has not gone up and must not be reported as released.
  EXPECT_EQ(s.Frame(8), (Events{"release Left shift"}));
  EXPECT_TRUE(s.in().IsKeyDownNow(kKeyEitherShift));
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(kKeyEitherShift), 1);
}

// Tab drives two derived keys that differ only in their modifiers: plain Tab is select next, Tab
// with Shift is select prev, and Tab with Alt matches neither.
TEST(DerivedKeys, TabFollowsItsModifiers) {
  ScriptedInput s;
  s.Press(kKeyTab, 1);
  // One event carries the real key first, then the derived key that went down with it.
  EXPECT_EQ(s.Frame(2), (Events{"press Tab, Gui select next"}));
  s.Release(kKeyTab, 3);
  s.Press(kKeyLeftShift, 4);
  s.Press(kKeyTab, 300);
  // The release of Tab still names select next, because that is what Tab was holding down. Shift
  // comes later in the queue, so only the second press of Tab sees it and turns into select prev.
  EXPECT_EQ(s.Frame(301), (Events{"release Tab, Gui select next", "press Left shift, Shift",
                                  "press Tab, Gui select prev"}));
  s.Release(kKeyTab, 302);
  s.Release(kKeyLeftShift, 302);
  s.Press(kKeyLeftAlt, 303);
  s.Press(kKeyTab, 600);
  EXPECT_EQ(s.Frame(601), (Events{"release Tab, Gui select prev", "release Left shift, Shift",
                                  "press Left alt, Alt", "press Tab"}));
  EXPECT_FALSE(s.in().IsKeyDownNow(kGuiKeySelectNext));
  EXPECT_FALSE(s.in().IsKeyDownNow(kGuiKeySelectPrev));
}

// Derived keys follow what is held, not just new presses. Tab goes down at 1 and is not touched
// again, yet Shift arriving at 3 is enough to swap the two select keys.
TEST(DerivedKeys, ShiftPressedWhileTabIsHeld) {
  ScriptedInput s;
  s.Press(kKeyTab, 1);
  s.Frame(2);
  s.Press(kKeyLeftShift, 3);
  // Select next goes up (its modifier no longer matches); select prev goes down silently.
  EXPECT_EQ(s.Frame(4), (Events{"release Gui select next", "press Left shift, Shift"}));
  EXPECT_TRUE(s.in().IsKeyDownNow(kGuiKeySelectPrev));
}

TEST(DerivedKeys, JoystickKeysCombineAcrossJoysticks) {
  ScriptedInput s;
  s.host().num_joysticks = 2;
  s.Frame(0);
  s.Key(JoystickButton(0, 0), 1, 1);
  // Joystick and button indices start at 0 while names count from 1. The same event also carries
  // the key that stands for this button on whichever joystick.
  EXPECT_EQ(s.Frame(2), (Events{"press Joystick #1 button #1, Joystick button #1"}));
  s.Key(JoystickUp(0), 0.6f, 3);
  s.Key(JoystickUp(1), 1.0f, 3);
  s.Frame(4);
  // A raw 0.6 counts as 0.5 and a raw 1.0 as 1, so the sum over both joysticks is 1.5, not 1.6.
  // When the second stick returns to 0, the first one's 0.5 keeps the combined key down.
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(JoystickUp(kDeviceAnyJoystick)), 1.5f);
  s.Key(JoystickUp(1), 0, 5);
  s.Frame(6);
  EXPECT_TRUE(s.in().IsKeyDownNow(JoystickUp(kDeviceAnyJoystick)));
  EXPECT_FLOAT_EQ(s.in().GetKeyPressAmountNow(JoystickUp(kDeviceAnyJoystick)), 0.5f);
}

TEST(DerivedKeys, BindingsAndJoystickGuiKeys) {
  ScriptedInput s;
  s.host().num_joysticks = 1;
  s.Frame(0);
  Input::ConfigureGuiKeys(false, false, false);
  // With the three options off, Enter brings no gui key along. Left control is pressed here and
  // stays held, because the page left binding further down needs it as its modifier.
  s.Press(kKeyEnter, 1);
  s.Press(kKeyLeftControl, 1);
  EXPECT_EQ(s.Frame(2), (Events{"press Enter", "press Left control, Control"}));

  Input::ConfigureGuiKeys(false, false, true);
  // A single stick direction can drive two gui keys at once, and both travel in the event of the
  // real key.
  s.Key(JoystickDown(0), 1, 3);
  EXPECT_EQ(s.Frame(4),
            (Events{"press Joystick #1 down, Joystick down, Gui down, Gui select next"}));

  Input::ConfigureGuiKeys(true, true, false);
  // Space must find a Control key held to count as page left; the Left control pressed at 1
  // provides it.
  Input::BindDerivedKey(kGuiKeyPageLeft, KeyId(' ', -1), kKeyEitherControl, true);
  s.Press(KeyId(' ', -1), 5);
  // Gui down and select next lose their joystick binding while the stick is held.
  EXPECT_EQ(s.Frame(6), (Events{"release Gui down", "release Gui select next",
                                "press Space bar, Gui page left"}));
  // Bindings are changed through static calls on Input, not through s, so the test takes its own
  // binding away before it ends.
  Input::UnbindDerivedKey(kGuiKeyPageLeft);
}

TEST(DerivedKeys, ExtraKeysGetStatesAndCanBeCleared) {
  ScriptedInput s;
  KeyId extra = Input::AllocateDerivedKey("Jump");
  // Extra keys are numbered straight after the basic ones, so the first one gets the old key count
  // as its index.
  EXPECT_EQ(extra, KeyId(kNumBasicDerivedKeys, kDeviceDerived));
  EXPECT_EQ(extra.GetName(), "Jump");
  Input::BindDerivedKey(extra, KeyId(' ', -1));
  EXPECT_FALSE(s.in().IsKeyDownNow(extra));  // a state before the next Think
  s.Press(KeyId(' ', -1), 1);
  EXPECT_EQ(s.Frame(2), (Events{"press Space bar, Jump"}));
  // Clearing happens while Space is still down. The later release must then name Space alone, with
  // no trace of Jump.
  Input::ClearExtraDerivedKeys();
  EXPECT_EQ(Input::GetNumDerivedKeys(), kNumBasicDerivedKeys);
  s.Release(KeyId(' ', -1), 3);
  EXPECT_EQ(s.Frame(4), (Events{"release Space bar"}));
}

using DerivedKeysDeathTest = ::testing::Test;

// Each EXPECT_EXIT statement runs in a child process, so a refused call leaves this process as it
// was. The expected text is a regular expression matched against stderr, hence the escaped
// brackets and bars.
TEST_F(DerivedKeysDeathTest, FixedKeysAndLaterModifiersAreRefused) {
  ScriptedInput s;
  EXPECT_EXIT(Input::UnbindDerivedKey(kKeyEitherAlt), ::testing::ExitedWithCode(255),
              "index >= kNumFixedDerivedKeys");
  EXPECT_EXIT(Input::BindDerivedKey(kKeyEitherShift, kKeyF1), ::testing::ExitedWithCode(255),
              "index >= kNumFixedDerivedKeys");
  // A derived modifier must have a lower index than the key it modifies. This rules out a key that
  // depends on itself, directly or in a circle.
  EXPECT_EXIT(Input::BindDerivedKey(kGuiKeyConfirm, kKeyF1, kGuiKeyCancel, true),
              ::testing::ExitedWithCode(255),
              "modifiers\\[i\\].device != kDeviceDerived \\|\\| modifiers\\[i\\].index < index");
  EXPECT_EXIT(Input::BindDerivedKey(KeyId(3, -1), kKeyF1), ::testing::ExitedWithCode(255),
              "derived_key.device == kDeviceDerived");
  EXPECT_EXIT(Input::InitDerivedKeys(), ::testing::ExitedWithCode(255), "AllocateDerivedKey");
  EXPECT_EXIT(s.in().GetKeyState(KeyId(-1, 0)), ::testing::ExitedWithCode(255), "key.device >= 0");
}

TEST(KeyEvents, Kinds) {
  // An event built from a number is a tick: it has no keys, only the time step in milliseconds.
  // Events built from keys report a step of 0.
  KeyEvent tick(10);
  EXPECT_TRUE(tick.IsNothing());
  EXPECT_EQ(tick.GetMainKey(), kNoKey);
  EXPECT_EQ(tick.GetDt(), 10);
  EXPECT_TRUE(tick.GetKeys().empty());
  // A double press also counts as a press, so code that asks only IsPress reacts to it too. A
  // repeat does not, and needs IsPressOrRepeat.
  KeyEvent double_press({kKeyF1, kGuiKeyConfirm}, KeyEvent::DoublePress);
  EXPECT_TRUE(double_press.IsPress());
  EXPECT_TRUE(double_press.IsDoublePress());
  EXPECT_TRUE(double_press.IsPressOrRepeat());
  EXPECT_TRUE(double_press.HasKey(kGuiKeyConfirm));
  EXPECT_FALSE(double_press.HasKey(kKeyF2));
  EXPECT_EQ(double_press.GetDt(), 0);
  KeyEvent repeat({kKeyF1}, KeyEvent::RepeatPress);
  EXPECT_FALSE(repeat.IsPress());
  EXPECT_TRUE(repeat.IsPressOrRepeat());
  EXPECT_FALSE(KeyEvent({kKeyF1}, KeyEvent::Release).IsPressOrRepeat());
}

TEST(KeyEvents, EveryTenMillisecondsATick) {
  ScriptedInput s;
  s.Frame(0);
  s.Frame(95);
  EXPECT_EQ(s.TicksInLastFrame(), 10);  // steps at 0, 10, ..., 90
  s.Frame(100);
  // A step is taken only once the clock has moved past it. The step at 100 is still waiting in the
  // frame at 100, just as the frame at 0 left the step at 0 to the next one.
  EXPECT_EQ(s.TicksInLastFrame(), 0);
}

// Records what it receives into the shared log.
struct RecordingListener : KeyListener {
  std::string name;
  // Belongs to the test and is shared with the window and the other listeners, so the order of
  // entries shows who heard an event first.
  std::vector<std::string>* log;
  std::function<void(RecordingListener*)> on_event;
  RecordingListener(const std::string& n, std::vector<std::string>* l, bool start = true)
      : KeyListener(start), name(n), log(l) {}
  void OnKeyEvent(const KeyEvent& event) override {
    // Ticks stay out of the log, but on_event still runs for them. It runs after the logging, so
    // the event that makes a listener stop is recorded.
    if (!event.IsNothing()) log->push_back(name + " " + Describe(event));
    if (on_event) on_event(this);
  }
};

TEST(KeyListeners, ListenersHearEachEventAfterTheWindow) {
  ScriptedInput s;
  std::vector<std::string> log;
  s.host().log = &log;
  RecordingListener first("first", &log), second("second", &log);
  RecordingListener late("late", &log, false);
  s.Press(kKeyF2, 1);
  s.Frame(2);
  // The window logs its ticks as well; they are dropped so that only the order of key events is
  // compared.
  log.erase(std::remove(log.begin(), log.end(), "window tick"), log.end());
  EXPECT_EQ(log, (Events{"window press F2", "first press F2", "second press F2"}));
  log.clear();
  late.StartListening();
  late.StartListening();  // twice: still one registration
  first.StopListening();
  first.StopListening();
  s.Release(kKeyF2, 3);
  s.Frame(4);
  log.erase(std::remove(log.begin(), log.end(), "window tick"), log.end());
  // Listeners are called in the order they started, so late comes after second although it was
  // constructed before this event.
  EXPECT_EQ(log, (Events{"window release F2", "second release F2", "late release F2"}));
}

// Deletes itself on its first event.
struct DoomedListener : KeyListener {
  std::vector<std::string>* log;
  explicit DoomedListener(std::vector<std::string>* l) : KeyListener(true), log(l) {}
  void OnKeyEvent(const KeyEvent& event) override {
    log->push_back("doomed " + Describe(event));
    // Must stay the last statement, since no member may be touched afterwards. It also means the
    // listener has to be created with new.
    delete this;
  }
};

// The set of listeners changes twice while one event is handed out: one listener deletes itself
// and the next stops. Neither may make the dispatch skip last. Both act on their first event,
// ticks included, so the press has to reach them before a tick does.
TEST(KeyListeners, StoppingDuringDispatchStillReachesTheOthers) {
  ScriptedInput s;
  std::vector<std::string> log;
  new DoomedListener(&log);
  RecordingListener stopper("stopper", &log), last("last", &log);
  stopper.on_event = [](RecordingListener* self) { self->StopListening(); };
  s.Press(kKeyF3, 1);
  s.Frame(2);
  EXPECT_EQ(log, (Events{"doomed press F3", "stopper press F3", "last press F3"}));
  log.clear();
  s.Release(kKeyF3, 3);
  s.Frame(4);
  EXPECT_EQ(log, (Events{"last release F3"}));
}

// The second argument decides whether repeats count. The frame at 10 holds the real press, so both
// forms are true; by the frame at 500 the held key has only repeated, and just the form with true
// reports it.
TEST(KeyListeners, WasPressedAfterPressAndRepeat) {
  ScriptedInput s;
  const KeyId a(97, -1);
  s.Frame(0);
  s.Press(a, 0);
  s.Frame(10);
  EXPECT_TRUE(s.in().WasKeyPressed(a, false));
  EXPECT_TRUE(s.in().WasKeyPressed(a, true));
  s.Frame(500);
  EXPECT_FALSE(s.in().WasKeyPressed(a, false));
  EXPECT_TRUE(s.in().WasKeyPressed(a, true));
}
