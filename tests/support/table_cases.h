// The one shape of a table test: a table of cases, each naming in `what` the fault it
// would show, run through one body with the case's name in every failure.
#pragma once

#include <gtest/gtest.h>

namespace cairnmill::testing {

template <class Cases, class Body>
void ForEachCase(const Cases& cases, Body body) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    body(c);
  }
}

}  // namespace cairnmill::testing
