// Another client of the X server, with a connection and a thread of its own: it sends
// keys, text, pointer moves, clicks and the close request while the test's thread is
// held, say inside a modal dialog, as the user or a window manager would. Requests are
// sent in the order asked; the server keeps that order.
//
// This header includes no X11: keys are given by the XK_ macros of <X11/keysym.h>.
#ifndef TESTS_SUPPORT_SECOND_CLIENT_H
#define TESTS_SUPPORT_SECOND_CLIENT_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct _XDisplay;

class SecondClient {
 public:
  // Connects to the server of DISPLAY.
  SecondClient();
  // Sends what was asked, then disconnects.
  ~SecondClient();
  SecondClient(const SecondClient&) = delete;
  SecondClient& operator=(const SecondClient&) = delete;

  bool IsConnected() const { return display_ != nullptr; }

  // Each returns at once; the client's thread sends and flushes.
  void TapKey(unsigned long keysym);
  void SendText(const std::string& text);  // printable ASCII, '\n' as Enter
  void MovePointer(int x, int y);          // screen coordinates
  void Click(int button = 1);
  void SendCloseRequest(unsigned long window);

 private:
  typedef std::function<void(_XDisplay*)> Request;
  void Ask(Request request);
  void Run();

  _XDisplay* display_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> requests_;
  bool is_ending_ = false;
  std::thread thread_;
};

#endif  // TESTS_SUPPORT_SECOND_CLIENT_H
