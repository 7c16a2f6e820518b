#include "child_process.h"

#include <string_view>

extern char** environ;

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable = *entry;
    bool replaced = false;
    for (const std::string& override : overrides) {
      std::string_view name = std::string_view(override).substr(0, override.find('=') + 1);
      if (variable.starts_with(name)) replaced = true;
    }
    if (!replaced) variables.emplace_back(variable);
  }
  variables.insert(variables.end(), overrides.begin(), overrides.end());
  return variables;
}

std::vector<char*> TextPointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}
