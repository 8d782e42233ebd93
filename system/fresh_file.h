// New files for an output to be written to before it is put in place.
#pragma once

#include <string>

// Makes a new file at `path` plus a suffix that no file has, mode 0666 less the umask, as
// `>` would; `path` gets the suffix. Returns the descriptor, open for reading and writing,
// or -1 with errno set.
int create_unique(std::string& path);

// A file without a name, in the folder of temporary files, which goes when it is closed.
int anonymous_file();
