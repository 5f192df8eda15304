// Modal dialogs answered with real keys and clicks. A dialog holds the test's code
// until it is answered, so the input comes from another X client, on a thread and a
// connection of its own, once the frames the dialog runs show it drawn; afterwards the
// focus layers and the focus are as before.
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "Kest/KestFrameWidgets.h"
#include "Kest/KestWindow.h"
#include "Kest/System.h"
#include "support/widget_test.h"

namespace {

typedef int (*MessageDialog)(const std::string&, const std::string&, const DialogView*);

// Ends the process when the dialog has not returned in time: a dialog that waits for
// ever would otherwise hold the test until the suite's timeout.
class Watchdog {
 public:
  explicit Watchdog(int seconds)
      : thread_([this, seconds] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return is_done_; })) {
            fprintf(stderr, "the dialog did not return within %d s\n", seconds);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      is_done_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool is_done_ = false;
  std::thread thread_;
};

class DialogTest : public WidgetTest {
 protected:
  // Two buttons of the game, the second with the focus; a script that plays the input.
  void SetUp() override {
    // A test that closed the window leaves it closed: the next one makes its own.
    if (!window()->IsCreated()) OpenWidgetWindow(1024, 768);
    WidgetTest::SetUp();
    first_ =
        new ButtonWidget("First", gDefaultDialogView->GetButtonTextStyle(), gDefaultButtonView);
    second_ =
        new ButtonWidget("Second", gDefaultDialogView->GetButtonTextStyle(), gDefaultButtonView);
    Add(first_, 0.2f, 0.9f);
    Add(second_, 0.8f, 0.9f);
    ThinkAfterInput(2);
    PlayKeys("Tab");
    ASSERT_TRUE(second_->IsFocused());
    script_ = new InputScriptFrame;
    window()->AddFrame(script_, 0);
    frames_before_ = window()->GetRootFrame()->GetNumChildren();
  }

  // The dialog's button of that caption once the dialog is laid out; null before.
  static ButtonWidget* DialogButton(const std::string& caption) {
    if (window()->GetNumFocusLayers() < 2) return nullptr;
    KestFrame* found = FindFrame(window()->GetRootFrame(), [&](KestFrame* frame) {
      auto* button = dynamic_cast<ButtonWidget*>(frame);
      return button && button->GetLayer() == 1 && button->GetWidth() > 0 &&
             FindFrame(button, [&](KestFrame* inner) {
               auto* text = dynamic_cast<TextFrame*>(inner);
               return text && text->GetText() == caption;
             });
    });
    return static_cast<ButtonWidget*>(found);
  }
  // Whether the picture shows the button's bevel, and the dialog's background beside it.
  bool IsDrawn(const ButtonWidget* button) const {
    return button && IsColor(probe_->Pixel(button->GetX() + 1, button->GetY() + 1), kWhite) &&
           IsColor(probe_->Pixel(button->GetX2() + 2, MidY(button)), Color(0.8f, 0.8f, 0.8f, 1));
  }
  // Waits for the dialog drawn over the game, then types or clicks.
  void AnswerByKey(unsigned long keysym) {
    script_
        ->WaitUntil(
            [this] { return IsDrawn(DialogButton("Okay")) || IsDrawn(DialogButton("Yes")); })
        ->Send([keysym](SecondClient& client) { client.TapKey(keysym); });
  }
  void AnswerByClick(const std::string& caption) {
    script_->WaitUntil([caption] { return DialogButton(caption) != nullptr; })
        ->Send([caption](SecondClient& client) {
          ButtonWidget* button = DialogButton(caption);
          int x = MidX(button), y = MidY(button);
          WindowToScreen(&x, &y);
          client.MovePointer(x, y);
        })
        ->Send([](SecondClient& client) { client.Click(); });
  }
  void WaitForPrompt() {
    script_->WaitUntil([] { return DialogButton("Okay") != nullptr; });
  }
  void ExpectAsBefore() {
    EXPECT_TRUE(script_->IsDone());
    EXPECT_EQ(window()->GetNumFocusLayers(), 1);
    EXPECT_EQ(window()->GetFocusFrame(), second_);
    EXPECT_TRUE(second_->IsFocused());
    EXPECT_FALSE(first_->IsFocused());
    EXPECT_EQ(window()->GetRootFrame()->GetNumChildren(), frames_before_);
  }

  ButtonWidget *first_ = nullptr, *second_ = nullptr;
  InputScriptFrame* script_ = nullptr;
  int frames_before_ = 0;
};

struct MessageCase {
  const char* name;
  MessageDialog dialog;
  unsigned long key;  // 0: a click on the button of that caption instead
  const char* click;
  int code;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class MessageDialogTest : public DialogTest, public testing::WithParamInterface<MessageCase> {};

}  // namespace

TEST_P(MessageDialogTest, AnswersTheButtonClicked) {
  const MessageCase& c = GetParam();
  if (c.key)
    AnswerByKey(c.key);
  else
    AnswerByClick(c.click);
  EXPECT_EQ(c.dialog("A question", "Shall we go on?", nullptr), c.code);
  ExpectAsBefore();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageDialogTest,
    testing::Values(
        MessageCase{"YesNoByY", DialogYesNo, XK_y, nullptr, kDialogYes},
        MessageCase{"YesNoByN", DialogYesNo, XK_n, nullptr, kDialogNo},
        MessageCase{"YesNoByClickOnNo", DialogYesNo, 0, "No", kDialogNo},
        MessageCase{"YesNoByClickOnYes", DialogYesNo, 0, "Yes", kDialogYes},
        MessageCase{"YesNoCancelByEscape", DialogYesNoCancel, XK_Escape, nullptr, kDialogCancel},
        MessageCase{"OkayCancelByEnter", DialogOkayCancel, XK_Return, nullptr, kDialogOkay},
        MessageCase{"OkayCancelByEscape", DialogOkayCancel, XK_Escape, nullptr, kDialogCancel},
        MessageCase{"OkayCancelByClickOnCancel", DialogOkayCancel, 0, "Cancel", kDialogCancel},
        MessageCase{"OkayByKeypadEnter", DialogOkay, XK_KP_Enter, nullptr, kDialogOkay}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// The prompt has the focus and its text selected: typing replaces it. The text goes to
// the result whichever button closed the dialog.
TEST_F(DialogTest, AStringPromptReadsWhatWasTyped) {
  struct Case {
    unsigned long answer;
    int code;
  };
  const Case cases[] = {{XK_Return, kDialogOkay}, {XK_Escape, kDialogCancel}};
  for (const Case& c : cases) {
    WaitForPrompt();
    script_->Send([](SecondClient& client) { client.SendText("Zoe Q"); })
        ->Send([c](SecondClient& client) { client.TapKey(c.answer); });
    std::string result = "untouched";
    EXPECT_EQ(DialogStringPromptCancel("Name", "Who is playing?", "Name:", "Ann", 20, &result),
              c.code);
    EXPECT_EQ(result, "Zoe Q");
    ExpectAsBefore();
  }
  WaitForPrompt();
  script_->Send([](SecondClient& client) { client.TapKey(XK_End); })
      ->Send([](SecondClient& client) { client.SendText("ie\n"); });
  EXPECT_EQ(DialogStringPrompt("Name", "Who is playing?", "Name:", "Ann", 20), "Annie");
  ExpectAsBefore();
}

// Whatever the field holds, emptied or beyond a bound, the value is inside the range.
TEST_F(DialogTest, AnIntegerPromptAnswersInsideItsRange) {
  struct Case {
    const char* typed;
    int value;
  };
  const Case cases[] = {{"", 5}, {"150", 100}, {"-", 5}, {"42", 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string typed = c.typed;
    WaitForPrompt();
    script_->Send([](SecondClient& client) { client.TapKey(XK_BackSpace); })
        ->Send([typed](SecondClient& client) { client.SendText(typed + "\n"); });
    int result = 0;
    EXPECT_EQ(DialogIntegerPromptCancel("Volume", "How loud?", "Volume:", 50, 5, 100, &result),
              kDialogOkay);
    EXPECT_EQ(result, c.value);
    ExpectAsBefore();
  }
  WaitForPrompt();
  script_->Send([](SecondClient& client) { client.SendText("\n"); });
  EXPECT_EQ(DialogIntegerPrompt("Volume", "How loud?", "Volume:", 500, 1, 10), 10);
  ExpectAsBefore();
}

// No button can be clicked in a closed window: the dialog ends as if its last button
// was, and still gives the focus back.
TEST_F(DialogTest, ClosingTheWindowEndsTheDialog) {
  script_->WaitUntil([] { return DialogButton("No") != nullptr; })->Send([](SecondClient& client) {
    client.SendCloseRequest(XWindowOf(window()));
  });
  Watchdog watchdog(30);
  EXPECT_EQ(DialogYesNo("A question", "Shall we go on?"), kDialogNo);
  EXPECT_FALSE(window()->IsCreated());
  EXPECT_EQ(window()->GetNumFocusLayers(), 1);
  EXPECT_EQ(window()->GetFocusFrame(), second_);
  EXPECT_EQ(window()->GetRootFrame()->GetNumChildren(), frames_before_);

  std::string result;
  EXPECT_EQ(DialogStringPromptCancel("Name", "Who?", "Name:", "Ann", 20, &result), kDialogCancel);
  EXPECT_EQ(result, "Ann");
  EXPECT_EQ(window()->GetNumFocusLayers(), 1);
}

namespace {

// Opens a dialog from where no dialog can run.
class DialogInThinkFrame : public KestFrame {
 public:
  void Think(int) override { DialogOkay("Too early", "From inside a frame's Think"); }
  void Render() override {}
};

class DialogOnKeyFrame : public KestFrame {
 public:
  bool OnKeyEvent(const KeyEvent& event, bool) override {
    if (event.IsPress() && event.HasKey(kKeyF2)) DialogYesNo("Too early", "From a key handler");
    return false;
  }
  bool IsHotKeyEvent(const KeyEvent& event) const override { return event.HasKey(kKeyF2); }
  void Render() override {}
};

const char kRefusal[] = "A modal dialog was opened from inside the window's frame";

// In a death test's child: a dialog that was not refused would wait for ever; the child
// ends as if it lived instead.
void LiveAtMost(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    _exit(0);
  }).detach();
}

}  // namespace

// A dialog runs frames itself: opened inside one, it would run the tree's Think or the
// key dispatch inside themselves. It is refused with a message instead.
TEST_F(DialogTest, ADialogOpenedInsideAFrameIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SetFatalErrorHandler(DefaultFatalErrorHandler);  // no message box in the child
        LiveAtMost(20);
        Add(new DialogInThinkFrame);
        ThinkAfterInput(2);
      },
      kRefusal);
  EXPECT_DEATH(
      {
        SetFatalErrorHandler(DefaultFatalErrorHandler);
        LiveAtMost(20);
        Add(new FocusFrame(new DialogOnKeyFrame));
        ThinkAfterInput(2);
        TypeKey(XK_F2);
        ThinkAfterInput(2);
      },
      kRefusal);
}
