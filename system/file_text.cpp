// Whole files, read with the system's own calls so that every failure has its reason.
#include "system/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "system/descriptors.h"
#include "system/name_walk.h"

Expected<std::string> read_file_text(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return Error("", errno);
  int error = 0;
  std::string text;
  try {
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  ::close(descriptor);
  if (error != 0) return Error("", error);
  return text;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  Expected<std::string> read = read_file_text(path);
  if (!read) return std::nullopt;
  return std::move(*read);
}

InputStream::InputStream(const std::string& path) {
  // A standard descriptor that the program filled was closed when the user named it.
  if (path != "-" && (filled_standard_descriptor(0) || filled_standard_descriptor(1) ||
                      filled_standard_descriptor(2))) {
    const Expected<Place> walked = walk(path);
    if (!walked && walked.error().errno_value() == ENOENT) {
      error_ = ENOENT;
      return;
    }
  }
  descriptor_ = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor_ < 0) error_ = errno;
}

InputStream::~InputStream() {
  if (descriptor_ > STDIN_FILENO) ::close(descriptor_);
}

Expected<std::string_view> InputStream::next() {
  while (error_ == 0) {
    const ssize_t got = ::read(descriptor_, buffer_, sizeof buffer_);
    if (got >= 0) return std::string_view(buffer_, static_cast<std::size_t>(got));
    if (errno != EINTR) error_ = errno;
  }
  return Error(std::strerror(error_), error_);
}
