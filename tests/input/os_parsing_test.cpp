// What the polling thread makes of raw input: scan codes to keys, the mouse of a poll,
// and evdev joystick records (fed through a pipe) to the 60 joystick events.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "OsJoystick.h"

TEST(KeyMap, ScanCodesToKeys) {
  EXPECT_EQ(gDiKeyMap[0], KeyId(0, -1));
  EXPECT_EQ(gDiKeyMap[0x01], kKeyEscape);
  EXPECT_EQ(gDiKeyMap[0x02], KeyId('1', -1));
  EXPECT_EQ(gDiKeyMap[0x0B], KeyId('0', -1));
  EXPECT_EQ(gDiKeyMap[0x10], KeyId('q', -1));
  EXPECT_EQ(gDiKeyMap[0x1E], KeyId('a', -1));
  EXPECT_EQ(gDiKeyMap[0x29], KeyId('`', -1));
  EXPECT_EQ(gDiKeyMap[0x2B], KeyId('\\', -1));
  EXPECT_EQ(gDiKeyMap[0x35], KeyId('/', -1));
  EXPECT_EQ(gDiKeyMap[0x39], KeyId(' ', -1));
  EXPECT_EQ(gDiKeyMap[0x44], kKeyF10);
  EXPECT_EQ(gDiKeyMap[0x58], kKeyF12);
  // Codes from 0x80 up belong to the extended keys: 0x9C is the 0x1C of the main Enter plus 0x80.
  EXPECT_EQ(gDiKeyMap[0x9C], kKeyPadEnter);
  EXPECT_EQ(gDiKeyMap[0xD3], kKeyDelete);
  EXPECT_EQ(gDiKeyMap[0xDB], kAnyKey);  // left Windows key: no event
  EXPECT_EQ(gDiKeyMap[0x8D], kAnyKey);  // keypad equals
  int mapped = 0;
  // kAnyKey marks a code without a key, so 101 of these 255 codes have one; adding or dropping a
  // mapping changes the number.
  for (int i = 1; i < 256; i++) mapped += gDiKeyMap[i] != kAnyKey;
  EXPECT_EQ(mapped, 101);
}

TEST(KeyMap, EvdevCodesToScanCodes) {
  // In the cases up to 88 the evdev number is the scan code itself, as 30 is 0x1E; extended keys
  // are translated, as 103 to 0xC8. Codes without a scan code, the negative one included, give 0.
  const struct {
    int evdev, scan;
  } cases[] = {{1, 1},      {30, 0x1E},  {41, 0x29},  {88, 0x58},  {96, 0x9C},  {97, 0x9D},
               {98, 0xB5},  {99, 0xB7},  {100, 0xB8}, {102, 0xC7}, {103, 0xC8}, {104, 0xC9},
               {105, 0xCB}, {106, 0xCD}, {107, 0xCF}, {108, 0xD0}, {109, 0xD1}, {110, 0xD2},
               {111, 0xD3}, {119, 0xC5}, {125, 0xDB}, {126, 0xDC}, {127, 0xDD}, {0, 0},
               {89, 0},     {113, 0},    {240, 0},    {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(DiScanCodeFromEvdev(c.evdev), c.scan) << c.evdev;
}

TEST(PolledMouse, ElevenEventsAtRestAndClicksBetweenPolls) {
  PollStamp stamp;
  stamp.time = 70;
  stamp.cursor_x = 5;
  std::vector<OsKeyEvent> events;
  AppendMouseEvents(PolledMouse(), stamp, &events);
  // One motion event, two wheel directions and eight buttons come even from a mouse at rest, so
  // the receiver gets the state and not only changes.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].key, kNoKey);
  EXPECT_EQ(events[0].mouse_dx, 0);
  EXPECT_EQ(events[1].key, kMouseWheelDown);
  EXPECT_EQ(events[2].key, kMouseWheelUp);
  for (int b = 0; b < 8; b++) EXPECT_EQ(events[3 + b].key, MouseButton(b));
  for (const OsKeyEvent& e : events) {
    EXPECT_EQ(e.amount, 0);
    EXPECT_EQ(e.time, 70);
    EXPECT_EQ(e.cursor_x, 5);
  }

  PolledMouse mouse;
  mouse.dx = 3;
  mouse.dy = -4;
  mouse.wheel = -1;                                // toward the user
  mouse.button_changes = {{0, true}, {0, false}};  // a click within one poll
  mouse.buttons[1] = true;
  events.clear();
  AppendMouseEvents(mouse, stamp, &events);
  // Button 0 gives an event for each of its two changes in place of the single one for its state:
  // 1 motion + 2 wheel + 2 + 7 other buttons = 12. Button 1 has no changes listed and reports its
  // state.
  ASSERT_EQ(events.size(), 12u);
  EXPECT_EQ(events[0].mouse_dx, 3);
  EXPECT_EQ(events[0].mouse_dy, -4);
  EXPECT_EQ(events[1].amount, 1);  // wheel down
  EXPECT_EQ(events[2].amount, 0);  // wheel up
  EXPECT_EQ(events[3].key, kMouseLButton);
  EXPECT_EQ(events[3].amount, 1);
  EXPECT_EQ(events[4].key, kMouseLButton);
  EXPECT_EQ(events[4].amount, 0);
  EXPECT_EQ(events[5].key, kMouseRButton);
  EXPECT_EQ(events[5].amount, 1);
}

// A joystick whose records come through a pipe, as from an evdev device.
class PipeJoystick : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NONBLOCK lets Update return once the pipe is drained instead of waiting for more. The read
    // end goes to the joystick, so TearDown closes the write end alone.
    ASSERT_EQ(pipe2(fds_, O_NONBLOCK), 0);
    JoystickLayout layout;
    for (auto& axis : layout.axes) axis.is_present = true;
    layout.axes[2] = {true, 0, 255};  // a trigger
    for (int b = 0; b < 12; b++) layout.buttons.push_back(BTN_SOUTH + b);
    joystick_ = std::make_unique<OsJoystick>(fds_[0], layout);
  }
  void TearDown() override { close(fds_[1]); }

  // The closing SYN_REPORT makes the records one complete report, as a driver sends them. With
  // split, the first Update sees 5 bytes of a record and must keep them until the rest arrives.
  void Send(std::vector<input_event> records, bool split = false) {
    records.push_back(input_event{{}, EV_SYN, SYN_REPORT, 0});
    const char* bytes = reinterpret_cast<const char*>(records.data());
    size_t size = records.size() * sizeof(input_event);
    if (split) {  // a record cut in two by the reads
      ASSERT_EQ(write(fds_[1], bytes, 5), 5);
      ASSERT_TRUE(joystick_->Update());
      bytes += 5;
      size -= 5;
    }
    ASSERT_EQ(write(fds_[1], bytes, size), ssize_t(size));
    ASSERT_TRUE(joystick_->Update());
  }
  static input_event Abs(int code, int value) {
    // The cast is needed: braces refuse to narrow an int variable to the unsigned short of the
    // code field.
    return input_event{{}, EV_ABS, (unsigned short)code, value};
  }
  std::vector<OsKeyEvent> Events(short device = 0) {
    std::vector<OsKeyEvent> events;
    AppendJoystickEvents(joystick_->GetState(), device, PollStamp(), &events);
    return events;
  }
  float Amount(const KeyId& key) {
    for (const OsKeyEvent& e : Events(key.device))
      if (e.key == key) return e.amount;
    ADD_FAILURE() << "no event for " << key.GetName();
    // ASSERT macros need a void function, hence ADD_FAILURE and a return value; -99 lies outside
    // the -1 to 1 of the axes, so it matches no expected amount.
    return -99;
  }

  int fds_[2];
  std::unique_ptr<OsJoystick> joystick_;
};

TEST_F(PipeJoystick, SixtyEventsInKeyOrder) {
  std::vector<OsKeyEvent> events = Events(2);
  ASSERT_EQ(events.size(), 60u);
  for (int i = 0; i < 60; i++) EXPECT_EQ(events[i].key, KeyId(short(i), 2));
  for (const OsKeyEvent& e : events) EXPECT_EQ(e.amount, 0) << e.key.GetName();
}

TEST_F(PipeJoystick, FullLeftAndUp) {
  Send({Abs(ABS_X, -32768), Abs(ABS_Y, -32768)});
  // Each axis feeds two keys with opposite signs, and y grows downward.
  EXPECT_FLOAT_EQ(Amount(JoystickRight(0)), -1);
  EXPECT_FLOAT_EQ(Amount(JoystickLeft(0)), 1);
  EXPECT_FLOAT_EQ(Amount(JoystickUp(0)), 1);
  EXPECT_FLOAT_EQ(Amount(JoystickDown(0)), -1);
  Send({Abs(ABS_X, 0), Abs(ABS_Y, 32767)}, true);
  // The range -32768 to 32767 is centred on -0.5, so 0 maps to about 0.5 / 32767.5 = 0.000015 and
  // not to exactly 0.
  EXPECT_NEAR(Amount(JoystickRight(0)), 0, 1e-4);
  EXPECT_FLOAT_EQ(Amount(JoystickDown(0)), 1);
}

TEST_F(PipeJoystick, OtherAxesInDirectInputOrder) {
  // The keys number rz, rx and ry as axes 3, 4 and 5, while evdev's own codes run rx, ry, rz. Axis
  // 2 has the range 0 to 255, so 255 is its full positive end.
  Send({Abs(ABS_Z, 255), Abs(ABS_RZ, -32768), Abs(ABS_RX, 32767), Abs(ABS_RY, -32768)});
  EXPECT_FLOAT_EQ(Amount(JoystickAxisPos(2, 0)), 1);  // z
  EXPECT_FLOAT_EQ(Amount(JoystickAxisNeg(3, 0)), 1);  // rz
  EXPECT_FLOAT_EQ(Amount(JoystickAxisPos(4, 0)), 1);  // rx
  EXPECT_FLOAT_EQ(Amount(JoystickAxisNeg(5, 0)), 1);  // ry
  EXPECT_FLOAT_EQ(Amount(JoystickAxisNeg(2, 0)), -1);
}

TEST_F(PipeJoystick, Hats) {
  const struct {
    int x, y;
    float up, right;
  } cases[] = {
      {0, -1, 1, 0},   // 0: up
      {1, -1, 1, 1},   // 4500
      {1, 0, 0, 1},    // 9000: right
      {0, 1, -1, 0},   // 18000
      {-1, 0, 0, -1},  // 27000
      {0, 0, 0, 0},    // centred
  };
  for (const auto& c : cases) {
    // Both axes are sent each time because the state keeps the last value of each; hat 0 must stay
    // at 0 throughout.
    Send({Abs(ABS_HAT1X, c.x), Abs(ABS_HAT1Y, c.y)});
    EXPECT_FLOAT_EQ(Amount(JoystickHatUp(1, 0)), c.up) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(Amount(JoystickHatRight(1, 0)), c.right) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(Amount(JoystickHatDown(1, 0)), -c.up);
    EXPECT_FLOAT_EQ(Amount(JoystickHatLeft(1, 0)), -c.right);
    EXPECT_FLOAT_EQ(Amount(JoystickHatUp(0, 0)), 0);
  }
}

TEST(HatAmounts, DirectInputPointOfView) {
  // The angle is in hundredths of a degree, clockwise from up. Diagonals give 1 on both axes, and
  // between them the smaller amount is linear: 2250 / 4500 = 0.5, and 35999 is 1 short of a full
  // turn, so -1 / 4500 = -0.0002. The last two, with 0xFFFF in the low word, are centred.
  const struct {
    unsigned pov;
    float up, right;
  } cases[] = {{0, 1, 0},       {4500, 1, 1},         {9000, 0, 1},       {13500, -1, 1},
               {18000, -1, 0},  {22500, -1, -1},      {27000, 0, -1},     {31500, 1, -1},
               {2250, 1, 0.5f}, {35999, 1, -0.0002f}, {0xFFFFFFFF, 0, 0}, {0x1FFFF, 0, 0}};
  for (const auto& c : cases) {
    float up, right;
    HatAmounts(c.pov, &up, &right);
    EXPECT_NEAR(up, c.up, 1e-3) << c.pov;
    EXPECT_NEAR(right, c.right, 1e-3) << c.pov;
  }
}

TEST_F(PipeJoystick, ButtonsAndDroppedRecords) {
  Send({{{}, EV_KEY, BTN_SOUTH, 1}, {{}, EV_KEY, BTN_SOUTH + 3, 1}, {{}, EV_KEY, KEY_A, 1}});
  EXPECT_EQ(Amount(JoystickButton(0, 0)), 1);
  EXPECT_EQ(Amount(JoystickButton(3, 0)), 1);
  EXPECT_EQ(Amount(JoystickButton(1, 0)), 0);
  // After SYN_DROPPED the records up to the next report are not trusted.
  Send({{{}, EV_SYN, SYN_DROPPED, 0}, {{}, EV_KEY, BTN_SOUTH + 1, 1}});
  EXPECT_EQ(Amount(JoystickButton(1, 0)), 0);
  // The report that Send added has ended the discarding, so this release counts again.
  Send({{{}, EV_KEY, BTN_SOUTH, 0}});
  EXPECT_EQ(Amount(JoystickButton(0, 0)), 0);
}

TEST_F(PipeJoystick, AFileOfRecordsAtItsEndIsNotAGoneDevice) {
  EXPECT_TRUE(joystick_->Update());  // nothing to read
  close(fds_[1]);
  // TearDown closes fds_[1] again, so it needs a fresh descriptor here.
  fds_[1] = open("/dev/null", O_WRONLY);
  EXPECT_TRUE(joystick_->Update());  // end of the pipe: no records, still there
}

TEST(JoystickList, SameCountKeepsTheOldDevices) {
  auto make = [] {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_NONBLOCK), 0);
    close(fds[1]);
    return std::make_unique<OsJoystick>(fds[0], JoystickLayout());
  };
  std::vector<std::unique_ptr<OsJoystick>> list;
  std::vector<std::unique_ptr<OsJoystick>> found;
  found.push_back(make());
  OsJoystick* first = found.back().get();
  RefreshJoystickList(&list, std::move(found));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].get(), first);

  found.clear();
  // The first joystick is still alive in the list when this one is made, so their addresses differ
  // and comparing them tells which was kept.
  found.push_back(make());
  RefreshJoystickList(&list, std::move(found));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].get(), first);  // the old device stays

  found.clear();
  found.push_back(make());
  found.push_back(make());
  OsJoystick* second = found.back().get();
  // With another count the found devices replace the list; an empty set clears it.
  RefreshJoystickList(&list, std::move(found));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].get(), second);
  RefreshJoystickList(&list, {});
  EXPECT_TRUE(list.empty());
}

TEST(JoystickList, DevicesThatAreNotJoysticksAreRefused) {
  EXPECT_EQ(OsJoystick::Open("/dev/null"), nullptr);
  EXPECT_EQ(OsJoystick::Open("/nonexistent/event0"), nullptr);
  // On a machine without input devices the loop checks nothing; rfind from position 0 tests for a
  // prefix.
  for (const std::string& path : ListInputDevices())
    EXPECT_EQ(path.rfind("/dev/input/event", 0), 0u);
}
