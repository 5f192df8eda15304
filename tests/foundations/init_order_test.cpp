// A registration of priority -100 from a file linked after init_test.cpp.
#include <string>
#include <vector>

#include "init.h"

std::vector<std::string>& initOrder() {
  static std::vector<std::string> order;
  return order;
}

static void early(int* argc, const char*** argv) { initOrder().push_back("-100"); }
static InitCallbackRegistration early_registration(early, -100);
