// New files for an output to be written to before it is put in place.
#pragma once

#include <string>

// Makes a new file in `folder` (a descriptor) named `name` plus a suffix that no file has,
// mode 0666 less the umask, as `>` would; `name` gets the suffix. Returns the descriptor,
// open for reading and writing, or -1 with errno set (ENAMETOOLONG for a name too long).
int create_unique(int folder, std::string& name);

// A file without a name, which goes when it is closed: in `folder` where it can be made
// there (on the disk of the file it will be copied over), else in memory. Returns the
// descriptor, open for reading and writing, or -1 with errno set.
int anonymous_file(int folder);
