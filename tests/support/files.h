// Real files for tests: a private temporary directory, the working directory moved
// into it, and whole-file reads and writes.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <string>
#include <vector>

#include "support/patience.h"

// A fresh directory of its own under $TMPDIR (else /tmp), removed with everything in
// it when the object goes. Removal is tried again for up to a second: a process the
// test started may still be writing there. Throws std::runtime_error when it cannot
// be made.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quarn-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  // Leaves the directory in place, to look at after the test.
  void Keep() { is_kept_ = true; }

 private:
  std::string path_;
  bool is_kept_ = false;
};

// Makes the directory the working directory while the object lives. The working
// directory is the process's: each test runs in a process of its own.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& directory);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

// Until the file exists, for a process of its own that writes it (renamed into place
// when whole); false when it has not appeared within limit_ms.
bool AwaitFile(const std::string& path, int limit_ms = kPatienceMs);

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
std::vector<unsigned char> ReadBytes(const std::string& path);

// Writes the whole file, making its directories first; throws std::runtime_error when
// it cannot.
void WriteFile(const std::string& path, const std::string& content);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

#endif  // TESTS_SUPPORT_FILES_H
