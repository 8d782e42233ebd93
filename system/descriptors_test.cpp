// The standard descriptors, each case in a child process of its own, whose descriptors it
// may close: an open one is left as it is whatever errno held before, a closed one is
// opened on /dev/null the wrong way round, and none past the three is opened.
#include "system/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "tests/support/test_support.h"

namespace {

// Whether `descriptor` is /dev/null, open for `mode` alone.
bool is_null_for(int descriptor, int mode) {
  struct stat status {};
  struct stat null {};
  return fstat(descriptor, &status) == 0 && stat("/dev/null", &null) == 0 &&
         status.st_rdev == null.st_rdev && (fcntl(descriptor, F_GETFL) & O_ACCMODE) == mode;
}

TEST(StandardDescriptors, LeavesAnOpenOneAsItIsWhateverErrnoHeld) {
  EXPECT_EQ(exit_status_in_child([] {
              int ends[2];
              if (pipe(ends) != 0 || dup2(ends[0], 0) != 0) return 2;
              errno = EBADF;  // left by some earlier call
              open_standard_descriptors();
              struct stat status {};
              return fstat(0, &status) == 0 && S_ISFIFO(status.st_mode) ? 0 : 1;
            }),
            0);
}

// Closed, 0 is opened for writing and 1 and 2 for reading, so that a use of one fails as
// it would have; a closed 3 stays closed.
TEST(StandardDescriptors, OpensTheClosedOnesOnDevNullTheWrongWayRound) {
  EXPECT_EQ(exit_status_in_child([] {
              for (int descriptor = 0; descriptor <= 3; ++descriptor) close(descriptor);
              open_standard_descriptors();
              const bool opened =
                  is_null_for(0, O_WRONLY) && is_null_for(1, O_RDONLY) && is_null_for(2, O_RDONLY);
              const bool past = fcntl(3, F_GETFD) < 0 && errno == EBADF;
              return opened && past ? 0 : 1;
            }),
            0);
}

}  // namespace
