// Runs frames in a window until the X server goes away, with the library's own
// handling of the loss: its fatal path, which has no box to show then.
#include <cstdio>

#include "Kest/KestWindow.h"
#include "Kest/System.h"

int main() {
  System::Init();
  ASSERT(window()->Create(320, 240, false, KestWindowSettings()));
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) system()->Think();
}
