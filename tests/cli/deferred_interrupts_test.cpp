#include <gtest/gtest.h>
#include <signal.h>

#include "platform/process_info.h"

namespace cairnmill {
namespace {

volatile sig_atomic_t caught = 0;

TEST(DeferredInterrupts, HoldsTheSignalUntilItEnds) {
  struct sigaction flagOnly {};
  flagOnly.sa_handler = [](int) { caught = 1; };
  struct sigaction previous {};
  sigaction(SIGTERM, &flagOnly, &previous);
  {
    const DeferredInterrupts deferred;
    EXPECT_FALSE(deferred.Pending());
    raise(SIGTERM);
    EXPECT_EQ(caught, 0);  // held back
    EXPECT_TRUE(deferred.Pending());
  }
  EXPECT_EQ(caught, 1);  // delivered at the end
  sigaction(SIGTERM, &previous, nullptr);
}

// Under nohup a hangup must not stop the build: an ignored signal is not an interrupt.
TEST(DeferredInterrupts, AnIgnoredSignalIsNoInterrupt) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGHUP, &ignore, &previous);
  {
    const DeferredInterrupts deferred;
    raise(SIGHUP);
    EXPECT_FALSE(deferred.Pending());
  }
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGHUP), 0);
  sigaction(SIGHUP, &previous, nullptr);
}

}  // namespace
}  // namespace cairnmill
