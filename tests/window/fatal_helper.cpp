// Fails a check after start-up, so that the library's fatal path shows its box.
#include "Kest/System.h"

int main() {
  System::Init();
  int answer = 41;
  ASSERT(answer == 42);
  return 0;
}
