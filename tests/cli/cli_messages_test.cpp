// The batch tool's edge: whatever reaches it is one line on standard error and an exit
// status chosen from the failure's kind, never an abort.
#include "cli/cli_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/wad_files.h"
#include "support/table_cases.h"

namespace cairnmill::cli {
namespace {

using namespace testing;

TEST(BatchToolEdge, AnExceptionInFlightIsOneLineAndTheStatusOfItsKind) {
  const struct {
    const char* what;
    std::function<void()> thrown;
    std::string line;  // on standard error
    int status;
  } cases[] = {
      {"a source's failure, its file named as the user wrote it",
       [] { throw WadError(WadErrorKind::kDamaged, "/x/a.wad", "directory past the end"); },
       "cairnmill-build: a.wad: damaged WAD: directory past the end\n", 1},
      {"a wrong recipe", [] { throw WadError(WadErrorKind::kBadRecipe, "", "no slot given"); },
       "cairnmill-build: no slot given\n", 2},
      {"the make rule after the PWAD",
       [] { throw WadError(WadErrorKind::kRuleNotWritten, "", "dep.d: cannot write"); },
       "cairnmill-build: dep.d: cannot write\n", 3},
      {"a picture that cannot be made", [] { throw WadError(WadErrorKind::kBadMedia, "", "x"); },
       "cairnmill-build: x\n", 1},
      {"the platform's read", [] { throw ReadError("the file ended early"); },
       "cairnmill-build: the file ended early\n", 1},
      {"the platform's write", [] { throw WriteError("No space left on device"); },
       "cairnmill-build: No space left on device\n", 1},
      {"memory run out", [] { throw std::bad_alloc(); }, "cairnmill-build: out of memory\n", 1},
      {"a fault of the tool itself", [] { throw std::logic_error("a directory was not kept"); },
       "cairnmill-build: internal error: a directory was not kept\n", 1},
      {"not even an exception", [] { throw 7; }, "cairnmill-build: internal error\n", 1},
  };
  ForEachCase(cases, [](const auto& c) {
    ::testing::internal::CaptureStderr();
    ExitStatus status = ExitStatus::kSuccess;
    try {
      c.thrown();
    } catch (...) {
      status = FailedInFlight({{"/x/a.wad", "a.wad"}});
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(ExitCode(status), c.status);
  });
}

// The numbers scripts and the manual rely on: a wrong recipe is a usage error, a PWAD
// written without its make rule is 3, every other failure is 1.
TEST(BatchToolEdge, EveryKindHasTheStatusTheManualGives) {
  for (int kind = 0; kind <= static_cast<int>(WadErrorKind::kRuleNotWritten); ++kind) {
    const auto failure = static_cast<WadErrorKind>(kind);
    const int expected = failure == WadErrorKind::kBadRecipe        ? 2
                         : failure == WadErrorKind::kRuleNotWritten ? 3
                                                                    : 1;
    EXPECT_EQ(ExitCode(ExitStatusOf(failure)), expected) << kind;
  }
  EXPECT_EQ(ExitCode(ExitStatus::kSuccess), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCode(UsageFailure("x")), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "cairnmill-build: x (see cairnmill-build --help)\n");
}

}  // namespace
}  // namespace cairnmill::cli
