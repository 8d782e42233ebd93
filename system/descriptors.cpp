// The standard descriptors, open before anything else is.
#include "system/descriptors.h"

#include <fcntl.h>

#include <unistd.h>
#include <cerrno>

namespace {
bool filled[3] = {false, false, false};
}  // namespace

void open_standard_descriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest descriptor free is this one, every lower one being open.
    const int opened = open("/dev/null", (descriptor == 0 ? O_WRONLY : O_RDONLY));
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
    filled[descriptor] = opened >= 0;
  }
}

bool filled_standard_descriptor(int descriptor) {
  return descriptor >= 0 && descriptor <= 2 && filled[descriptor];
}
