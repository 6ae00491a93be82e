// The unfinished output under a name of its own (file systems without nameless files:
// vfat, exFAT, some network mounts): whatever ends the build short, no file is left. And
// a file size limit fails the write instead of killing the process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/fatal_signals.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/wad_files.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::vector<uint8_t> kBytes(5000, 'w');

// How each program arms its signals: the batch builder around the build, the
// interactive tool for its whole run.
const struct Arming {
  const char* program;
  std::function<void()> arm;
} kArmings[] = {
    {"cairnmill-build", [] { static FatalSignalCleanup cleanup; }},
    {"cairnmill", [] { InstallSignalHandlers(); }},
};

TEST(NamedTemporaryFile, IsVisibleWhileTheBuildRunsAndGoneWhenItStopsShort) {
  TempFolder dir;
  {
    OutputFile output(dir / "OUT.WAD", TemporaryName::kAlways);
    output.Append(kBytes);
    ASSERT_EQ(dir.Names().size(), 1u);  // the hidden name is really used
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(NamedTemporaryFile, IsRemovedByAFatalSignal) {
  for (const Arming& arming : kArmings) {
    for (const int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU}) {
      SCOPED_TRACE(std::string(arming.program) + ", signal " + std::to_string(signal));
      TempFolder dir;
      const auto dieHalfWay = [&] {
        arming.arm();
        OutputFile output(dir / "OUT.WAD", TemporaryName::kAlways);
        output.Append(kBytes);
        raise(signal);
      };
      EXPECT_EXIT(dieHalfWay(), ::testing::KilledBySignal(signal), "");
      EXPECT_TRUE(dir.Names().empty());
    }
  }
}

TEST(FileSizeLimit, FailsTheWriteInsteadOfEndingTheProcess) {
  const struct {
    const char* program;
    std::function<void()> arm;
  } armings[] = {
      {"cairnmill-build", [] { IgnoreFileSizeLimitSignal(); }},
      {"cairnmill", [] { InstallSignalHandlers(); }},
  };
  for (const auto& arming : armings) {
    SCOPED_TRACE(arming.program);
    TempFolder dir;
    const auto writePastTheLimit = [&] {
      arming.arm();
      const rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      try {
        OutputFile output(dir / "OUT.WAD", TemporaryName::kAlways);
        output.Append(kBytes);
        output.Commit();
      } catch (const WriteError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::_Exit(dir.Names().empty() ? 0 : 1);
      }
      std::_Exit(2);
    };
    EXPECT_EXIT(writePastTheLimit(), ::testing::ExitedWithCode(0), "File too large");
  }
}

}  // namespace
}  // namespace cairnmill
