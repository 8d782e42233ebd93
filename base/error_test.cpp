#include "base/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(Error, SuccessIsFalseAndAFailureCarriesItsMessageAndErrno) {
  EXPECT_FALSE(Error::success());
  const Error error("cannot read 'x'", ENOENT);
  ASSERT_TRUE(error);
  EXPECT_EQ(error.message(), "cannot read 'x'");
  EXPECT_STREQ(error.c_str(), "cannot read 'x'");
  EXPECT_EQ(error.errno_value(), ENOENT);
  const Error made = Error::formatted_errno(EACCES, "cannot write %s: %d", "'y'", 3);
  EXPECT_EQ(made.message(), "cannot write 'y': 3");
  EXPECT_EQ(made.errno_value(), EACCES);
  EXPECT_EQ(Error::formatted("%s", "").message(), "");
  EXPECT_TRUE(Error::formatted("%s", ""));
}

TEST(Error, AMessageIsCutToItsBound) {
  const std::string longer(Error::kMostBytes + 50, 'a');
  EXPECT_EQ(Error(longer).message(), longer.substr(0, Error::kMostBytes));
  EXPECT_EQ(Error::formatted("%s", longer.c_str()).message(), longer.substr(0, Error::kMostBytes));
  const std::string exact(Error::kMostBytes, 'b');
  EXPECT_EQ(Error(exact).message(), exact);
}

TEST(Expected, HoldsAValueOrTheErrorThatStoppedIt) {
  Expected<std::string> value(std::string("cards"));
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "cards");
  EXPECT_EQ(value->size(), 5u);
  EXPECT_FALSE(value.error());

  const Expected<std::string> failed(Error("no room", ENOSPC));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "no room");
  EXPECT_EQ(failed.error().errno_value(), ENOSPC);
}
