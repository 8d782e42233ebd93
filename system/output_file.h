// An output named on the command line, opened as a shell's `>` opens it, except that a
// regular file is replaced whole or left as it was.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "base/error.h"

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons an output not committed, leaving the file named as it was

  // Opens `path` as the kernel resolves it, from the working folder, each folder on the way
  // by its descriptor. "-", a descriptor of this process named as /dev/stdout, /dev/fd/N or
  // /proc/self/fd/N, and the regular file that standard output writes, are written through
  // that descriptor, with its own flags: `standard_output` for its own descriptor, else a
  // duplicate; a regular file behind a descriptor not opened to append is opened anew and
  // cut to nothing, as `>` opens it. Anything else that is no regular file
  // (a FIFO, a terminal, a device, another process's pipe) is opened for writing as `>`
  // would. A regular file is opened for writing now, so that one the user may not write, or
  // that is append-only or immutable, is refused before anything is written. Its output
  // goes to a temporary file beside it, which commit() renames over it with the owner,
  // group and mode of the old one; where that cannot be (other hard links, an owner not ours
  // to give, a read-only, sticky or append-only folder, a mount, a name too long), to a file
  // without a name beside it or in memory, copied over it, or for a new file linked in as
  // its name, by commit(). Returns a failure that names the file.
  Error open(const std::string& path, std::FILE* standard_output);

  std::FILE* file() const { return file_; }
  bool is_standard_output() const { return standard_output_; }

  // Finishes the output: flushes and closes it, and puts a regular file in place. Returns
  // a failure, which leaves the file named as it was.
  Error commit();

  // What a failed write to the output says: the file's name and the system's reason.
  Error write_error(int error) const;

  // Whether two open outputs reach the same file, or the same stream: standard output
  // twice, by whatever names, one pipe or FIFO twice, or one new name in one folder, by two
  // spellings or two mounts of it. A device such as a terminal or /dev/null may be written
  // twice.
  friend bool same_output(const OutputFile& a, const OutputFile& b);

 private:
  Error open_own(int descriptor, std::FILE* standard_output);
  Error open_regular(const struct stat* old, int object);
  Error write_through(int descriptor);
  Error write_elsewhere(int place);
  Error as_standard_output(std::FILE* standard_output);
  Error failure(int error) const;
  void identify(int descriptor);
  int copy_over() const;
  void abandon();

  std::string path_;       // as named
  int folder_ = -1;        // the folder that holds the regular file named, or -1
  std::string name_;       // that file's name in folder_
  std::string temporary_;  // the name in folder_ of the file renamed over name_ at the end
  bool created_ = false;   // whether this output made name_, removed unless committed
  bool unnamed_ = false;   // whether file_ has no name yet, and is linked as name_ at the end
  std::FILE* file_ = nullptr;
  int place_ = -1;                // the target, open for writing, that the output is copied over
  bool owned_ = false;            // whether file_ is ours to close
  bool standard_output_ = false;  // whether the output is the process's standard output
  bool known_ = false;            // whether dev_ and ino_ name what is written
  bool device_ = false;           // whether that is a character device
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool fresh_ = false;  // whether name_ is new, in the folder of fresh_dev_ and fresh_ino_
  dev_t fresh_dev_ = 0;
  ino_t fresh_ino_ = 0;
};

// Removes every temporary file of an OutputFile not yet committed, and each file one of them
// made. Async-signal-safe, for a signal handler; the outputs are then to be abandoned.
void remove_output_temporaries();

// Outputs that never leave a temporary file behind: on every signal that ends the program,
// removes them and runs `on_signal` (async-signal-safe), then dies by that same signal.
void remove_temporary_files_on_signals(void (*on_signal)());
