// Whole files and streams, read with the system's calls: the text of a file longer than
// one read, the reason of one that cannot be read, and standard input left open.
#include "system/file_text.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "tests/support/test_support.h"

namespace {

// A file holding `text`, removed with the object.
class TextFile {
 public:
  explicit TextFile(const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/file-text-XXXXXX";
    const int descriptor = mkstemp(path_.data());
    if (descriptor < 0) return;
    [[maybe_unused]] const ssize_t wrote = write(descriptor, text.data(), text.size());
    close(descriptor);
  }
  ~TextFile() { unlink(path_.c_str()); }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Everything `stream` gives, or "error N".
std::string all_of(InputStream& stream) {
  std::string text;
  for (Expected<std::string_view> piece = stream.next(); piece; piece = stream.next()) {
    if (piece->empty()) return text;
    text += *piece;
  }
  return "error " + std::to_string(stream.next().error().errno_value());
}

TEST(FileText, ReadsAWholeFileLongerThanOneReadAndClosesIt) {
  std::string text;
  for (int line = 0; line < 20000; ++line) text += std::to_string(line) + "\n";
  const TextFile file(text);
  const std::size_t before = descriptors_open();
  const Expected<std::string> read = read_file_text(file.path());
  ASSERT_TRUE(read) << read.error().errno_value();
  EXPECT_EQ(*read, text);
  {
    InputStream stream(file.path());
    EXPECT_EQ(all_of(stream), text);
  }
  EXPECT_EQ(descriptors_open(), before);
}

TEST(FileText, SaysWhyAFileCannotBeRead) {
  const Expected<std::string> missing = read_file_text("/proc/self/no-such-file");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error().errno_value(), ENOENT);
  const Expected<std::string> folder = read_file_text("/proc/self");
  EXPECT_FALSE(folder);
  EXPECT_EQ(folder.error().errno_value(), EISDIR);
  InputStream stream("/proc/self/no-such-file");
  EXPECT_EQ(all_of(stream), "error " + std::to_string(ENOENT));
}

// "-" reads standard input, whatever errno held before, and leaves it open; with it closed,
// a file opened on descriptor 0 is read like any other.
TEST(FileText, ReadsStandardInputAndLeavesItOpen) {
  EXPECT_EQ(exit_status_in_child([] {
              int ends[2];
              if (pipe(ends) != 0 || dup2(ends[0], 0) != 0) return 2;
              [[maybe_unused]] const ssize_t wrote = write(ends[1], "piped\n", 6);
              close(ends[1]);
              errno = ENOENT;  // left by some earlier call
              std::string text;
              {
                InputStream stream("-");
                text = all_of(stream);
              }
              return text == "piped\n" && fcntl(0, F_GETFD) >= 0 ? 0 : 1;
            }),
            0);
  const TextFile file("on descriptor 0\n");
  EXPECT_EQ(exit_status_in_child([&file] {
              close(0);
              return read_whole_file(file.path()) == "on descriptor 0\n" ? 0 : 1;
            }),
            0);
}

}  // namespace
