// The standard descriptors, open before anything else is.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened
// later takes its place: for reading on 1 and 2 and for writing on 0, so that a use of one
// fails as it would have, with EBADF, rather than reading or writing another file.
void open_standard_descriptors();

// Whether `descriptor` is one of 0, 1 and 2 that open_standard_descriptors() found closed
// and filled: no name the user gives reaches it, as none did when the program started.
bool filled_standard_descriptor(int descriptor);
