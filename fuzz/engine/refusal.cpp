// Links in place of the engine's engineAssertionFailed, as the tests' stub does.
#include "refusal.h"

#include <string>

#include "Kest/Base.h"
#include "debug.h"

void engineAssertionFailed(const char*, int, const char* text) { throw Refusal{text}; }

static void Drop(const std::string&) {}

void SilenceLog() { SetLogFunction(Drop, false); }
