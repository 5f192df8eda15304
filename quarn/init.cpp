// The start-up init registry.
#include "init.h"

#include <map>

// Built on first use: registrations come from other files' static initialisation.
static std::multimap<int, InitCallback>& initRegistry() {
  static std::multimap<int, InitCallback> registry;
  return registry;
}

InitCallbackRegistration::InitCallbackRegistration(const InitCallback& callback, int priority) {
  initRegistry().insert(std::make_pair(priority, callback));  // after equal keys
}

void runInitCallbacks(int* argc, const char*** argv) {
  for (auto& entry : initRegistry()) entry.second(argc, argv);
}
