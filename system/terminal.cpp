// Terminals, and the kinds of streams.
#include "system/terminal.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

StreamKind stream_kind(int descriptor) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return StreamKind::closed;
  if (S_ISREG(status.st_mode)) return StreamKind::regular;
  if (S_ISCHR(status.st_mode))
    return is_terminal(descriptor) ? StreamKind::terminal : StreamKind::device;
  if (S_ISFIFO(status.st_mode)) return StreamKind::pipe;
  if (S_ISSOCK(status.st_mode)) return StreamKind::socket;
  return StreamKind::other;
}

bool is_terminal(int descriptor) {
  return isatty(descriptor) == 1;
}

std::size_t terminal_width(int descriptor) {
  winsize size{};
  return ioctl(descriptor, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool same_terminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return is_terminal(a) && is_terminal(b) && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

namespace {

struct Hook {
  int descriptor;
  void (*before_write)(void* context);
  void* context;
};

ssize_t write_hooked(void* cookie, const char* data, std::size_t size) {
  const auto* hook = static_cast<Hook*>(cookie);
  hook->before_write(hook->context);
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = write(hook->descriptor, data + done, size - done);
    if (wrote < 0 && errno != EINTR) return -1;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(size);
}

int close_hooked(void* cookie) {
  delete static_cast<Hook*>(cookie);
  return 0;
}

}  // namespace

std::FILE* stream_with_hook(int descriptor, void (*before_write)(void* context), void* context) {
  auto* hook = new (std::nothrow) Hook{descriptor, before_write, context};
  if (!hook) return nullptr;
  std::FILE* stream = fopencookie(hook, "w", {nullptr, write_hooked, nullptr, close_hooked});
  if (!stream) {
    delete hook;
    return nullptr;
  }
  std::setvbuf(stream, nullptr, _IOLBF, BUFSIZ);
  return stream;
}
