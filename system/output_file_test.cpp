// Outputs through the class itself, where the programs cannot lead: an output with nothing
// written, a target that turns into a folder before it is put in place, descriptors left
// open, and a device that standard output also writes.
#include "system/output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/quoted.h"
#include "system/file_text.h"

#include "tests/support/test_support.h"

namespace {

// A folder of its own for each test, removed with what is left in it.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/output-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : names()) {
      const std::string path = folder_ + "/" + name;
      if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    rmdir(folder_.c_str());
  }

  std::string at(const std::string& name) const { return folder_ + "/" + name; }

  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder_.c_str())) {
      while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") found.push_back(name);
      }
      closedir(dir);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  void write(const std::string& name, const std::string& text) const {
    std::FILE* file = std::fopen(at(name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }

  std::string folder_;
};

// Nothing written is an empty file, whether it is renamed over the old one or, for a file
// with other links, copied over it; and neither way leaves a descriptor open.
TEST_F(OutputFileTest, PutsAnOutputWithNothingWrittenInPlaceAndClosesWhatItOpened) {
  write("alone.csv", "old\n");
  write("linked.csv", "old\n");
  ASSERT_EQ(link(at("linked.csv").c_str(), at("other-name.csv").c_str()), 0);
  for (const char* name : {"alone.csv", "linked.csv"}) {
    SCOPED_TRACE(name);
    const std::size_t before = descriptors_open();
    {
      OutputFile output;
      ASSERT_FALSE(output.open(at(name), stdout));
      EXPECT_FALSE(output.commit());
    }
    EXPECT_EQ(descriptors_open(), before);
    EXPECT_EQ(read_whole_file(at(name)), "");
  }
  EXPECT_EQ(read_whole_file(at("other-name.csv")), "");
  EXPECT_EQ(names(), (std::vector<std::string>{"alone.csv", "linked.csv", "other-name.csv"}));
}

// A rename that fails is reported, and its temporary file removed.
TEST_F(OutputFileTest, ReportsATargetItCannotRenameOverAndLeavesNoTemporary) {
  OutputFile output;
  ASSERT_FALSE(output.open(at("rows.csv"), stdout));
  std::fputs("seed,winner,turns,reshuffles\n", output.file());
  ASSERT_EQ(mkdir(at("rows.csv").c_str(), 0755), 0);
  EXPECT_EQ(output.commit().message(),
            "cannot write " + quote(at("rows.csv")) + ": Is a directory");
  EXPECT_EQ(names(), std::vector<std::string>{"rows.csv"});
}

// A device that standard output writes too is opened anew, as `>` opens it, so that two
// outputs may both name it.
TEST_F(OutputFileTest, OpensADeviceThatStandardOutputWritesAnew) {
  std::FILE* standard_output = std::fopen("/dev/null", "w");
  ASSERT_NE(standard_output, nullptr);
  {
    OutputFile csv;
    OutputFile json;
    ASSERT_FALSE(csv.open("/dev/null", standard_output));
    ASSERT_FALSE(json.open("/dev/null", standard_output));
    EXPECT_FALSE(csv.is_standard_output());
    EXPECT_NE(csv.file(), standard_output);
    EXPECT_FALSE(same_output(csv, json));
    EXPECT_FALSE(csv.commit());
    EXPECT_FALSE(json.commit());
  }
  std::fclose(standard_output);
}

// A new name too long for a temporary beside it is written to a file without a name in its
// folder, whatever $TMPDIR says, and only linked in as that name at the end: until then,
// and after an output abandoned, the folder holds nothing.
TEST_F(OutputFileTest, ANewNameTooLongForATemporaryAppearsOnlyWhenCommitted) {
  std::string name(250, 'r');
  name += ".csv";  // appended: GCC 12 warns wrongly of string + ".csv" once it is inlined
  const char* tmp = std::getenv("TMPDIR");
  const std::string old_tmp = tmp ? tmp : "";
  ASSERT_EQ(setenv("TMPDIR", at("gone").c_str(), 1), 0);
  const std::size_t before = descriptors_open();
  {
    OutputFile abandoned;
    ASSERT_FALSE(abandoned.open(at(name), stdout));
    std::fputs("lost\n", abandoned.file());
    EXPECT_EQ(names(), std::vector<std::string>{});
  }
  EXPECT_EQ(names(), std::vector<std::string>{});
  {
    OutputFile output;
    ASSERT_FALSE(output.open(at(name), stdout));
    std::fputs("rows\n", output.file());
    EXPECT_EQ(names(), std::vector<std::string>{});
    EXPECT_FALSE(output.commit());
  }
  EXPECT_EQ(names(), std::vector<std::string>{name});
  EXPECT_EQ(read_whole_file(at(name)), "rows\n");
  EXPECT_EQ(descriptors_open(), before);
  if (tmp)
    setenv("TMPDIR", old_tmp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
