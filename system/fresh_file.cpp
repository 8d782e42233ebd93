// New files for an output to be written to before it is put in place.
#include "system/fresh_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

int create_unique(int folder, std::string& name) {
  const std::string base = name;
  std::uint64_t state = static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid());
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = base + ".";
    for (int letter = 0; letter < 6; ++letter) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      name += kLetters[(state >> 33) % (sizeof kLetters - 1)];
    }
    const int descriptor =
        openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

int anonymous_file(int folder) {
  if (folder >= 0) {
    const int beside = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (beside >= 0) return beside;
  }
  return memfd_create("card-game-output", MFD_CLOEXEC);
}
