// Whole files, read with the system's own calls so that every failure has its reason.
#include "system/file_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

FileText read_file_text(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return {std::nullopt, errno};
  FileText read;
  try {
    std::string text;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0) {
        if (errno == EINTR) continue;
        read.error = errno;
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
    if (read.error == 0) read.text = std::move(text);
  } catch (const std::bad_alloc&) {
    read.error = ENOMEM;
  }
  ::close(descriptor);
  return read;
}

std::optional<std::string> read_whole_file(const std::string& path) {
  return read_file_text(path).text;
}
