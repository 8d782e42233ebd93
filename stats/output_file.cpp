// Outputs that never leave a regular file half written.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string reason(const std::string& path) {
  return "cannot write " + path + ": " + std::strerror(errno);
}

// The permissions a new file gets from the user's umask.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

std::string OutputFile::open(const std::string& path, std::FILE* standard_output) {
  path_ = path;
  if (path == "-") {
    file_ = standard_output;
    return "";
  }
  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    file_ = std::fopen(path.c_str(), "w");
    owned_ = file_ != nullptr;
    return file_ ? "" : reason(path);
  }
  temporary_ = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary_.data());
  if (descriptor < 0) {
    temporary_.clear();
    return reason(path);
  }
  if (fchmod(descriptor, exists ? status.st_mode & 07777 : new_file_mode()) != 0 ||
      (file_ = fdopen(descriptor, "w")) == nullptr) {
    const std::string why = reason(path);
    close(descriptor);
    unlink(temporary_.c_str());
    temporary_.clear();
    return why;
  }
  owned_ = true;
  return "";
}

std::string OutputFile::commit() {
  if (file_ == nullptr) return "";
  std::string why;
  if (std::fflush(file_) != 0 || std::ferror(file_)) why = reason(path_);
  if (owned_) {
    if (why.empty() && !temporary_.empty() && fsync(fileno(file_)) != 0) why = reason(path_);
    if (std::fclose(file_) != 0 && why.empty()) why = reason(path_);
  }
  file_ = nullptr;
  owned_ = false;
  if (!temporary_.empty()) {
    if (why.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) why = reason(path_);
    if (!why.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }
  return why;
}

void OutputFile::abandon() {
  if (owned_ && file_) std::fclose(file_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
  file_ = nullptr;
  owned_ = false;
  temporary_.clear();
}
