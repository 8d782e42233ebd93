// A seed from the kernel's random source, for a deal that no one chose.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "base/error.h"

// 32 bits from the kernel's random source (getrandom), waiting, as the call does, until
// the source has been seeded. An Error with the call's reason when it fails.
Expected<std::uint32_t> system_random_seed();

// The same, with `fill` standing in for getrandom(2): each call may fill fewer bytes than
// asked, or fail with -1 and errno; EINTR asks again, and any other failure is the Error.
using RandomFill = ssize_t (*)(void* buffer, std::size_t size, unsigned flags);
Expected<std::uint32_t> system_random_seed(RandomFill fill);
