// An output named on the command line: standard output for "-" or for a name of the file
// that standard output already is; a regular file written whole or not at all; or anything
// else (a device, a pipe) written in place. A name that is a link is followed to its target,
// and the link stays a link.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed, removing its temporary file

  // Opens `path`. A regular file, or a name that does not exist yet, is written to a
  // temporary file in the target's folder, which commit() renames over the target; a file
  // that the user may not write is refused. Returns an empty string, or what went wrong,
  // naming the file.
  std::string open(const std::string& path, std::FILE* standard_output);

  std::FILE* file() const { return file_; }
  bool is_standard_output() const { return standard_output_; }

  // Finishes the output: flushes and closes it, and puts a regular file in place. Returns
  // an empty string, or what went wrong; the file named is then left as it was.
  std::string commit();

  // What a failed write to the output says: the file's name and the system's reason.
  std::string write_error(int error) const;

 private:
  void abandon();

  std::string path_;       // as named
  std::string target_;     // the file that a link names, or `path_`
  std::string temporary_;  // the file written in its place; empty when written directly
  std::FILE* file_ = nullptr;
  bool owned_ = false;            // whether file_ is ours to close
  bool standard_output_ = false;  // whether the output is the process's standard output
};

// Whether two outputs named on the command line are the same file, links followed.
bool same_output_file(const std::string& a, const std::string& b);

// On SIGINT, SIGTERM and SIGHUP, unless they are ignored: removes every temporary file of an
// OutputFile, runs `on_signal` (which must be async-signal-safe), and dies by the same
// signal, its default action restored.
void remove_temporary_files_on_signals(void (*on_signal)());
