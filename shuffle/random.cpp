// The generator.
#include "random.h"

namespace {

constinit thread_local std::uint32_t state = 1;

}  // namespace

void random_seed(std::uint32_t seed) {
  state = seed;
}

// The multiplier and increment of a classic C library's rand().
std::int32_t random_next() {
  state = state * 214013u + 2531011u;
  return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}
