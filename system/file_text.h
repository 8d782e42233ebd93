// Reading a whole file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

// Reads the whole file. Fails with the system's reason (the Error's errno) when it cannot
// be opened or read, a read that fails part way and memory that runs out included.
Expected<std::string> read_file_text(const std::string& path);

// A file read a piece at a time, "-" being standard input, which it leaves open.
class InputStream {
 public:
  explicit InputStream(const std::string& path);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // The next bytes, none at the end. Fails with the system's reason (its errno, and its
  // words as the message) when the file cannot be opened or read, and at every call after.
  Expected<std::string_view> next();

 private:
  int descriptor_ = -1;
  int error_ = 0;  // errno of the failed open or read, or 0
  char buffer_[65536];
};

// Reads a whole file; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The reader of this system's files.
std::optional<std::string> read_whole_file(const std::string& path);
