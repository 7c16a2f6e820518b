#pragma once
// What the support fixtures hand to posix_spawn when they start a program.
#include <string>
#include <vector>

// The environment of the test with each variable of `overrides`
// ("NAME=value") put in place of the test's own.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& overrides);

// Pointers to `texts`, ended by a null pointer, as argv and envp want them.
// They point into `texts`, which must outlive them.
std::vector<char*> TextPointers(std::vector<std::string>& texts);
