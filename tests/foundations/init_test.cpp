// The init registry: priorities across files, registration order within one, and
// the flag parser as the callback of priority 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args.h"
#include "init.h"

std::vector<std::string>& initOrder();  // init_order_test.cpp

namespace {

void late(int* argc, const char*** argv) { initOrder().push_back("+5"); }
void zeroA(int* argc, const char*** argv) { initOrder().push_back("0a"); }
void zeroB(int* argc, const char*** argv) {
  initOrder().push_back("0b");
  (*argv)[0] = "renamed";
}
InitCallbackRegistration late_registration(late, 5);
InitCallbackRegistration zero_a(zeroA, 0);
InitCallbackRegistration zero_b(zeroB, 0);

bool gamma_flag = false;
FlagDeclaration gamma_declaration("gamma", &gamma_flag, nullptr, false,
                                  "Set from the command line");

TEST(InitRegistry, AscendingPriorityThenRegistrationOrder) {
  // This file's static initialisation runs before init_order_test.cpp's, whose
  // callback of priority -100 must still come first.
  const char* args[] = {"quarn", "--gamma", nullptr};
  const char** argv = args;
  int argc = 2;
  runInitCallbacks(&argc, &argv);
  EXPECT_EQ(initOrder(), (std::vector<std::string>{"-100", "0a", "0b", "+5"}));
  EXPECT_TRUE(gamma_flag);  // the flag parser ran at priority 0
  EXPECT_EQ(argc, 1);
  EXPECT_STREQ(argv[0], "renamed");  // later callbacks see what earlier ones left
}

}  // namespace
