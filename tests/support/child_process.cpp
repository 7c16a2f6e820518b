/*
 * Builds the environment and the null-ended pointer arrays that spawned test programs receive.
 */
#include "child_process.h"

#include <string_view>

extern char** environ;

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable = *entry;
    bool replaced = false;
    for (const std::string& override : overrides) {
      // The name keeps its '=', so overriding PATH leaves a variable such as PATHEXT in place.
      std::string_view name = std::string_view(override).substr(0, override.find('=') + 1);
      if (variable.starts_with(name)) replaced = true;
    }
    if (!replaced) variables.emplace_back(variable);
  }
  // Of two overrides of one variable, the later one counts.
  for (size_t i = 0; i < overrides.size(); ++i) {
    const std::string_view name =
        std::string_view(overrides[i]).substr(0, overrides[i].find('=') + 1);
    bool later = false;
    // An override is added only if no later one has the same name, so {"A=1", "A=2"} yields only
    // A=2, placed after the inherited variables.
    for (size_t j = i + 1; j < overrides.size() && !later; ++j)
      later = overrides[j].starts_with(name);
    if (!later) variables.push_back(overrides[i]);
  }
  return variables;
}

std::vector<char*> TextPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  // data() gives writable pointers into each string, valid only while texts is not changed.
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}
