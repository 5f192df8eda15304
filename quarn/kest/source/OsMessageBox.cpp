// Os::DisplayMessage: a small X window with the message and an OK button, on a
// connection of its own so that the game's event queue is left alone. A copy goes to
// standard error first, which is all there is when no X server can be reached or the
// display was lost.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Os.h"
#include "OsX11.h"

namespace {

// Shows a message in a fixed-size window and blocks the caller until it is dismissed. One struct
// carries the connection, font, window and geometry through all steps: the text is split first,
// then the font is found, the layout measured with it, and the window created at that size. The
// event loop draws on exposure and tests clicks against the same geometry. Cleanup runs whether or
// not the window could be opened.
const int kPadding = 16;
const int kButtonWidth = 80;
const int kButtonHeight = 26;
const int kMinTextWidth = 240;

// Null or zero means not acquired, which Close relies on to release only what exists. The font
// must be set before anything is measured.
struct MessageBox {
  Display* display = nullptr;
  Window window = 0;
  GC gc = 0;
  XFontStruct* font = nullptr;
  bool is_font_loaded = false;
  std::vector<std::string> lines;
  int width = 0, height = 0;
  int button_x = 0, button_y = 0;
  Atom wm_delete_window = 0;
};

// The result has at least one line, so empty text still takes up a row. A newline at the end adds
// an empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

int LineHeight(const MessageBox& box) { return box.font->ascent + box.font->descent; }

int TextWidth(const MessageBox& box, const std::string& text) {
  return XTextWidth(box.font, text.data(), int(text.size()));
}

void Layout(MessageBox& box) {
  int text_width = kMinTextWidth;
  for (const std::string& line : box.lines) text_width = std::max(text_width, TextWidth(box, line));
  int screen_width = DisplayWidth(box.display, DefaultScreen(box.display));
  // Text width is capped to the screen less its padding, but never below kMinTextWidth. With a
  // widest line of 300 on a 1920 screen, the box is 332 wide and the button starts at 126.
  text_width = std::min(text_width, std::max(kMinTextWidth, screen_width - 2 * kPadding));
  box.width = text_width + 2 * kPadding;
  box.button_y = kPadding + int(box.lines.size()) * LineHeight(box) + kPadding;
  box.height = box.button_y + kButtonHeight + kPadding;
  box.button_x = (box.width - kButtonWidth) / 2;
}

void Draw(const MessageBox& box) {
  Display* d = box.display;
  int screen = DefaultScreen(d);
  XClearWindow(d, box.window);
  XSetForeground(d, box.gc, BlackPixel(d, screen));
  // XDrawString takes the baseline, not the top of the text, hence the added ascent.
  int y = kPadding + box.font->ascent;
  for (const std::string& line : box.lines) {
    XDrawString(d, box.window, box.gc, kPadding, y, line.data(), int(line.size()));
    y += LineHeight(box);
  }
  // X outlines cover one pixel more than the given size, so the subtraction makes the drawn button
  // match the area IsOnButton accepts.
  XDrawRectangle(d, box.window, box.gc, box.button_x, box.button_y, kButtonWidth - 1,
                 kButtonHeight - 1);
  const std::string ok = "OK";
  int text_x = box.button_x + (kButtonWidth - TextWidth(box, ok)) / 2;
  // Centres ascent plus descent in the button, given as a baseline: with 11 and 2 it is (26 + 11 -
  // 2) / 2 = 17.
  int text_y = box.button_y + (kButtonHeight + box.font->ascent - box.font->descent) / 2;
  XDrawString(d, box.window, box.gc, text_x, text_y, ok.data(), int(ok.size()));
  XFlush(d);
}

bool IsOnButton(const MessageBox& box, int x, int y) {
  return x >= box.button_x && x < box.button_x + kButtonWidth && y >= box.button_y &&
         y < box.button_y + kButtonHeight;
}

bool Open(MessageBox& box, const std::string& title) {
  Display* d = box.display;
  int screen = DefaultScreen(d);
  Window root = RootWindow(d, screen);
  box.font = XLoadQueryFont(d, "fixed");
  // Tells Close which way to free the font: the fallback only queries the font of the default GC,
  // which this code did not load.
  box.is_font_loaded = box.font != nullptr;
  if (!box.font) box.font = XQueryFont(d, XGContextFromGC(DefaultGC(d, screen)));
  if (!box.font) return false;
  Layout(box);
  int x = std::max(0, (DisplayWidth(d, screen) - box.width) / 2);
  int y = std::max(0, (DisplayHeight(d, screen) - box.height) / 2);
  box.window = XCreateSimpleWindow(d, root, x, y, box.width, box.height, 1, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
  // Selected before the window is mapped, so that the first MapNotify and Expose are not missed.
  XSelectInput(d, box.window,
               ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask);
  XStoreName(d, box.window, title.c_str());
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize | PPosition;
  hints->x = x;
  hints->y = y;
  // Equal minimum and maximum ask the window manager not to resize the box, as the layout is
  // computed only once.
  hints->min_width = hints->max_width = box.width;
  hints->min_height = hints->max_height = box.height;
  XSetWMNormalHints(d, box.window, hints);
  XFree(hints);
  Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
  Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(d, box.window, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&dialog), 1);
  // With this protocol set, the close button sends a ClientMessage that ends the loop, instead of
  // the window manager cutting the connection.
  box.wm_delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, box.window, &box.wm_delete_window, 1);
  box.gc = XCreateGC(d, box.window, 0, nullptr);
  XSetFont(d, box.gc, box.font->fid);
  XMapRaised(d, box.window);
  return true;
}

// Runs until the user clicks OK, presses Enter, Space or Escape, or closes the box.
void RunUntilDismissed(MessageBox& box) {
  Display* d = box.display;
  for (;;) {
    XEvent event;
    XNextEvent(d, &event);
    switch (event.type) {
      case MapNotify:
        // Focus can be set only on a viewable window, hence the wait for MapNotify; the trap
        // absorbs the error if it is hidden again by then.
        OsBeginXErrorTrap(d);
        XSetInputFocus(d, box.window, RevertToParent, CurrentTime);
        OsEndXErrorTrap(d);
        break;
      case Expose:
        // A nonzero count means more exposures follow; Draw repaints everything, so once at the
        // last is enough.
        if (event.xexpose.count == 0) Draw(box);
        break;
      case KeyPress: {
        KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) return;
        break;
      }
      case ButtonRelease:
        if (event.xbutton.button == Button1 && IsOnButton(box, event.xbutton.x, event.xbutton.y))
          return;
        break;
      case ClientMessage:
        if (Atom(event.xclient.data.l[0]) == box.wm_delete_window) return;
        break;
      case DestroyNotify:
        // Already destroyed, so Close must not destroy it again.
        box.window = 0;
        return;
    }
  }
}

void Close(MessageBox& box) {
  Display* d = box.display;
  if (box.gc) XFreeGC(d, box.gc);
  if (box.window) XDestroyWindow(d, box.window);
  if (box.font && box.is_font_loaded)
    XFreeFont(d, box.font);
  else if (box.font)
    XFreeFontInfo(nullptr, box.font, 1);
  // Last, since the calls above still need the connection.
  XCloseDisplay(d);
}

}  // namespace

void Os::DisplayMessage(const std::string& title, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  std::fflush(stderr);
  if (OsIsDisplayLost()) return;
  OsInitXThreads();
  MessageBox box;
  box.display = XOpenDisplay(nullptr);
  if (!box.display) return;
  // Xlib's default handler ends the process on an X error; this one records it, which the focus
  // trap needs.
  OsInstallXErrorHandler();
  box.lines = SplitLines(message);
  if (Open(box, title)) RunUntilDismissed(box);
  Close(box);
}
