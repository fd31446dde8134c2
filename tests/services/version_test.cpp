#include <gtest/gtest.h>

#include "services/version.h"

namespace qtx {
namespace {

// The container's version number is written into every document (see the
// container's layout test) and follows the version text.
TEST(Version, TextAndContainerNumberComeFromTheOneVersion) {
  EXPECT_EQ(GetVersionText(), "12.12.0");
  EXPECT_EQ(QtxFormatVersion, 12120);
}

}  // namespace
}  // namespace qtx
