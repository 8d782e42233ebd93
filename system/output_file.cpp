// Outputs that never leave a regular file half written, nor a temporary file behind.
#include "system/output_file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/quoted.h"
#include "system/fresh_file.h"
#include "system/name_walk.h"
#include "system/signals.h"

namespace {

// What a failed write says: the file, or standard output for "-", and the system's reason.
Error reason(const std::string& path, int error) {
  if (path == "-")
    return Error::formatted_errno(error, "cannot write to standard output: %s",
                                  std::strerror(error));
  return Error::formatted_errno(error, "cannot write %s: %s", Quoted(path).c_str(),
                                std::strerror(error));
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

// The files that outputs made and have not yet put in place, each a name in a folder, for a
// signal handler to remove.
struct Made {
  std::atomic<int> folder{-1};
  std::atomic<const char*> name{nullptr};
};
constexpr int kMostTemporaries = 8;
Made temporaries[kMostTemporaries];

void remember(int folder, const char* name) {
  for (Made& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.name.load() != nullptr) continue;
    slot.folder.store(folder);
    if (slot.name.compare_exchange_strong(empty, name)) return;
  }
}

void forget(const char* name) {
  for (Made& slot : temporaries) {
    const char* held = name;
    if (slot.name.compare_exchange_strong(held, nullptr)) return;
  }
}

// Whether a file in `folder` can be renamed over by this user: a sticky folder lets only
// the owner of the file or of the folder, or root, do it.
bool may_replace_in(const struct stat& folder, const struct stat& file) {
  const uid_t user = geteuid();
  return !(folder.st_mode & S_ISVTX) || user == 0 || user == file.st_uid || user == folder.st_uid;
}

// Whether `name` in `folder` is where something is mounted, as a file bound onto another is;
// where the system cannot say, whether it is on another device than its folder.
bool is_mount_point(int folder, const std::string& name) {
  struct statx file {};
  struct statx above {};
  if (statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &file) != 0 ||
      statx(folder, "", AT_EMPTY_PATH, 0, &above) != 0) {
    return false;
  }
  if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
    return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  }
  return file.stx_dev_major != above.stx_dev_major || file.stx_dev_minor != above.stx_dev_minor;
}

// Whether `folder` is append-only, where a name may be made but none removed or renamed
// over; false where it cannot be read to ask.
bool is_append_only(int folder) {
  const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return false;
  int flags = 0;
  const bool append = ioctl(readable, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL);
  close(readable);
  return append;
}

// `object`, a descriptor of any kind, opened anew with `flags` as its name would be.
int reopen(int object, int flags) {
  char name[32];
  std::snprintf(name, sizeof name, "/proc/self/fd/%d", object);
  return open(name, flags | O_CLOEXEC | O_NOCTTY);
}

// The signals blocked while a file is copied over, so that none leaves it half copied, and
// while a file is made and remembered, so that none comes between the two.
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
  release(folder_);
}

Error OutputFile::failure(int error) const {
  return reason(path_, error);
}

Error OutputFile::write_through(int descriptor) {
  if (keep(descriptor) < 0 || (file_ = fdopen(descriptor, "w")) == nullptr) {
    const int error = errno;
    release(descriptor);
    return failure(error);
  }
  owned_ = true;
  identify(descriptor);
  return Error::success();
}

Error OutputFile::as_standard_output(std::FILE* standard_output) {
  file_ = standard_output;
  standard_output_ = true;
  identify(fileno(standard_output));
  return Error::success();
}

Error OutputFile::open(const std::string& path, std::FILE* standard_output) {
  abandon();
  release(folder_);
  folder_ = -1;
  path_ = path;
  name_.clear();
  standard_output_ = known_ = device_ = fresh_ = false;
  if (path == "-") return as_standard_output(standard_output);
  Expected<Place> walked = walk(path);
  if (!walked) return failure(walked.error().errno_value());
  Place& place = *walked;
  if (place.own >= 0) return open_own(place.own, standard_output);
  if (place.object < 0) {  // a new file
    struct stat folder {};
    if (fstat(place.folder, &folder) != 0) return failure(errno);
    folder_ = keep(std::exchange(place.folder, -1));
    name_ = place.name;
    fresh_ = true;
    fresh_dev_ = folder.st_dev;
    fresh_ino_ = folder.st_ino;
    const Error why = open_regular(nullptr, -1);
    if (why) abandon();
    return why;
  }
  struct stat status {};
  if (fstat(place.object, &status) != 0) return failure(errno);
  if (!S_ISREG(status.st_mode)) {
    // By its name where it has one, so that this needs no /proc.
    return write_through(place.folder >= 0 ? openat(place.folder, place.name.c_str(),
                                                    O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY)
                                           : reopen(place.object, O_WRONLY | O_TRUNC));
  }
  struct stat standard {};
  if (fstat(fileno(standard_output), &standard) == 0 && standard.st_dev == status.st_dev &&
      standard.st_ino == status.st_ino) {
    return as_standard_output(standard_output);
  }
  folder_ = keep(std::exchange(place.folder, -1));
  name_ = place.name;
  known_ = true;
  dev_ = status.st_dev;
  ino_ = status.st_ino;
  const Error why = open_regular(&status, place.object);
  if (why) abandon();
  return why;
}

// A descriptor of this process, named by the user: written through, or for a regular file
// not open to append, opened anew and cut to nothing, as `>` opens what it names.
Error OutputFile::open_own(int descriptor, std::FILE* standard_output) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY ||
      std::find(own_descriptors.begin(), own_descriptors.end(), descriptor) !=
          own_descriptors.end()) {
    return failure(EBADF);
  }
  if (descriptor == fileno(standard_output)) return as_standard_output(standard_output);
  struct stat status {};
  if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && !(flags & O_APPEND)) {
    const int reopened = reopen(descriptor, O_WRONLY | O_TRUNC);
    if (reopened >= 0) return write_through(reopened);
  }
  return write_through(fcntl(descriptor, F_DUPFD_CLOEXEC, 3));
}

void OutputFile::identify(int descriptor) {
  struct stat status {};
  known_ = fstat(descriptor, &status) == 0;
  dev_ = status.st_dev;
  ino_ = status.st_ino;
  device_ = S_ISCHR(status.st_mode);
}

// A regular file `name_` in `folder_`, whose status is `old` and which `object` reaches, or
// a new one when `old` is null.
Error OutputFile::open_regular(const struct stat* old, int object) {
  // The file itself, open for writing now as `>` opens it, so that what cannot be written
  // (no permission, append-only, immutable) is refused before anything is.
  int place = -1;
  if (old) {
    place = keep(folder_ >= 0
                     ? openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY)
                     : reopen(object, O_WRONLY));
    if (place < 0) return failure(errno);
    if (folder_ < 0) return write_elsewhere(place);  // a file only the kernel could reach
  }
  struct stat above {};
  const bool append_only = is_append_only(folder_);
  const bool beside =
      !append_only && (!old || (old->st_nlink == 1 && fstat(folder_, &above) == 0 &&
                                may_replace_in(above, *old) && !is_mount_point(folder_, name_)));
  if (beside) {
    temporary_ = name_;
    int descriptor = -1;
    {
      const SignalsHeld held;  // so that no signal comes between making it and remembering it
      descriptor = keep(create_unique(folder_, temporary_));
      if (descriptor >= 0) remember(folder_, temporary_.c_str());
    }
    if (descriptor >= 0) {
      struct stat made {};
      const bool kept = !old || (fstat(descriptor, &made) == 0 &&
                                 ((made.st_uid == old->st_uid && made.st_gid == old->st_gid) ||
                                  fchown(descriptor, old->st_uid, old->st_gid) == 0) &&
                                 fchmod(descriptor, old->st_mode & 07777) == 0);
      if (kept && (file_ = fdopen(descriptor, "w+")) != nullptr) {
        owned_ = true;
        release(place);
        return Error::success();
      }
      release(descriptor);
      forget(temporary_.c_str());
      unlinkat(folder_, temporary_.c_str(), 0);
    }
    temporary_.clear();
  }
  if (old) return write_elsewhere(place);
  // A new file that no temporary can stand beside: one without a name, in its folder,
  // linked in as the name at the end, so that nothing needs removing before.
  const int unnamed = keep(openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (unnamed >= 0) {
    if ((file_ = fdopen(unnamed, "w+")) == nullptr) {
      const int error = errno;
      release(unnamed);
      return failure(error);
    }
    owned_ = true;
    unnamed_ = true;
    return Error::success();
  }
  {
    const SignalsHeld held;  // as for the temporary file above
    place = keep(openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (place >= 0) {
      created_ = true;
      remember(folder_, name_.c_str());
    }
  }
  if (place < 0) return failure(errno);
  return write_elsewhere(place);
}

Error OutputFile::write_elsewhere(int place) {
  place_ = place;
  const int descriptor = keep(anonymous_file(folder_));
  if (descriptor < 0 || (file_ = fdopen(descriptor, "w+")) == nullptr) {
    const int error = errno;
    release(descriptor);
    return failure(error);
  }
  owned_ = true;
  return Error::success();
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

Error OutputFile::write_error(int error) const {
  return failure(error);
}

Error OutputFile::commit() {
  if (file_ == nullptr) return Error::success();
  int error = 0;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
  if (error == 0 && unnamed_) {
    // Linked in as its name; should another have made that name meanwhile, copied over it.
    char made[32];
    std::snprintf(made, sizeof made, "/proc/self/fd/%d", fileno(file_));
    if (fsync(fileno(file_)) != 0) {
      error = errno;
    } else if (linkat(AT_FDCWD, made, folder_, name_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      error = errno;
      if (error == EEXIST) {
        place_ = keep(openat(folder_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        error = place_ < 0 ? errno : 0;
      }
    }
  }
  if (error == 0 && place_ >= 0) {
    error = copy_over();
  } else if (error == 0 && !temporary_.empty()) {
    if (fsync(fileno(file_)) != 0) {
      error = errno;
    } else if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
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
  unnamed_ = false;
  if (place_ >= 0) {
    if (error == 0 && close(place_) != 0) error = errno;
    std::erase(own_descriptors, place_);
    place_ = -1;
  }
  if (error == 0 && created_) {
    forget(name_.c_str());
    created_ = false;
  }
  abandon();
  return error == 0 ? Error::success() : failure(error);
}

void OutputFile::abandon() {
  if (owned_ && file_) {
    std::erase(own_descriptors, fileno(file_));
    std::fclose(file_);
  }
  release(place_);
  place_ = -1;
  if (!temporary_.empty()) {
    forget(temporary_.c_str());
    unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
  }
  if (created_) {
    forget(name_.c_str());
    unlinkat(folder_, name_.c_str(), 0);
    created_ = false;
  }
  file_ = nullptr;
  owned_ = false;
  unnamed_ = false;
}

bool same_output(const OutputFile& a, const OutputFile& b) {
  if (!a.file_ || !b.file_) return false;
  if (a.standard_output_ && b.standard_output_) return true;
  if (a.known_ && b.known_ && a.dev_ == b.dev_ && a.ino_ == b.ino_ && !a.device_) return true;
  return a.fresh_ && b.fresh_ && a.fresh_dev_ == b.fresh_dev_ && a.fresh_ino_ == b.fresh_ino_ &&
         a.name_ == b.name_;
}

void remove_output_temporaries() {
  for (Made& slot : temporaries) {
    if (const char* name = slot.name.exchange(nullptr)) unlinkat(slot.folder.load(), name, 0);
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
