// Flags from the settings file and the command line.
#include "args.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Kest/Base.h"
#include "Kest/InputStream.h"
#include "debug.h"
#include "init.h"
#include "parse.h"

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

// One entry: an optional "no", the name, optionally "=" and the value (taken whole).
void applyEntry(string s, int source) {
  bool isBoolNo = startsWithNo(s);
  if (isBoolNo) s = s.substr(2);
  size_t split = s.find('=');
  string name = s.substr(0, split);
  string value = split == string::npos ? "" : s.substr(split + 1);
  const char* eq = split == string::npos ? nullptr : value.c_str();

  auto found = flagRegistry().find(normalizeFlagName(name));
  if (found == flagRegistry().end()) {
    LOG("Invalid commandline argument %s\n", s.c_str());
    ENGINE_ASSERT(0);
  }
  const LinkData& ld = found->second;
  switch (ld.type) {
    case kFlagBool:
      ENGINE_ASSERT(!eq || string(eq) == "true" || string(eq) == "false");
      ENGINE_ASSERT(!eq || !isBoolNo);
      ENGINE_ASSERT(ld.bool_link);
      *ld.bool_link = isBoolNo ? false : !eq || string(eq) == "true";
      break;
    case kFlagString:
      ENGINE_ASSERT(!isBoolNo && eq);
      ENGINE_ASSERT(ld.str_link);
      *ld.str_link = value;
      break;
    case kFlagInt:
      ENGINE_ASSERT(!isBoolNo && eq);
      ENGINE_ASSERT(ld.int_link);
      *ld.int_link = atoi(eq);
      break;
    case kFlagFloat:
      ENGINE_ASSERT(!isBoolNo && eq);
      ENGINE_ASSERT(ld.float_link);
      *ld.float_link = (float)atof(eq);
      break;
    default:
      ENGINE_ASSERT(0);
  }
  setBy(ld, source);
}

// The whole settings file; empty when there is none or it is no regular file (a link
// to a device or a FIFO would block or never end). One larger than a settings file can
// sensibly be is an invalid file, refused by its length before a byte of it is read.
// An editor's byte order mark is no part of the first line.
string readSettingsFile(const string& path) {
  if (path.empty()) return "";
  InputStream input(path);
  if (!input.IsValid()) return "";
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

  std::vector<std::pair<string, int>> entries;
  std::istringstream settings(readSettingsFile(settings_path));
  string line;
  while (readCleanLine(settings, line, nullptr)) entries.push_back(std::make_pair(line, 1));
  // Every argument is checked before any is applied.
  for (int i = positional_arg_count + 1; i < count; i++) {
    ENGINE_ASSERT(argv[i][0] == '-' && argv[i][1] == '-');
    entries.push_back(std::make_pair(string(argv[i] + 2), 2));
  }
  for (const auto& entry : entries) applyEntry(entry.first, entry.second);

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
