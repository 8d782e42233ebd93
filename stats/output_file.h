// An output named on the command line: standard output for "-", a regular file written
// whole or not at all, or anything else (a device, a pipe) written as it is.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed

  // Opens `path`. A regular file, or a name that does not exist yet, is written to a
  // temporary file beside it, which commit() renames over it. Returns an empty string, or
  // what went wrong.
  std::string open(const std::string& path, std::FILE* standard_output);

  std::FILE* file() const { return file_; }

  // Finishes the output: flushes and closes it, and puts a regular file in place. Returns
  // an empty string, or what went wrong; the file named is then left as it was.
  std::string commit();

 private:
  void abandon();

  std::string path_;       // as named
  std::string temporary_;  // the file written in its place; empty when written directly
  std::FILE* file_ = nullptr;
  bool owned_ = false;  // whether file_ is ours to close
};
