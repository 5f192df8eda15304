// The engine's failed checks as an exception for the fuzz targets: an input that the
// readers refuse on purpose (their fatal path) ends one run instead of the fuzzer.
#ifndef QUARN_FUZZ_REFUSAL_H
#define QUARN_FUZZ_REFUSAL_H

struct Refusal {
  const char* text;  // the failed check
};

// Drops every log line: the refusals log theirs, thousands a second.
void SilenceLog();

#endif  // QUARN_FUZZ_REFUSAL_H
