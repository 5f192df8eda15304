// Flags from the settings file and the command line.
#include "args.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "debug.h"
#include "init.h"
#include "parse.h"
#include "util.h"

using std::string;

namespace {

enum FlagType { kFlagBool = 0, kFlagString = 1, kFlagInt = 2, kFlagFloat = 3 };

// One declared flag: its kind's default and variable; the others stay unset.
struct LinkData {
  int type = -1;
  string description;
  int* set_by = nullptr;
  string default_str;
  int default_int = 0;
  bool default_bool = false;
  float default_float = 0;
  string* str_link = nullptr;
  int* int_link = nullptr;
  bool* bool_link = nullptr;
  float* float_link = nullptr;
};

// Built on first use: declarations come from other files' static initialisation.
std::map<string, LinkData>& flagRegistry() {
  static std::map<string, LinkData> registry;
  return registry;
}

std::vector<std::function<void()>>& flagSetters() {
  static std::vector<std::function<void()>> setters;
  return setters;
}

string settings_path;
int positional_arg_count = 0;

// A settings file is a few lines: anything larger is no settings file, and is refused
// before it is read.
const int kMaxSettingsFileBytes = 1 << 20;

// One entry and where it came from: the settings file's line, or none (line 0) for the
// command line.
struct Entry {
  string text;
  int source;
  int line;
};

InitCallbackRegistration flags_registration(flagsInitCallback, 0);

void declare(const string& name, int type, int* set_by, const string& description, LinkData ld) {
  ld.type = type;
  ld.set_by = set_by;
  ld.description = description;
  flagRegistry()[normalizeFlagName(name)] = ld;
}

bool knownType(const LinkData& ld) { return ld.type >= kFlagBool && ld.type <= kFlagFloat; }

void setBy(const LinkData& ld, int source) {
  if (ld.set_by) *ld.set_by = source;
}

// A null variable fails only when an entry names the flag.
template <class T>
void assign(T* link, const T& value) {
  if (link) *link = value;
}

void applyDefaults() {
  for (auto& entry : flagRegistry()) {
    LinkData& ld = entry.second;
    switch (ld.type) {
      case kFlagBool:
        assign(ld.bool_link, ld.default_bool);
        break;
      case kFlagInt:
        assign(ld.int_link, ld.default_int);
        break;
      case kFlagString:
        assign(ld.str_link, ld.default_str);
        break;
      case kFlagFloat:
        assign(ld.float_link, ld.default_float);
        break;
      default:
        ENGINE_ASSERT(0);
    }
    setBy(ld, 0);
  }
}

void checkTypes() {
  for (auto& entry : flagRegistry())
    if (!knownType(entry.second)) ENGINE_ASSERT(0);
}

bool startsWithNo(const string& s) {
  return s.size() >= 2 && tolower((unsigned char)s[0]) == 'n' &&
         tolower((unsigned char)s[1]) == 'o';
}

// In applyEntry: a settings line that fails a check is named, with its place, just
// before the failure line, which names only the check. An argument of the command line
// needs no place: the user typed it.
#define ENTRY_ASSERT(expression)                                  \
  do {                                                            \
    if (!(expression) && entry.line > 0)                          \
      LOG("%s, line %d: %s\n", settings_file.c_str(), entry.line, \
          escapedText(entry.text).c_str());                       \
    ENGINE_ASSERT(expression);                                    \
  } while (0)

// One entry: an optional "no", the name, optionally "=" and the value (taken whole).
void applyEntry(const Entry& entry, const string& settings_file) {
  string s = entry.text;
  bool isBoolNo = startsWithNo(s);
  if (isBoolNo) s = s.substr(2);
  size_t split = s.find('=');
  string name = s.substr(0, split);
  string value = split == string::npos ? "" : s.substr(split + 1);
  const char* eq = split == string::npos ? nullptr : value.c_str();

  auto found = flagRegistry().find(normalizeFlagName(name));
  // Named as written, its "no" too: without it the name would be one the user never typed.
  if (found == flagRegistry().end()) {
    if (entry.line > 0)
      LOG("Invalid commandline argument %s (%s, line %d)\n", escapedText(entry.text).c_str(),
          settings_file.c_str(), entry.line);
    else
      LOG("Invalid commandline argument %s\n", escapedText(entry.text).c_str());
    ENGINE_ASSERT(0);
  }
  const LinkData& ld = found->second;
  switch (ld.type) {
    case kFlagBool:
      ENTRY_ASSERT(!eq || string(eq) == "true" || string(eq) == "false");
      ENTRY_ASSERT(!eq || !isBoolNo);
      ENTRY_ASSERT(ld.bool_link);
      *ld.bool_link = isBoolNo ? false : !eq || string(eq) == "true";
      break;
    case kFlagString:
      ENTRY_ASSERT(!isBoolNo && eq);
      ENTRY_ASSERT(ld.str_link);
      *ld.str_link = value;
      break;
    case kFlagInt:
      ENTRY_ASSERT(!isBoolNo && eq);
      ENTRY_ASSERT(ld.int_link);
      *ld.int_link = atoi(eq);
      break;
    case kFlagFloat:
      ENTRY_ASSERT(!isBoolNo && eq);
      ENTRY_ASSERT(ld.float_link);
      *ld.float_link = (float)atof(eq);
      break;
    default:
      ENTRY_ASSERT(0);
  }
  setBy(ld, entry.source);
}

#undef ENTRY_ASSERT

// What a path that is there, but no regular file, is.
const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

// The file was there, but the user might never learn that it was not read.
void noteSkippedSettingsPath(const string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    LOG("No settings read from %s: it is %s, not a regular file", path.c_str(),
        fileKind(info.st_mode));
}

// The whole settings file; empty when there is none or it is no regular file (a link
// to a device or a FIFO would block or never end). One larger than a settings file can
// sensibly be is an invalid file, refused by its length before a byte of it is read.
// An editor's byte order mark is no part of the first line.
string readSettingsFile(const string& path) {
  if (path.empty()) return "";
  InputStream input(path);
  if (!input.IsValid()) {
    noteSkippedSettingsPath(path);
    return "";
  }
  int64_t length = input.GetLength();
  if (length > kMaxSettingsFileBytes) {
    LOG("Invalid settings file %s: %lld bytes, too large to read (the limit is %d bytes)\n",
        path.c_str(), (long long)length, kMaxSettingsFileBytes);
    ENGINE_ASSERT(0);
  }
  // No more than the length just checked, should the file grow meanwhile.
  string text(length > 0 ? size_t(length) : 0, '\0');
  text.resize(size_t(input.ReadData(int(text.size()), &text[0])));
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

}  // namespace

FlagDeclaration::FlagDeclaration(const string& name, bool* link, int* set_by, bool default_value,
                                 const string& description) {
  LinkData ld;
  ld.bool_link = link;
  ld.default_bool = default_value;
  declare(name, kFlagBool, set_by, description, ld);
}

FlagDeclaration::FlagDeclaration(const string& name, string* link, int* set_by,
                                 const string& default_value, const string& description) {
  LinkData ld;
  ld.str_link = link;
  ld.default_str = default_value;
  declare(name, kFlagString, set_by, description, ld);
}

FlagDeclaration::FlagDeclaration(const string& name, int* link, int* set_by, int default_value,
                                 const string& description) {
  LinkData ld;
  ld.int_link = link;
  ld.default_int = default_value;
  declare(name, kFlagInt, set_by, description, ld);
}

FlagDeclaration::FlagDeclaration(const string& name, float* link, int* set_by, float default_value,
                                 const string& description) {
  LinkData ld;
  ld.float_link = link;
  ld.default_float = default_value;
  declare(name, kFlagFloat, set_by, description, ld);
}

string normalizeFlagName(const string& name) {
  string key;
  for (unsigned char c : name)
    if (isalpha(c)) key += (char)tolower(c);
  return key;
}

void setSettingsPath(const string& path) { settings_path = path; }

void setPositionalArgCount(int count) { positional_arg_count = count; }

void parseFlags(int* argc, const char** argv, int positional_arg_count,
                const string& settings_path) {
  int count = *argc;
  applyDefaults();
  checkTypes();

  std::vector<Entry> entries;
  std::istringstream settings(readSettingsFile(settings_path));
  string line;
  int linenum = 0;  // of the file: blank and comment lines count
  while (readCleanLine(settings, line, &linenum)) entries.push_back(Entry{line, 1, linenum});
  // Every argument is checked before any is applied.
  for (int i = positional_arg_count + 1; i < count; i++) {
    ENGINE_ASSERT(argv[i][0] == '-' && argv[i][1] == '-');
    entries.push_back(Entry{string(argv[i] + 2), 2, 0});
  }
  for (const Entry& entry : entries) applyEntry(entry, settings_path);

  for (const auto& setter : flagSetters()) setter();
  checkTypes();
  if (*argc > positional_arg_count + 1) *argc = positional_arg_count + 1;
}

void flagsInitCallback(int* argc, const char*** argv) {
  parseFlags(argc, *argv, positional_arg_count, settings_path);
}

std::vector<std::pair<string, string>> listFlags() {
  std::vector<std::pair<string, string>> flags;
  for (const auto& entry : flagRegistry())
    flags.push_back(std::make_pair(entry.first, entry.second.description));
  return flags;
}

void addFlagSetter(string* variable, const std::function<void(string*)>& setter) {
  flagSetters().push_back([=] { setter(variable); });
}

void addFlagSetter(bool* variable, const std::function<void(bool*)>& setter) {
  flagSetters().push_back([=] { setter(variable); });
}

void addFlagSetter(float* variable, const std::function<void(float*)>& setter) {
  flagSetters().push_back([=] { setter(variable); });
}

void addFlagSetter(int* variable, const std::function<void(int*)>& setter) {
  flagSetters().push_back([=] { setter(variable); });
}
