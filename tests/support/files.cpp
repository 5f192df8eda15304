/*
 * Sets up and clears away the real files a test works on. TempDir and WorkingDirectory undo their
 * work in their destructors, so a WorkingDirectory inside a TempDir should be declared after it
 * and thus leave before the removal. The byte versions of reading and writing go through the
 * string ones, in binary mode.
 */
#include "support/files.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real name afterwards.
  if (mkdtemp(&pattern[0]) == nullptr)
    throw std::runtime_error("cannot make a temporary directory " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  if (is_kept_) return;
  std::error_code error;
  // remove_all returns uintmax_t(-1) on an error, and only then is there another try, 20 ms later.
  for (int i = 0; i < 50 && fs::remove_all(path_, error) == uintmax_t(-1); i++) usleep(20000);
}

bool AwaitFile(const std::string& path, int limit_ms) {
  for (int waited = 0; !fs::exists(path); waited += 10) {
    if (waited >= limit_ms) return false;
    usleep(10000);
  }
  return true;
}

WorkingDirectory::WorkingDirectory(const std::string& directory)
    : previous_(fs::current_path().string()) {
  fs::current_path(directory);
}

WorkingDirectory::~WorkingDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  fs::current_path(previous_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::string content = ReadFile(path);
  return std::vector<unsigned char>(content.begin(), content.end());
}

void WriteFile(const std::string& path, const std::string& content) {
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary);
  out << content;
  out.close();
  // Closing first flushes the buffer, so a late write error shows here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}
