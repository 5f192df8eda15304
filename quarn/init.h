// Start-up callbacks that any engine file registers during its static
// initialisation; run once, in ascending priority, after the game library has
// started and before the window opens. Equal priorities run in registration order.
#ifndef QUARN_INIT_H
#define QUARN_INIT_H

#include <functional>

typedef std::function<void(int* argc, const char*** argv)> InitCallback;

// A static object of the registering file:
//   static InitCallbackRegistration registration(myCallback, -100);
class InitCallbackRegistration {
 public:
  InitCallbackRegistration(const InitCallback& callback, int priority);
};

// Each callback sees the count and vector as the ones before it left them.
void runInitCallbacks(int* argc, const char*** argv);

#endif  // QUARN_INIT_H
