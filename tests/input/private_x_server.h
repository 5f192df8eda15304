// An X server of the test's own. XTEST input and the input focus are global to a
// server, so tests that type and click must not share one with tests running beside
// them: each test process starts its own Xvfb and points DISPLAY at it. The server
// ends with the process.
#ifndef TESTS_INPUT_PRIVATE_X_SERVER_H
#define TESTS_INPUT_PRIVATE_X_SERVER_H

// Starts the server once per process and sets DISPLAY; false when it cannot start.
bool StartPrivateXServer();

#endif  // TESTS_INPUT_PRIVATE_X_SERVER_H
