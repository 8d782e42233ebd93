// The kernel's random source, through getrandom(2).
#include "system/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

Expected<std::uint32_t> system_random_seed(RandomFill fill) {
  unsigned char bytes[sizeof(std::uint32_t)];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    const ssize_t got = fill(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      const int why = got < 0 ? errno : EIO;
      return Error::formatted_errno(why, "cannot draw a seed from the system: %s",
                                    std::strerror(why));
    }
    filled += static_cast<std::size_t>(got);
  }
  std::uint32_t seed = 0;
  for (const unsigned char byte : bytes) seed = seed << 8 | byte;
  return seed;
}

Expected<std::uint32_t> system_random_seed() {
  return system_random_seed(&getrandom);
}
