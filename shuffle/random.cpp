// The generator's state, one for each thread; its steps are inline in the header.
#include "shuffle/random.h"

constinit thread_local std::uint32_t random_internal::state = 1;
