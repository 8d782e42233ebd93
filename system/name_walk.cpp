// Where a name leads, as the kernel would walk it.
#include "system/name_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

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

// Whether `folder` is this process's folder of descriptors in /proc, or one of its threads'.
bool is_descriptor_folder(const std::string& folder) {
  const std::string own = "/proc/" + std::to_string(getpid());
  if (folder == own + "/fd") return true;
  const std::string task = own + "/task/";
  return folder.starts_with(task) && folder.ends_with("/fd") &&
         all_digits(folder.substr(task.size(), folder.size() - task.size() - 3));
}

}  // namespace

Walk walk(const std::string& name) {
  Walk walked;
  std::string done;  // walked so far, "" for the root
  if (!name.starts_with('/')) {
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size()) == nullptr) {
      if (errno != ERANGE) return {errno, "", -1};
      folder.resize(folder.size() * 2);
    }
    folder.resize(std::strlen(folder.c_str()));
    if (folder != "/") done = folder;
  }
  std::vector<std::string> parts;
  push_parts(name, parts);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.back());
    parts.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      done.resize(done.rfind('/') == std::string::npos ? 0 : done.rfind('/'));
      continue;
    }
    if (is_descriptor_folder(done) && all_digits(part)) {
      if (!parts.empty()) return {ENOTDIR, "", -1};
      walked.descriptor = std::atoi(part.c_str());
      return walked;
    }
    const std::string next = done + "/" + part;
    struct stat status {};
    if (lstat(next.c_str(), &status) != 0) {
      if (errno != ENOENT || !parts.empty()) return {errno, "", -1};
      done = next;  // a new file
      break;
    }
    if (S_ISLNK(status.st_mode)) {
      if (++links > 40) return {ELOOP, "", -1};
      // A link in /proc says it is of size 0, whatever its length.
      std::string target(std::max<std::size_t>(static_cast<std::size_t>(status.st_size), 255) + 1,
                         '\0');
      ssize_t length = 0;
      while ((length = readlink(next.c_str(), target.data(), target.size())) >= 0 &&
             static_cast<std::size_t>(length) == target.size()) {
        target.resize(target.size() * 2);
      }
      if (length < 0) return {errno, "", -1};
      target.resize(static_cast<std::size_t>(length));
      if (target.starts_with('/')) done.clear();
      push_parts(target, parts);
      continue;
    }
    if (!S_ISDIR(status.st_mode) && !parts.empty()) return {ENOTDIR, "", -1};
    done = next;
  }
  walked.path = done.empty() ? "/" : done;
  return walked;
}
