// Text for a person: printf into a std::string, and a share as a percentage.
#pragma once

#include <string>

// printf's text of `pattern` and its arguments, whole.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A share as a percentage of six characters and a sign, such as " 52.31%".
std::string percent(double share);
