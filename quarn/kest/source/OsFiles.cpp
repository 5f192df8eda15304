// The Os layer's directory listings. Hidden means a name with a leading dot; ".." is
// still listed among the subdirectories, as callers that walk upward expect.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "Os.h"

namespace {

enum class EntryKind { kFile, kDirectory };

bool IsDirectory(const std::string& path, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The names of one kind of entry, sorted so that every machine lists them alike.
std::vector<std::string> ListEntries(const std::string& directory, EntryKind kind) {
  std::vector<std::string> names;
  std::string prefix = directory;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  DIR* dir = opendir(prefix.empty() ? "." : prefix.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    bool is_directory = IsDirectory(prefix + name, entry);
    if (kind == EntryKind::kFile && (is_directory || name[0] == '.')) continue;
    if (kind == EntryKind::kDirectory &&
        (!is_directory || name == "." || (name[0] == '.' && name != "..")))
      continue;
    names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> Os::ListFiles(const std::string& directory) {
  return ListEntries(directory, EntryKind::kFile);
}

std::vector<std::string> Os::ListSubdirectories(const std::string& directory) {
  return ListEntries(directory, EntryKind::kDirectory);
}
