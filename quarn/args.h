// Flags: named, typed settings declared by the files that use them, set from the
// settings file and then from the command line ("--name", "--name=value",
// "--noname" for a boolean false). Names compare by their letters alone, in lower
// case. Any bad entry is fatal.
#ifndef QUARN_ARGS_H
#define QUARN_ARGS_H

#include <functional>
#include <string>
#include <utility>
#include <vector>

// A static object of the declaring file:
//   bool editor = false;
//   int editor_set_by = 0;  // 0 default, 1 settings file, 2 command line
//   FlagDeclaration editor_flag("editor", &editor, &editor_set_by, false, "Ingame editor");
// The variable holds its own initial value until the flags are parsed.
class FlagDeclaration {
 public:
  FlagDeclaration(const std::string& name, bool* link, int* set_by, bool default_value,
                  const std::string& description);
  FlagDeclaration(const std::string& name, std::string* link, int* set_by,
                  const std::string& default_value, const std::string& description);
  FlagDeclaration(const std::string& name, int* link, int* set_by, int default_value,
                  const std::string& description);
  FlagDeclaration(const std::string& name, float* link, int* set_by, float default_value,
                  const std::string& description);
  FlagDeclaration(const FlagDeclaration&) = delete;
  FlagDeclaration& operator=(const FlagDeclaration&) = delete;
};

std::string normalizeFlagName(const std::string& name);
void setSettingsPath(const std::string& path);  // empty: no settings file
void setPositionalArgCount(int count);          // arguments before the first flag

// Defaults, then every line of the settings file, then argv[positional_arg_count + 1]
// onward. Leaves *argc at the program name and the positional arguments.
void parseFlags(int* argc, const char** argv, int positional_arg_count,
                const std::string& settings_path);
void flagsInitCallback(int* argc, const char*** argv);  // the init callback, priority 0

std::vector<std::pair<std::string, std::string>> listFlags();  // (name, description)

// Hooks called with the variable's address after every flag has been applied.
void addFlagSetter(std::string* variable, const std::function<void(std::string*)>& setter);
void addFlagSetter(bool* variable, const std::function<void(bool*)>& setter);
void addFlagSetter(float* variable, const std::function<void(float*)>& setter);
void addFlagSetter(int* variable, const std::function<void(int*)>& setter);

#endif  // QUARN_ARGS_H
