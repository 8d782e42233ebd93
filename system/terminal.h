// Terminals, and what kind of file a stream writes to.
#pragma once

#include <cstddef>
#include <cstdio>

// What a descriptor is open on.
enum class StreamKind {
  closed,    // no open descriptor
  regular,   // a regular file
  terminal,  // a terminal
  device,    // any other character device, such as /dev/null
  pipe,      // a pipe or FIFO
  socket,
  other,  // a folder, a block device
};

// What `descriptor` is open on.
StreamKind stream_kind(int descriptor);

// Whether `descriptor` is open on a terminal.
bool is_terminal(int descriptor);

// The columns of the terminal `descriptor` is open on; 0 when it is none, or does not say.
std::size_t terminal_width(int descriptor);

// Whether `a` and `b` are open on one and the same terminal, by whatever names.
bool same_terminal(int a, int b);

// A stream, buffered by lines as a terminal's standard output is, that writes to
// `descriptor` and calls `before_write(context)` before each write; closing it leaves
// `descriptor` open. Null when it cannot be made, memory having run out.
std::FILE* stream_with_hook(int descriptor, void (*before_write)(void* context), void* context);
