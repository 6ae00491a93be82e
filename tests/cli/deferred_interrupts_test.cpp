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

}  // namespace
}  // namespace cairnmill
