// Reading a whole file.
#pragma once

#include <functional>
#include <optional>
#include <string>

// A whole file's text, or the system's reason (errno) why it could not be read.
struct FileText {
  std::optional<std::string> text;
  int error = 0;
};

// Reads the whole file, reporting a read that fails part way, memory that runs out
// included, as a failure with its reason.
FileText read_file_text(const std::string& path);

// Reads a whole file; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The reader of this system's files.
std::optional<std::string> read_whole_file(const std::string& path);
