// Where a name leads, walked from descriptors as the kernel walks it.
#pragma once

#include <string>

#include "base/error.h"

// What a name reaches: the folder that holds its last part, and what is there, each as a
// descriptor opened with O_PATH that this object closes. A name that ends on a link the
// kernel alone can follow (a descriptor of another process, a deleted file) has no folder.
class Place {
 public:
  Place() = default;
  Place(Place&& other) noexcept;
  Place& operator=(Place&& other) noexcept;
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;
  ~Place();

  int folder = -1;   // the folder that holds `name`; -1 for none
  std::string name;  // the last part, in `folder`
  int object = -1;   // what the name reaches; -1 when nothing is there yet
  int own = -1;      // the descriptor of this process that the name names, if it does
};

// Follows `name` from the working folder (from the root when it is absolute) part by
// part, as the kernel does: a link's text from the folder the link is in, a link in /proc
// by the kernel itself, and /dev/fd/N or /proc/self/fd/N as this process's descriptor N
// when N is its last part. Fails as the kernel would (ENOENT, ENOTDIR, ELOOP, EACCES), with
// ENOENT for a descriptor that is open only because the program filled a closed 0, 1 or 2.
Expected<Place> walk(const std::string& name);
