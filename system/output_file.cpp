// Outputs that never leave a regular file half written, nor a temporary file behind.
#include "system/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// What a failed write says: the file, or standard output for "-", and the system's reason.
std::string reason(const std::string& path, int error = errno) {
  return (path == "-" ? std::string("cannot write to standard output") : "cannot write " + path) +
         ": " + std::strerror(error);
}

// The permissions a new file gets from the user's umask.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file that `path` names once every link on the way is followed; the path itself when
// it is no link, or names nothing yet.
std::string link_target(std::string path) {
  for (int links = 0; links < 40; ++links) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) break;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target
                                 : (std::filesystem::path(path).parent_path() / target).string();
  }
  return path;
}

// Whether `path` names the regular file that `stream` writes.
bool is_file_of(const std::string& path, std::FILE* stream) {
  struct stat named {};
  struct stat open {};
  return stat(path.c_str(), &named) == 0 && fstat(fileno(stream), &open) == 0 &&
         S_ISREG(named.st_mode) && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The temporary files being written, for the signal handler to remove.
constexpr int kMostTemporaries = 4;
std::atomic<const char*> temporaries[kMostTemporaries];
void (*signal_action)() = nullptr;

void remember(const char* temporary) {
  for (auto& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, temporary)) return;
  }
}

void forget(const char* temporary) {
  for (auto& slot : temporaries) {
    const char* held = temporary;
    if (slot.compare_exchange_strong(held, nullptr)) return;
  }
}

void on_signal(int signal_number) {
  for (auto& slot : temporaries) {
    if (const char* temporary = slot.exchange(nullptr)) unlink(temporary);
  }
  if (signal_action) signal_action();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

std::string OutputFile::open(const std::string& path, std::FILE* standard_output) {
  path_ = path;
  if (path == "-" || is_file_of(path, standard_output)) {
    file_ = standard_output;
    standard_output_ = true;
    return "";
  }
  target_ = link_target(path);
  struct stat status {};
  const bool exists = stat(target_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    file_ = std::fopen(path.c_str(), "w");
    owned_ = file_ != nullptr;
    return file_ ? "" : reason(path);
  }
  // As a shell's `>` would, whatever the folder allows.
  if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return reason(path);
  temporary_ = target_ + ".XXXXXX";
  const int descriptor = mkstemp(temporary_.data());
  if (descriptor < 0) {
    const int error = errno;
    temporary_.clear();
    return reason(path, error);
  }
  remember(temporary_.c_str());
  if (fchmod(descriptor, exists ? status.st_mode & 07777 : new_file_mode()) != 0 ||
      (file_ = fdopen(descriptor, "w")) == nullptr) {
    const std::string why = reason(path);
    close(descriptor);
    abandon();
    return why;
  }
  owned_ = true;
  return "";
}

std::string OutputFile::write_error(int error) const {
  return reason(path_, error);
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
  if (!temporary_.empty() && why.empty()) {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      why = reason(path_);
    } else {
      forget(temporary_.c_str());
      temporary_.clear();
    }
  }
  abandon();
  return why;
}

void OutputFile::abandon() {
  if (owned_ && file_) std::fclose(file_);
  if (!temporary_.empty()) {
    forget(temporary_.c_str());
    unlink(temporary_.c_str());
  }
  file_ = nullptr;
  owned_ = false;
  temporary_.clear();
}

bool same_output_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a == "-" || b == "-") return false;
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  const auto canonical_a = std::filesystem::weakly_canonical(link_target(a), error);
  if (error) return false;
  const auto canonical_b = std::filesystem::weakly_canonical(link_target(b), error);
  return !error && canonical_a == canonical_b;
}

void remove_temporary_files_on_signals(void (*action)()) {
  signal_action = action;
  struct sigaction handler {};
  handler.sa_handler = on_signal;
  sigemptyset(&handler.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal the caller chose to ignore, as a shell does for a job in the background,
    // stays ignored.
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &handler, nullptr);
  }
}
