// An output named on the command line, opened as a shell's `>` opens it, except that a
// regular file is replaced whole or left as it was.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed, leaving the file named as it was

  // Opens `path`, its links followed. "-", a descriptor of this process named as
  // /dev/stdout, /dev/fd/N or /proc/self/fd/N, and the regular file that standard output
  // writes, are written through that descriptor, with its own flags: `standard_output` for
  // its own descriptor, else a duplicate. Anything else that is no regular file (a FIFO, a
  // terminal, a device) is opened for writing as `>` would. A regular file, or a new one, is
  // written to a temporary file beside it, which commit() renames over it, with the owner,
  // group and mode of the old one; where such a file cannot keep them or cannot be made
  // (other hard links, an owner not ours to give, a read-only or sticky folder, a mount, a
  // long name), to a temporary file elsewhere, copied over it by commit(). Whatever the
  // way, a file the user may not write is refused now. Returns an empty string, or what went
  // wrong, naming the file.
  std::string open(const std::string& path, std::FILE* standard_output);

  std::FILE* file() const { return file_; }
  bool is_standard_output() const { return standard_output_; }

  // Finishes the output: flushes and closes it, and puts a regular file in place. Returns
  // an empty string, or what went wrong; the file named is then left as it was.
  std::string commit();

  // What a failed write to the output says: the file's name and the system's reason.
  std::string write_error(int error) const;

  // Whether two open outputs reach the same file, or the same stream: standard output
  // twice, by whatever names, one pipe or FIFO twice, or one new file by two spellings. A
  // device such as a terminal or /dev/null may be written twice.
  friend bool same_output(const OutputFile& a, const OutputFile& b);

 private:
  void identify(int descriptor);  // what is written, for same_output()
  std::string open_regular(const struct stat* old);
  std::string write_elsewhere(int place);
  int copy_over() const;
  void abandon();

  std::string path_;       // as named
  std::string target_;     // the regular file named, every link followed; empty for others
  std::string temporary_;  // the file written beside the target, renamed over it at the end
  std::string created_;    // the target, when this output made it; removed unless committed
  std::FILE* file_ = nullptr;
  int place_ = -1;                // the target, open for writing, that the output is copied over
  bool owned_ = false;            // whether file_ is ours to close
  bool standard_output_ = false;  // whether the output is the process's standard output
  bool known_ = false;            // whether dev_ and ino_ name what is written
  bool device_ = false;           // whether that is a character device
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

// Removes every temporary file of an OutputFile not yet committed, and each file one of them
// made. Async-signal-safe, for a signal handler; the outputs are then to be abandoned.
void remove_output_temporaries();

// Outputs that never leave a temporary file behind: on every signal that ends the program,
// removes them and runs `on_signal` (async-signal-safe), then dies by that same signal.
void remove_temporary_files_on_signals(void (*on_signal)());
