/*
 * Input calls become closures in a queue that the test's thread fills and a worker thread empties
 * from the front, with an XSync after each. The mutex guards the queue and the ending flag, and
 * the destructor joins the worker before it closes the display.
 */
#include "support/second_client.h"

#include <stdexcept>

#include "support/x_input.h"

#include <X11/Xlib.h>

SecondClient::SecondClient() : display_(XOpenDisplay(nullptr)) {
  if (display_) thread_ = std::thread([this] { Run(); });
}

SecondClient::~SecondClient() {
  if (!display_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    is_ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
  XCloseDisplay(display_);
}

void SecondClient::TapKey(unsigned long keysym) {
  Ask([keysym](Display* d) { ::TapKey(keysym, d); });
}

void SecondClient::SendText(const std::string& text) {
  Ask([text](Display* d) { ::SendText(text, d); });
}

void SecondClient::MovePointer(int x, int y) {
  Ask([x, y](Display* d) { ::MovePointer(x, y, d); });
}

void SecondClient::Click(int button) {
  Ask([button](Display* d) {
    PressButton(button, d);
    ReleaseButton(button, d);
  });
}

void SecondClient::SendCloseRequest(unsigned long window) {
  Ask([window](Display* d) { ::SendCloseRequest(window, d); });
}

void SecondClient::Ask(Request request) {
  if (!display_) throw std::runtime_error("the second client has no X server");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
  }
  wake_.notify_one();
}

// Only this thread uses the connection.
void SecondClient::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return is_ending_ || !requests_.empty(); });
    // Returns only once the queue is empty, so requests still waiting when is_ending_ is set are
    // sent first.
    if (requests_.empty()) return;
    Request request = std::move(requests_.front());
    requests_.pop_front();
    // Unlocked while the request talks to the server, so that Ask need not wait for it.
    lock.unlock();
    request(display_);
    XSync(display_, False);
    lock.lock();
  }
}
