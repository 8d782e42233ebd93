#include "base/error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Writes printf's text of `pattern` into `text`, cut to `most` bytes; returns its size.
__attribute__((format(printf, 3, 0))) std::size_t print_cut(char* text, std::size_t most,
                                                            const char* pattern,
                                                            std::va_list arguments) {
  const int size = std::vsnprintf(text, most + 1, pattern, arguments);
  if (size < 0) {
    text[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(size) < most ? static_cast<std::size_t>(size) : most;
}

}  // namespace

Error::Error(std::string_view message, int errno_value) noexcept
    : failed_(true), errno_(errno_value), size_(std::min(message.size(), kMostBytes)) {
  std::memcpy(text_, message.data(), size_);
  text_[size_] = '\0';
}

Error Error::printed(int errno_value, const char* pattern, std::va_list arguments) noexcept {
  Error error;
  error.failed_ = true;
  error.errno_ = errno_value;
  error.size_ = print_cut(error.text_, kMostBytes, pattern, arguments);
  return error;
}

Error Error::formatted(const char* pattern, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, pattern);
  Error error = printed(0, pattern, arguments);
  va_end(arguments);
  return error;
}

Error Error::formatted_errno(int errno_value, const char* pattern, ...) noexcept {
  std::va_list arguments;
  va_start(arguments, pattern);
  Error error = printed(errno_value, pattern, arguments);
  va_end(arguments);
  return error;
}
