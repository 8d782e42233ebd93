// New files for an output to be written to before it is put in place.
#include "system/fresh_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

// Makes a new file at `path` plus a suffix that no file has, mode 0666 less the umask, as
// `>` would; `path` gets the suffix. Returns the descriptor, open for reading and writing,
// or -1 with errno set.
int create_unique(std::string& path) {
  const std::string base = path;
  std::uint64_t state = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = base + ".";
    for (int letter = 0; letter < 6; ++letter) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      path += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// A file without a name, in the folder of temporary files, which goes when it is closed.
int anonymous_file() {
  const char* folder = std::getenv("TMPDIR");
  std::string name = folder && *folder ? folder : "/tmp";
  const int descriptor = ::open(name.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  name += "/card-game";
  const int named = create_unique(name);
  if (named >= 0) unlink(name.c_str());
  return named;
}
