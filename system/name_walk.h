// Where a name leads, as the kernel would walk it.
#pragma once

#include <string>

// Where a name leads once every link on the way is followed, as the kernel walks it.
struct Walk {
  int error = 0;        // why the walk failed: ELOOP, or what a folder on the way says
  std::string path;     // absolute, without links, "." or ".."; a name that is not there yet
  int descriptor = -1;  // the descriptor of this process that the name reaches, if it does
};

// Follows every link on the way to `name`, relative to the working folder unless absolute.
Walk walk(const std::string& name);
