// A library opened on first use: found functions call the library's own code, and a
// missing library or function is reported with the loader's reason instead of failing later.
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cairnmill {
namespace {

TEST(SharedLibrary, FindsAFunctionOfAnInstalledLibraryAndReportsWhatIsMissing) {
  SharedLibrary maths("libm.so.6");
  ASSERT_TRUE(maths.Opened()) << maths.Error();
  auto* hypotenuse = maths.Find<double(double, double)>("hypot");
  ASSERT_NE(hypotenuse, nullptr) << maths.Error();
  EXPECT_EQ(hypotenuse(3.0, 4.0), 5.0);

  EXPECT_EQ(maths.Find<void()>("cairnmill_no_such_function"), nullptr);
  EXPECT_NE(maths.Error().find("cairnmill_no_such_function"), std::string::npos) << maths.Error();

  SharedLibrary missing("libcairnmill-not-installed.so.9");
  EXPECT_FALSE(missing.Opened());
  EXPECT_NE(missing.Error().find("libcairnmill-not-installed.so.9"), std::string::npos)
      << missing.Error();
  EXPECT_EQ(missing.Find<void()>("anything"), nullptr);
}

}  // namespace
}  // namespace cairnmill
