#include "platform/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace rvx {
namespace {

TEST(Error, SystemFailureNamesActionAndCause) {
  EXPECT_STREQ(EOSError("Cannot open a.txt", ENOENT).what(), "Cannot open a.txt: No such file or directory");
}

}  // namespace
}  // namespace rvx
