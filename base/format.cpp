// printf into a std::string, and the percentages of the summaries.
#include "base/format.h"

#include <cstdarg>
#include <cstdio>

std::string format(const char* pattern, ...) {
  va_list arguments;
  va_start(arguments, pattern);
  va_list again;
  va_copy(again, arguments);
  const int size = std::vsnprintf(nullptr, 0, pattern, arguments);
  va_end(arguments);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), pattern, again);
  va_end(again);
  text.pop_back();
  return text;
}

std::string percent(double share) {
  return format("%6.2f%%", 100.0 * share);
}
