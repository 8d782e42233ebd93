// Where a name leads, walked part by part from the descriptor of each folder, so that no
// path is ever built and no folder above the working one needs to be searched.
#include "system/name_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "system/descriptors.h"

namespace {

constexpr long kProcMagic = 0x9fa0;  // the file system type of /proc
constexpr int kMostLinks = 40;       // as many as the kernel follows

// Pushes the parts of `path` onto `parts`, the first last; a final slash is a ".", so that
// it asks for a folder.
void push_parts(const std::string& path, std::vector<std::string>& parts) {
  std::vector<std::string> in_order;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) in_order.push_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  if (!path.empty() && path.back() == '/') in_order.emplace_back(".");
  parts.insert(parts.end(), in_order.rbegin(), in_order.rend());
}

bool all_digits(const std::string& text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool same_file(int descriptor, const struct stat& known) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && status.st_dev == known.st_dev &&
         status.st_ino == known.st_ino;
}

// The folders in /proc of this process's descriptors, and its threads'.
struct DescriptorFolders {
  struct stat own {};
  struct stat thread {};
  bool known_own = stat("/proc/self/fd", &own) == 0;
  bool known_thread = stat("/proc/thread-self/fd", &thread) == 0;

  bool holds(int folder) const {
    return (known_own && same_file(folder, own)) || (known_thread && same_file(folder, thread));
  }
};

bool in_proc(int folder) {
  struct statfs system {};
  return fstatfs(folder, &system) == 0 && system.f_type == kProcMagic;
}

// Replaces the descriptor `held` by `next`, which may be -1.
void replace(int& held, int next) {
  if (held >= 0) close(held);
  held = next;
}

}  // namespace

Place::Place(Place&& other) noexcept
    : folder(std::exchange(other.folder, -1)),
      name(std::move(other.name)),
      object(std::exchange(other.object, -1)),
      own(other.own) {}

Place& Place::operator=(Place&& other) noexcept {
  if (this != &other) {
    replace(folder, std::exchange(other.folder, -1));
    replace(object, std::exchange(other.object, -1));
    name = std::move(other.name);
    own = other.own;
  }
  return *this;
}

Place::~Place() {
  replace(folder, -1);
  replace(object, -1);
}

Expected<Place> walk(const std::string& name) {
  const auto failed = [](int error) { return Error("", error); };
  if (name.empty()) return failed(ENOENT);
  const DescriptorFolders descriptors;
  Place place;
  place.folder = open(name.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (place.folder < 0) return failed(errno);
  std::vector<std::string> parts;
  push_parts(name, parts);
  if (parts.empty()) parts.emplace_back(".");  // the root itself
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.back());
    parts.pop_back();
    const bool last = parts.empty();
    if (last && descriptors.holds(place.folder) && all_digits(part)) {
      const int descriptor = std::atoi(part.c_str());
      if (fcntl(descriptor, F_GETFD) < 0 || filled_standard_descriptor(descriptor)) {
        return failed(descriptor <= 2 && filled_standard_descriptor(descriptor) ? ENOENT : EBADF);
      }
      place.own = descriptor;
      place.name = std::move(part);
      return place;
    }
    struct stat status {};
    if (fstatat(place.folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return failed(errno);
      place.name = std::move(part);  // a new file
      return place;
    }
    if (S_ISLNK(status.st_mode) && in_proc(place.folder)) {
      // A link of /proc, such as another process's descriptor, whose text may name nothing
      // (a pipe, a deleted file): only the kernel can follow it.
      if (++links > kMostLinks) return failed(ELOOP);
      const int reached = openat(place.folder, part.c_str(), O_PATH | O_CLOEXEC);
      if (reached < 0) return failed(errno);
      if (last) {
        replace(place.folder, -1);
        place.object = reached;
        return place;
      }
      struct stat followed {};
      if (fstat(reached, &followed) != 0 || !S_ISDIR(followed.st_mode)) {
        close(reached);
        return failed(ENOTDIR);
      }
      replace(place.folder, reached);
      continue;
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > kMostLinks) return failed(ELOOP);
      std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 255) + 1,
                         '\0');
      ssize_t length = 0;
      while ((length = readlinkat(place.folder, part.c_str(), target.data(), target.size())) >= 0 &&
             static_cast<std::size_t>(length) == target.size()) {
        target.resize(target.size() * 2);
      }
      if (length < 0) return failed(errno);
      target.resize(static_cast<std::size_t>(length));
      if (target.empty()) return failed(ENOENT);
      if (target.starts_with('/')) {
        replace(place.folder, open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (place.folder < 0) return failed(errno);
      }
      push_parts(target, parts);
      if (parts.empty()) parts.emplace_back(".");  // a link to the root
      continue;
    }
    if (last) {
      place.object = openat(place.folder, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
      if (place.object < 0) return failed(errno);
      place.name = std::move(part);
      if (place.name == "." || place.name == "..") {
        // The folder itself: what holds it is not asked for.
        replace(place.folder, -1);
      }
      return place;
    }
    if (!S_ISDIR(status.st_mode)) return failed(ENOTDIR);
    const int next =
        openat(place.folder, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return failed(errno);
    replace(place.folder, next);
  }
  return place;
}
