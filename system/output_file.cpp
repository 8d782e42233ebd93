// Outputs that never leave a regular file half written, nor a temporary file behind.
#include "system/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/quoted.h"
#include "system/fresh_file.h"
#include "system/name_walk.h"
#include "system/signals.h"

namespace {

// What a failed write says: the file, or standard output for "-", and the system's reason.
std::string reason(const std::string& path, int error) {
  return (path == "-" ? std::string("cannot write to standard output")
                      : "cannot write " + quote(path)) +
         ": " + std::strerror(error);
}

// The descriptors that outputs opened here hold, which no name given may reach: they were
// not open when the user named them.
std::vector<int> own_descriptors;

int keep(int descriptor) {
  if (descriptor >= 0) own_descriptors.push_back(descriptor);
  return descriptor;
}

void release(int descriptor) {
  if (descriptor < 0) return;
  std::erase(own_descriptors, descriptor);
  close(descriptor);
}

// The files that outputs made and have not yet put in place, for a signal handler to remove.
constexpr int kMostTemporaries = 8;
std::atomic<const char*> temporaries[kMostTemporaries];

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

// Whether a file in `folder` can be renamed over by this user: a sticky folder lets only
// the owner of the file or of the folder, or root, do it.
bool may_replace_in(const struct stat& folder, const struct stat& file) {
  const uid_t user = geteuid();
  return !(folder.st_mode & S_ISVTX) || user == 0 || user == file.st_uid || user == folder.st_uid;
}

// Whether `path` is where something is mounted, as a file bound onto another is; where the
// system cannot say, whether it is on another device than its folder.
bool is_mount_point(const std::string& path, const std::string& folder) {
  struct statx file {};
  struct statx above {};
  if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &file) != 0 ||
      statx(AT_FDCWD, folder.c_str(), 0, 0, &above) != 0) {
    return false;
  }
  if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
    return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  return file.stx_dev_major != above.stx_dev_major || file.stx_dev_minor != above.stx_dev_minor;
}

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The signals blocked while a file is copied over, so that none leaves it half copied.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

}  // namespace

OutputFile::~OutputFile() {
  abandon();
}

std::string OutputFile::open(const std::string& path, std::FILE* standard_output) {
  abandon();
  path_ = path;
  target_.clear();
  standard_output_ = known_ = device_ = false;
  // Writes to `descriptor` as it is, which is ours to close; -1 fails with errno.
  const auto write_through = [&](int descriptor) {
    if (keep(descriptor) < 0 || (file_ = fdopen(descriptor, "w")) == nullptr) {
      const int error = errno;
      release(descriptor);
      return reason(path, error);
    }
    owned_ = true;
    identify(descriptor);
    return std::string();
  };
  const auto as_standard_output = [&] {
    file_ = standard_output;
    standard_output_ = true;
    identify(fileno(standard_output));
    return std::string();
  };
  if (path == "-") return as_standard_output();
  const Walk walked = walk(path);
  if (walked.error != 0) return reason(path, walked.error);
  if (walked.descriptor >= 0) {
    const int flags = fcntl(walked.descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY ||
        std::find(own_descriptors.begin(), own_descriptors.end(), walked.descriptor) !=
            own_descriptors.end()) {
      return reason(path, EBADF);
    }
    if (walked.descriptor == fileno(standard_output)) return as_standard_output();
    return write_through(fcntl(walked.descriptor, F_DUPFD_CLOEXEC, 3));
  }
  struct stat status {};
  const bool exists = stat(walked.path.c_str(), &status) == 0;
  if (exists && S_ISREG(status.st_mode)) {
    struct stat standard {};
    if (fstat(fileno(standard_output), &standard) == 0 && standard.st_dev == status.st_dev &&
        standard.st_ino == status.st_ino) {
      return as_standard_output();
    }
  }
  if (exists && !S_ISREG(status.st_mode)) {
    return write_through(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  }
  target_ = walked.path;
  if (exists) {
    known_ = true;
    dev_ = status.st_dev;
    ino_ = status.st_ino;
  }
  std::string why = open_regular(exists ? &status : nullptr);
  if (!why.empty()) abandon();
  return why;
}

void OutputFile::identify(int descriptor) {
  struct stat status {};
  known_ = fstat(descriptor, &status) == 0;
  dev_ = status.st_dev;
  ino_ = status.st_ino;
  device_ = S_ISCHR(status.st_mode);
}

// A regular file `target_`, whose status is `old`, or a new one when `old` is null.
std::string OutputFile::open_regular(const struct stat* old) {
  // As a shell's `>` would, whatever the folder allows.
  if (old && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    return reason(path_, errno);
  }
  const std::string folder = folder_of(target_);
  struct stat above {};
  const bool beside = !old || (old->st_nlink == 1 && stat(folder.c_str(), &above) == 0 &&
                               may_replace_in(above, *old) && !is_mount_point(target_, folder));
  if (beside) {
    temporary_ = target_;
    int descriptor = -1;
    {
      // Made and remembered with the signals held, so that none can end the program between
      // the two and leave the file behind.
      const SignalsHeld held;
      descriptor = keep(create_unique(temporary_));
      if (descriptor >= 0) remember(temporary_.c_str());
    }
    if (descriptor >= 0) {
      struct stat made {};
      const bool kept = !old || (fstat(descriptor, &made) == 0 &&
                                 ((made.st_uid == old->st_uid && made.st_gid == old->st_gid) ||
                                  fchown(descriptor, old->st_uid, old->st_gid) == 0) &&
                                 fchmod(descriptor, old->st_mode & 07777) == 0);
      if (kept && (file_ = fdopen(descriptor, "w+")) != nullptr) {
        owned_ = true;
        return "";
      }
      release(descriptor);
      forget(temporary_.c_str());
      unlink(temporary_.c_str());
    }
    temporary_.clear();
  }
  // The file itself, open for writing now, so that what cannot be written is known before
  // anything is.
  int place = -1;
  if (old) {
    place = keep(::open(target_.c_str(), O_WRONLY | O_CLOEXEC));
  } else {
    const SignalsHeld held;  // as for the temporary file above
    place = keep(::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (place >= 0) {
      created_ = target_;
      remember(created_.c_str());
      identify(place);
    }
  }
  if (place < 0) return reason(path_, errno);
  return write_elsewhere(place);
}

std::string OutputFile::write_elsewhere(int place) {
  place_ = place;
  const int descriptor = keep(anonymous_file());
  if (descriptor < 0 || (file_ = fdopen(descriptor, "w+")) == nullptr) {
    const int error = errno;
    release(descriptor);
    return reason(path_, error);
  }
  owned_ = true;
  return "";
}

// Copies what was written over the target, from its start, and cuts it to that length;
// returns 0, or the system's reason. Room for the copy is asked for first, so that a disk
// too full leaves the target as it was.
int OutputFile::copy_over() const {
  const int from = fileno(file_);
  const off_t size = lseek(from, 0, SEEK_END);
  struct stat status {};
  if (size < 0 || fstat(place_, &status) != 0) return errno;
  if (size > status.st_size && fallocate(place_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    return errno;
  }
  const SignalsHeld held;
  std::vector<char> buffer(1 << 16);
  for (off_t at = 0; at < size;) {
    const ssize_t got = pread(from, buffer.data(), buffer.size(), at);
    if (got <= 0) return got < 0 ? errno : EIO;
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote =
          pwrite(place_, buffer.data() + put, static_cast<std::size_t>(got - put), at + put);
      if (wrote < 0) return errno;
      put += wrote;
    }
    at += got;
  }
  if (ftruncate(place_, size) != 0) return errno;
  if (fsync(place_) != 0 && errno != EINVAL) return errno;
  return 0;
}

std::string OutputFile::write_error(int error) const {
  return reason(path_, error);
}

std::string OutputFile::commit() {
  if (file_ == nullptr) return "";
  int error = 0;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
  if (error == 0 && place_ >= 0) {
    error = copy_over();
  } else if (error == 0 && !temporary_.empty()) {
    if (fsync(fileno(file_)) != 0) {
      error = errno;
    } else if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
      error = errno;
    } else {
      forget(temporary_.c_str());
      temporary_.clear();
    }
  }
  if (owned_) {
    const int descriptor = fileno(file_);
    std::erase(own_descriptors, descriptor);
    if (std::fclose(file_) != 0 && error == 0) error = errno;
  }
  file_ = nullptr;
  if (place_ >= 0) {
    if (error == 0 && close(place_) != 0) error = errno;
    std::erase(own_descriptors, place_);
    place_ = -1;
  }
  if (error == 0 && !created_.empty()) {
    forget(created_.c_str());
    created_.clear();
  }
  abandon();
  return error == 0 ? "" : reason(path_, error);
}

void OutputFile::abandon() {
  if (owned_ && file_) {
    std::erase(own_descriptors, fileno(file_));
    std::fclose(file_);
  }
  release(place_);
  place_ = -1;
  for (std::string* made : {&temporary_, &created_}) {
    if (made->empty()) continue;
    forget(made->c_str());
    unlink(made->c_str());
    made->clear();
  }
  file_ = nullptr;
  owned_ = false;
}

bool same_output(const OutputFile& a, const OutputFile& b) {
  if (!a.file_ || !b.file_) return false;
  if (a.standard_output_ && b.standard_output_) return true;
  if (a.known_ && b.known_ && a.dev_ == b.dev_ && a.ino_ == b.ino_ && !a.device_) return true;
  return !a.target_.empty() && a.target_ == b.target_;
}

void remove_output_temporaries() {
  for (auto& slot : temporaries) {
    if (const char* temporary = slot.exchange(nullptr)) unlink(temporary);
  }
}

namespace {
std::atomic<void (*)()> signal_action{nullptr};

void on_ending_signal() {
  remove_output_temporaries();
  if (void (*action)() = signal_action.load()) action();
}
}  // namespace

void remove_temporary_files_on_signals(void (*action)()) {
  signal_action.store(action);
  end_by_signals_after(on_ending_signal);
}
