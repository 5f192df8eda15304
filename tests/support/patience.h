// How long a test waits for something that is going to happen (a window, a file, a
// process's end) before it gives up: long enough for a sanitizer build on a machine
// busy with other work. Every such wait returns as soon as the thing has happened, so
// the bound costs nothing where the test passes.
#ifndef TESTS_SUPPORT_PATIENCE_H
#define TESTS_SUPPORT_PATIENCE_H

const int kPatienceMs = 120000;

#endif  // TESTS_SUPPORT_PATIENCE_H
