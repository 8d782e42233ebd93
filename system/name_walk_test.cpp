// Names walked as the kernel walks them, in a folder of links made for each case.
#include "system/name_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Each test gets a folder of its own with one file and links whose texts are relative, absolute,
// upward, dangling and circular. A test that adds a name must also list it in TearDown, or the
// folder stays behind.
class NameWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. mkdtemp writes the chosen name over the
    // six X's, so the string must be writable and end with them.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/name-walk-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ASSERT_EQ(mkdir(at("dir").c_str(), 0755), 0);
    // close fails on the -1 of a failed open, so one check covers both calls.
    ASSERT_EQ(close(open(at("dir/file").c_str(), O_WRONLY | O_CREAT, 0644)), 0);
    ASSERT_EQ(symlink("dir", at("to-dir").c_str()), 0);
    ASSERT_EQ(symlink((folder_ + "/dir/file").c_str(), at("absolute").c_str()), 0);
    ASSERT_EQ(symlink("../dir/file", at("dir/up").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", at("dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", at("loop").c_str()), 0);
  }
  void TearDown() override {
    // unlink removes a link and not its target, and rmdir takes only an empty folder, so the names
    // inside go first. A name that the test never made is passed over.
    for (const char* name :
         {"dir/file", "dir/up", "dir/new", "to-dir", "absolute", "dangling", "loop"}) {
      unlink(at(name).c_str());
    }
    rmdir(at("dir").c_str());
    rmdir(folder_.c_str());
  }

  std::string at(const std::string& name) const { return folder_ + "/" + name; }

  // Whether `descriptor` reaches the file `name` of the folder.
  bool reaches(int descriptor, const std::string& name) const {
    struct stat reached {};
    struct stat named {};
    // stat follows links, so `name` may be one. Device and inode together identify a file, and an
    // empty `name` stands for the test's folder itself.
    return fstat(descriptor, &reached) == 0 && stat(at(name).c_str(), &named) == 0 &&
           reached.st_dev == named.st_dev && reached.st_ino == named.st_ino;
  }

  std::string folder_;
};

TEST_F(NameWalkTest, FollowsEachLinkFromTheFolderItIsIn) {
  const struct Case {
    const char* name;
    const char* folder;  // what holds the last part
    const char* last;
    const char* object;  // what the name reaches, or null for a new file
  } cases[] = {
      {"dir/file", "dir", "file", "dir/file"},
      {"to-dir/file", "dir", "file", "dir/file"},
      {"absolute", "dir", "file", "dir/file"},
      {"dir/up", "dir", "file", "dir/file"},              // relative to the link's own folder
      {"to-dir/../dir/file", "dir", "file", "dir/file"},  // ".." of where the link leads
      {"dir/new", "dir", "new", nullptr},
      {"to-dir/new", "dir", "new", nullptr},
      {"dangling", "", "nowhere", nullptr},  // a new file where the link points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected<Place> walked = walk(at(c.name));
    ASSERT_TRUE(walked) << walked.error().errno_value();
    EXPECT_TRUE(reaches(walked->folder, c.folder));
    EXPECT_EQ(walked->name, c.last);
    // For a new file the walk still succeeds, with the folder and name to create it under.
    // "dangling" ends as "nowhere" because the link's text takes the link's place among the parts.
    if (c.object) {
      EXPECT_TRUE(reaches(walked->object, c.object));
    } else {
      EXPECT_EQ(walked->object, -1);
    }
    EXPECT_EQ(walked->own, -1);
  }
}

// A missing part is an error only when more parts follow: "dangling" alone names a new file, while
// "dangling/x" gives ENOENT.
TEST_F(NameWalkTest, FailsWhereTheKernelWould) {
  const struct Case {
    std::string name;
    int error;
  } cases[] = {
      {"loop", ELOOP}, {"dir/file/x", ENOTDIR}, {"missing/x", ENOENT}, {"dangling/x", ENOENT},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // at("") would name the test's folder and succeed, so the empty name is passed as it is.
    const Expected<Place> walked = walk(c.name.empty() ? c.name : at(c.name));
    ASSERT_FALSE(walked);
    EXPECT_EQ(walked.error().errno_value(), c.error);
  }
}

TEST_F(NameWalkTest, TakesAFolderForWhatItIsAndANameRelativeToTheWorkingFolder) {
  // The final slash becomes a last part ".", so the walk enters dir and opens it as the object,
  // then gives up the holding folder.
  const Expected<Place> folder = walk(at("dir/"));
  ASSERT_TRUE(folder);
  EXPECT_TRUE(reaches(folder->object, "dir"));
  EXPECT_EQ(folder->folder, -1);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(at("dir").c_str()), 0);
  const Expected<Place> relative = walk("up");
  // The working folder belongs to the whole process, so it is restored before the result is
  // checked; a failed check would otherwise leave later tests in a deleted folder.
  ASSERT_EQ(chdir(here), 0);
  ASSERT_TRUE(relative);
  EXPECT_TRUE(reaches(relative->object, "dir/file"));
}

// This process's descriptors by their names in /dev and /proc: the last part is the
// descriptor itself, and a folder behind one is walked on into.
TEST_F(NameWalkTest, KnowsTheProcesssOwnDescriptors) {
  const int file = open(at("dir/file").c_str(), O_WRONLY);
  const int dir = open(at("dir").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(file, 0);
  ASSERT_GE(dir, 0);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    SCOPED_TRACE(prefix);
    const Expected<Place> own = walk(prefix + std::to_string(file));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->own, file);
    // Here the number is not the last part, so the kernel follows it as a link and `own` stays
    // unset.
    const Expected<Place> inside = walk(prefix + std::to_string(dir) + "/file");
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->own, -1);
    EXPECT_TRUE(reaches(inside->object, "dir/file"));
  }
  close(dir);
  const Expected<Place> closed = walk("/dev/fd/" + std::to_string(dir));
  ASSERT_FALSE(closed);
  // A number with no open descriptor behind it is an error, not a new file to create.
  EXPECT_EQ(closed.error().errno_value(), EBADF);
  close(file);
}

}  // namespace
