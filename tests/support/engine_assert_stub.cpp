// The engine's failed-check contract, the failure line and exit code 1, without its
// crash report: the flag parser turns the "report" flag on before it can fail, and
// these tests must not write crash dumps or start the reporter. Linked in place of
// the engine's own engineAssertionFailed.
#include <unistd.h>

#include <cstdio>

#include "Kest/Base.h"
#include "debug.h"

void engineAssertionFailed(const char* file, int line, const char* text) {
  LogLocation(file, line).Printf("Error at %s:%d - %s\n", file, line, text);
  fflush(nullptr);
  _exit(1);
}
