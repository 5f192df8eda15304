// The X server going away under a program of the library: its fatal path, once, with
// the message where the box cannot go, and the fatal exit code; never Xlib's exit.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/process.h"
#include "support/x_server.h"

namespace {

// Until the file holds the text or the process has ended.
bool WaitForText(Process& process, const std::string& path, const std::string& text) {
  return AwaitWhileRunning(process, [&] { return ReadFile(path).find(text) != std::string::npos; });
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST(DisplayLost, ProgramEndsThroughTheFatalPathWithoutTheBox) {
  // The window's thread or the polling thread may find out first: each round the same.
  for (int round = 0; round < 10; round++) {
    SCOPED_TRACE(round);
    XServer server;
    ASSERT_TRUE(server.Start(kPatienceMs));
    TempDir dir;
    ProcessOptions options;
    options.environment = {"DISPLAY=" + server.Name()};
    options.output = dir.Path("out");
    options.errors = dir.Path("err");
    Process helper;
    ASSERT_TRUE(helper.Start({DISPLAY_LOST_HELPER}, options));
    ASSERT_TRUE(WaitForText(helper, options.output, "ready")) << ReadFile(options.errors);
    server.Kill();
    EXPECT_EQ(helper.Wait(kPatienceMs), 255) << ReadFile(options.errors);
    std::string errors = ReadFile(options.errors);
    EXPECT_EQ(Count(errors, "Fatal Error: Lost the X display " + server.Name() + "\n"), 1)
        << errors;
    EXPECT_EQ(errors.find("XIO"), std::string::npos) << errors;
  }
}

}  // namespace
