// KestWindow over a real X server: creation and re-creation, the close request,
// resizing under the limits, minimising, and a window destroyed inside its own frame.
#include <gtest/gtest.h>  // before X11, whose None and Bool macros it would meet

#include <GL/gl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>

#include "Kest/Image.h"
#include "Kest/System.h"
#include "Os.h"
#include "support/window.h"

namespace {

// The two lower bounds, on width / height and on height / width, are each other's inverse, so
// together they leave 4:3 as the only ratio allowed.
KestWindowSettings FixedFourByThree() {
  KestWindowSettings settings;
  settings.is_resizable = false;
  settings.min_aspect_ratio = 1.3333334f;
  settings.min_inverse_aspect_ratio = 0.75f;
  return settings;
}

// Returns the property as it stands on the server, or an empty list when the window has none.
std::vector<unsigned long> IconProperty(Window window) {
  Display* d = TestDisplay();
  XSync(d, False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  // The length counts 32-bit items, and 1 << 20 is far more than the 2 + 32 * 32 an icon of this
  // size needs, so one call reads it whole.
  XGetWindowProperty(d, window, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 20, False,
                     XA_CARDINAL, &type, &format, &count, &after, &data);
  std::vector<unsigned long> values;
  if (data && format == 32) {
    // Xlib hands 32-bit items back as sign-extended longs.
    const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count; i++) values.push_back(longs[i] & 0xFFFFFFFFul);
  }
  if (data) XFree(data);
  return values;
}

// The structure starts zeroed, so a failed query gives a size of 0, which no test expects. The
// sync first makes the server handle this connection's earlier requests.
XWindowAttributes AttributesOf(Window window) {
  XWindowAttributes attributes = {};
  XSync(TestDisplay(), False);
  XGetWindowAttributes(TestDisplay(), window, &attributes);
  return attributes;
}

TEST(KestWindowSettings, DefaultsSitOneStepAboveTheirDecimals) {
  KestWindowSettings settings;
  EXPECT_EQ(settings.min_aspect_ratio, std::nextafter(0.4f, 1.0f));
  EXPECT_EQ(settings.min_inverse_aspect_ratio, std::nextafter(0.225f, 1.0f));
  EXPECT_TRUE(settings.is_resizable);
  EXPECT_EQ(settings.stencil_bits, 0);
  KestWindowSettings other = settings;
  EXPECT_TRUE(other == settings);
  other.min_width = 129;
  EXPECT_TRUE(other != settings);
  other = settings;
  // NAN differs from itself, so settings that hold it are unequal even to themselves: the fields
  // are compared as numbers, not as bytes.
  other.min_aspect_ratio = NAN;
  EXPECT_TRUE(other != other);
}

TEST(KestWindow, NonResizableWindowGetsExactlyItsClientArea) {
  OpenFreshWindow(1024, 768, FixedFourByThree());
  ASSERT_TRUE(window()->IsCreated());
  EXPECT_EQ(window()->GetWidth(), 1024);
  EXPECT_EQ(window()->GetHeight(), 768);
  Window xwindow = XWindowOf(window());
  XWindowAttributes attributes = AttributesOf(xwindow);
  EXPECT_EQ(attributes.width, 1024);
  EXPECT_EQ(attributes.height, 768);

  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(TestDisplay(), xwindow, &hints, &supplied));
  // Equal minimum and maximum hints are how a window manager is told that the window has a fixed
  // size.
  EXPECT_TRUE(hints.flags & PMinSize);
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.min_width, 1024);
  EXPECT_EQ(hints.max_width, 1024);
  EXPECT_EQ(hints.max_height, 768);

  // The stored position is the client area's on the screen.
  int x = -1, y = -1;
  Os::GetWindowPosition(window()->GetOsData(), &x, &y);
  Window child;
  int screen_x, screen_y;
  // Translates the client area's origin to the root window, which gives the right answer even if a
  // window manager has put the window inside a frame of its own.
  XTranslateCoordinates(TestDisplay(), xwindow, DefaultRootWindow(TestDisplay()), 0, 0, &screen_x,
                        &screen_y, &child);
  EXPECT_EQ(x, screen_x);
  EXPECT_EQ(y, screen_y);

  char* title = nullptr;
  XFetchName(TestDisplay(), xwindow, &title);
  EXPECT_STREQ(title, window()->GetTitle().c_str());
  XFree(title);
}

TEST(KestWindow, IconGoesToTheWindowManagerAsThirtyTwoSquare) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  Image icon(32, 32, 32);
  // The bytes of a pixel are red, green, blue and alpha in that order, and each property item is
  // packed as alpha, red, green, blue. This pixel thus becomes 0xFFFF0000.
  unsigned char* red = icon.GetPixel(1, 0);
  red[0] = 255;
  red[3] = 255;
  unsigned char* clear = icon.GetPixel(2, 0);
  clear[1] = 255;  // green but fully transparent
  window()->SetIcon(&icon);
  std::vector<unsigned long> property = IconProperty(XWindowOf(window()));
  // The property holds the width, the height and then the pixels row by row, so pixel x, y is
  // found at 2 + y * 32 + x.
  ASSERT_EQ(property.size(), 2u + 32 * 32);
  EXPECT_EQ(property[0], 32u);
  EXPECT_EQ(property[1], 32u);
  EXPECT_EQ(property[2 + 0], 0u);
  EXPECT_EQ(property[2 + 1], 0xFFFF0000u);
  // A fully transparent pixel loses its colour too: the green set above must not show up as
  // 0x0000FF00.
  EXPECT_EQ(property[2 + 2], 0u);

  // Another size and depth is converted; the window keeps the icon when re-created.
  Image small(16, 16, 24);
  // Byte 2 is blue. A 24-bit image has no alpha, so each pixel must come out opaque: 0xFF0000FF
  // here, and 0xFF000000 for the black last pixel.
  small.GetPixel(0, 0)[2] = 255;
  window()->SetIcon(&small);
  KestWindowSettings stencil;
  stencil.stencil_bits = 8;
  // The changed stencil setting forces a new X window, so the icon read next can only be there
  // because it was applied again.
  ASSERT_TRUE(window()->Create(320, 240, false, stencil));
  property = IconProperty(XWindowOf(window()));
  ASSERT_EQ(property.size(), 2u + 32 * 32);
  EXPECT_EQ(property[2], 0xFF0000FFu);
  EXPECT_EQ(property[2 + 31 * 32 + 31], 0xFF000000u);

  window()->SetIcon(nullptr);
  EXPECT_TRUE(IconProperty(XWindowOf(window())).empty());
}

TEST(KestWindow, CloseRequestDestroysTheWindowAndTheProcessGoesOn) {
  OpenFreshWindow(640, 480, KestWindowSettings());
  // The id is taken now because the window's own data is gone once it has closed, and the server
  // is asked about this id afterwards.
  Window xwindow = XWindowOf(window());
  SendCloseRequest(xwindow);
  EXPECT_TRUE(ThinkUntil([] { return !window()->IsCreated(); }));
  EXPECT_EQ(window()->GetOsData(), nullptr);
  XWindowAttributes attributes;
  XSync(TestDisplay(), False);
  // The query fails for a window that no longer exists, which shows that it was destroyed on the
  // server and not merely forgotten by the library.
  EXPECT_FALSE(XGetWindowAttributes(TestDisplay(), xwindow, &attributes));
  // The object, its tree and the loop live on; the window can open again.
  EXPECT_EQ(window()->Think(16), 0);
  ThinkFrames(2);
  EXPECT_TRUE(window()->Create(640, 480, false, KestWindowSettings()));
}

TEST(KestWindow, WindowDestroyedFromOutsideCountsAsClosed) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  // No close request is sent here: the library has to learn of the loss from the server's notice
  // alone.
  XDestroyWindow(TestDisplay(), XWindowOf(window()));
  XSync(TestDisplay(), False);
  EXPECT_TRUE(ThinkUntil([] { return !window()->IsCreated(); }));
}

TEST(KestWindow, MovedWindowReportsItsNewPositionAndReopensThere) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  XMoveWindow(TestDisplay(), XWindowOf(window()), 123, 45);
  XSync(TestDisplay(), False);
  auto position = [] {
    int x = 0, y = 0;
    Os::GetWindowPosition(window()->GetOsData(), &x, &y);
    return std::make_pair(x, y);
  };
  // The move reaches the library as an event on its own connection, so the test keeps thinking
  // until it has been taken in.
  EXPECT_TRUE(ThinkUntil([&] { return position() == std::make_pair(123, 45); }));
  // A re-creation (here with a stencil buffer) opens where the window was.
  KestWindowSettings stencil;
  // With unchanged settings Create would keep the window, and the position would prove nothing.
  stencil.stencil_bits = 8;
  ASSERT_TRUE(window()->Create(320, 240, false, stencil));
  EXPECT_EQ(position(), std::make_pair(123, 45));
}

TEST(KestWindow, CreatingWithTheSameParametersKeepsTheWindow) {
  OpenFreshWindow(640, 480, KestWindowSettings());
  // The X window's id tells whether the window was kept or replaced, which the size alone could
  // not show.
  Window before = XWindowOf(window());
  EXPECT_TRUE(window()->Create(640, 480, false, KestWindowSettings()));
  EXPECT_EQ(XWindowOf(window()), before);
  KestWindowSettings stencil;
  stencil.stencil_bits = 8;
  EXPECT_TRUE(window()->Create(640, 480, false, stencil));
  EXPECT_NE(XWindowOf(window()), before);
  GLint bits = 0;
  // This asks the context that is current after the re-creation. The server may grant more stencil
  // bits than were requested, hence at least 8.
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  EXPECT_GE(bits, 8);
}

TEST(KestWindow, TitleSetBeforeCreationIsTheNewWindowsTitle) {
  StartTestSystem();
  window()->Destroy();
  // Set while no window exists, so the title has to be stored and applied by Create. The second
  // title below goes to the open window.
  window()->SetTitle("Plimsade");
  ASSERT_TRUE(window()->Create(320, 240, false, KestWindowSettings()));
  char* title = nullptr;
  XFetchName(TestDisplay(), XWindowOf(window()), &title);
  EXPECT_STREQ(title, "Plimsade");
  XFree(title);
  window()->SetTitle("Other");
  XSync(TestDisplay(), False);
  XFetchName(TestDisplay(), XWindowOf(window()), &title);
  EXPECT_STREQ(title, "Other");
  XFree(title);
}

TEST(KestWindow, RefusedFullScreenFallsBackToTheOpenWindow) {
  OpenFreshWindow(800, 600, KestWindowSettings());
  // Xvfb offers only its own screen size.
  EXPECT_FALSE(window()->Create(1000, 700, true, KestWindowSettings()));
  EXPECT_TRUE(window()->IsCreated());
  EXPECT_FALSE(window()->IsFullScreen());
  EXPECT_EQ(window()->GetWidth(), 800);
  EXPECT_EQ(window()->GetHeight(), 600);
  XWindowAttributes attributes = AttributesOf(XWindowOf(window()));
  EXPECT_EQ(attributes.width, 800);
  GLint viewport[4];
  // The viewport is read as well, because the failed attempt must also leave a working context set
  // to the old size.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 800);
  EXPECT_EQ(viewport[3], 600);
}

TEST(KestWindow, FirstCreationThatFailsLeavesTheWindowClosed) {
  StartTestSystem();
  window()->Destroy();
  int width = window()->GetWidth();
  EXPECT_FALSE(window()->Create(1000, 700, true, KestWindowSettings()));
  EXPECT_FALSE(window()->IsCreated());
  // The refused 1000 must not be stored: the size stays what it was before the attempt.
  EXPECT_EQ(window()->GetWidth(), width);
  EXPECT_EQ(window()->Think(16), 0);
}

TEST(KestWindow, FullScreenAtTheScreensOwnSize) {
  StartTestSystem();
  window()->Destroy();
  Display* d = TestDisplay();
  // Takes the size from the server instead of a fixed number, since a full screen window in any
  // other size would be refused.
  int screen_width = DisplayWidth(d, DefaultScreen(d));
  int screen_height = DisplayHeight(d, DefaultScreen(d));
  ASSERT_TRUE(window()->Create(screen_width, screen_height, true, KestWindowSettings()));
  EXPECT_TRUE(window()->IsFullScreen());
  XWindowAttributes attributes = AttributesOf(XWindowOf(window()));
  EXPECT_EQ(attributes.x, 0);
  EXPECT_EQ(attributes.y, 0);
  EXPECT_EQ(attributes.width, screen_width);
  ASSERT_TRUE(window()->Create(640, 480, false, KestWindowSettings()));
  EXPECT_FALSE(window()->IsFullScreen());
}

TEST(KestWindow, SizeLimitsKeepAspectAndMinimumWithoutShrinkingTheArea) {
  OpenFreshWindow(1024, 768, FixedFourByThree());
  struct Case {
    int width, height, fitted_width, fitted_height;
  } cases[] = {{1000, 1000, 1155, 866},
               {100, 75, 171, 128},
               {1024, 768, 1024, 768},
               {0, 0, 171, 128}};  // no ratio: taken as square, then fitted
  for (const Case& c : cases) {
    int width, height;
    window()->ApplySizeLimits(c.width, c.height, &width, &height);
    EXPECT_EQ(width, c.fitted_width) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.fitted_height) << c.width << "x" << c.height;
  }
}

TEST(KestWindow, UserResizeIsFittedAndReachesEveryFrame) {
  KestWindowSettings resizable = FixedFourByThree();
  resizable.is_resizable = true;
  OpenFreshWindow(1024, 768, resizable);
  auto* outer = new ColorFrame(kRed, 10, 10);
  auto* inner = new ColorFrame(kGreen, 10, 10);
  // One frame sits directly under the root and one below a holder, so a resize notice that stops
  // at the first level is caught.
  auto* holder = new SingleParentFrame(inner);
  window()->AddFrame(outer, 0);
  window()->AddFrame(holder, 0);
  ThinkFrames(1);

  struct Case {
    int dragged_width, dragged_height, width, height;
  } cases[] = {{1000, 1000, 1155, 866}, {100, 75, 171, 128}};
  for (const Case& c : cases) {
    XResizeWindow(TestDisplay(), XWindowOf(window()), c.dragged_width, c.dragged_height);
    XSync(TestDisplay(), False);
    // The library fits the size only when it handles the resize event, so the test thinks until
    // the fitted width shows. The height and the frames' notices must agree by then.
    EXPECT_TRUE(ThinkUntil([&] { return window()->GetWidth() == c.width; }));
    EXPECT_EQ(window()->GetHeight(), c.height);
    EXPECT_EQ(outer->last_resize_width_, c.width);
    EXPECT_EQ(inner->last_resize_height_, c.height);
    // The library's request for the fitted size has its own way to the server and back. The result
    // of the wait is not checked, because the comparison that follows fails if it ran out.
    ThinkUntil([&] { return AttributesOf(XWindowOf(window())).width == c.width; });
    XWindowAttributes attributes = AttributesOf(XWindowOf(window()));
    EXPECT_EQ(attributes.width, c.width);
    EXPECT_EQ(attributes.height, c.height);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.width);
    // Layout follows: the root takes the whole client area.
    EXPECT_EQ(window()->GetRootFrame()->GetWidth(), c.width);
  }
}

// Another client's size is no size of its own: the window asks for its own back, once,
// and its frames never see another.
TEST(KestWindow, WindowThatIsNotResizableTakesItsOwnSizeBack) {
  OpenFreshWindow(1024, 768, FixedFourByThree());
  auto* frame = new ColorFrame(kRed, 10, 10);
  window()->AddFrame(frame, 0);
  ThinkFrames(1);
  Window xwindow = XWindowOf(window());
  XResizeWindow(TestDisplay(), xwindow, 800, 600);
  XSync(TestDisplay(), False);
  // Waits on the server's view of the window, because the library's own width stays 1024
  // throughout and would be true at once.
  EXPECT_TRUE(ThinkUntil([&] { return AttributesOf(xwindow).width == 1024; }));
  EXPECT_EQ(AttributesOf(xwindow).height, 768);
  EXPECT_EQ(window()->GetWidth(), 1024);
  EXPECT_EQ(frame->last_resize_width_, 0);  // never resized
  XSizeHints hints = {};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(TestDisplay(), xwindow, &hints, &supplied));
  // Asking for the size back must leave the limits pinned as they were at creation.
  EXPECT_EQ(hints.min_width, 1024);
  EXPECT_EQ(hints.max_height, 768);
}

TEST(KestWindow, FixedGlStateAfterCreation) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  // GL_VERTEX_ARRAY is client state, but glIsEnabled answers for it like the others.
  for (GLenum cap : {GL_CULL_FACE, GL_BLEND, GL_COLOR_MATERIAL, GL_VERTEX_ARRAY})
    EXPECT_TRUE(glIsEnabled(cap)) << cap;
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  struct Query {
    GLenum name;
    GLint value;
  } queries[] = {{GL_DEPTH_FUNC, GL_LEQUAL},
                 {GL_BLEND_SRC, GL_SRC_ALPHA},
                 {GL_BLEND_DST, GL_ONE_MINUS_SRC_ALPHA},
                 {GL_SHADE_MODEL, GL_SMOOTH},
                 {GL_COLOR_MATERIAL_FACE, GL_FRONT},
                 {GL_COLOR_MATERIAL_PARAMETER, GL_AMBIENT_AND_DIFFUSE},
                 {GL_FOG_HINT, GL_FASTEST},
                 {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST},
                 {GL_FRONT_FACE, GL_CW}};
  for (const Query& q : queries) {
    // The start value matches none of the expected ones, so a query that GL rejects, leaving it
    // untouched, fails the test. The depth mask below starts at GL_TRUE for the same reason.
    GLint value = -1;
    glGetIntegerv(q.name, &value);
    EXPECT_EQ(value, q.value) << q.name;
  }
  GLboolean depth_mask = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  EXPECT_EQ(depth_mask, GL_FALSE);
  GLfloat ambient[4];
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_EQ(ambient[0], 0);
  EXPECT_EQ(ambient[3], 1);
  GLint wrap_s = 0, wrap_t = 0;
  // These parameters belong to the texture bound at the moment, so the check covers whichever
  // texture creation leaves bound.
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
  EXPECT_EQ(wrap_s, GL_REPEAT);
  EXPECT_EQ(wrap_t, GL_REPEAT);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
}

TEST(KestWindow, MinimisedWindowThinksButDoesNotDraw) {
  OpenFreshWindow(320, 240, KestWindowSettings());
  auto* frame = new ColorFrame(kRed, 10, 10);
  window()->AddFrame(frame, 0);
  ThinkFrames(1);
  EXPECT_EQ(frame->renders_, 1);

  // Unmapping stands in for minimising: the window is hidden but still exists, and mapping it
  // again brings it back.
  XUnmapWindow(TestDisplay(), XWindowOf(window()));
  XSync(TestDisplay(), False);
  ASSERT_TRUE(ThinkUntil([] { return window()->IsMinimized(); }));
  // The counts are taken after the wait, which runs an unknown number of frames. The single Think
  // that follows must then add exactly one think and no render.
  int renders = frame->renders_, thinks = frame->thinks_;
  EXPECT_EQ(window()->Think(16), 0);
  EXPECT_EQ(frame->renders_, renders);
  EXPECT_EQ(frame->thinks_, thinks + 1);

  XMapWindow(TestDisplay(), XWindowOf(window()));
  XSync(TestDisplay(), False);
  ASSERT_TRUE(ThinkUntil([] { return !window()->IsMinimized(); }));
  ThinkFrames(1);
  // Only an increase is asked for, since the wait may already have drawn some frames once the
  // window was back.
  EXPECT_GT(frame->renders_, renders);
}

TEST(KestWindow, StencilIsClearedEveryFrameOnlyWhenAskedFor) {
  for (int bits : {0, 8}) {
    KestWindowSettings settings;
    settings.stencil_bits = bits;
    OpenFreshWindow(64, 64, settings);
    if (bits == 0) continue;  // nothing to observe without a stencil buffer
    // Fills the buffer with 7, then makes 3 the value for later clears. The probe reads 3 only if
    // the window clears the stencil before drawing its frames; without that clear it would find 7.
    glClearStencil(7);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(3);
    struct StencilProbe : KestFrame {
      GLubyte value = 0;
      void Render() override {
        // Reads one pixel as one unsigned byte, which is exactly what the field can hold.
        glReadPixels(1, 1, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &value);
      }
    };
    auto* probe = new StencilProbe;
    window()->AddFrame(probe, 0);
    ThinkFrames(1);
    EXPECT_EQ(probe->value, 3);
  }
}

// A frame that closes the window from inside a step of the frame.
class ClosingFrame : public ColorFrame {
 public:
  explicit ClosingFrame(bool in_render) : ColorFrame(kBlue, 10, 10), in_render_(in_render) {}
  // The base class counts the call first, so the counters are right even when the window is
  // destroyed during this very step.
  void Think(int dt) override {
    ColorFrame::Think(dt);
    if (!in_render_) window()->Destroy();
  }
  void Render() override {
    ColorFrame::Render();
    if (in_render_) window()->Destroy();
  }

 private:
  bool in_render_;
};

TEST(KestWindow, WindowDestroyedInsideItsOwnThinkIsNeitherDrawnNorSwapped) {
  for (bool in_render : {false, true}) {
    OpenFreshWindow(320, 240, KestWindowSettings());
    auto* closing = new ClosingFrame(in_render);
    auto* later = new ColorFrame(kRed, 10, 10);
    // The lower depth makes this frame draw first, so when it closes the window in Render the
    // other one is still to come and must be skipped.
    window()->AddFrame(closing, 0);
    window()->AddFrame(later, 1);
    // The window is closed while this call is still running, so the call has to notice it after
    // the step and return 0 without going on.
    EXPECT_EQ(window()->Think(16), 0);
    EXPECT_FALSE(window()->IsCreated());
    EXPECT_EQ(later->renders_, 0) << in_render;
    // Closed in Think, the frame is never drawn; closed in Render, its own drawing has already
    // been counted once.
    EXPECT_EQ(closing->renders_, in_render ? 1 : 0);
    // Further rounds of the loop must run without harm while the window is closed and its frames
    // remain.
    ThinkFrames(2);
  }
}

}  // namespace
