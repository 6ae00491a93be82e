// The words the tools show for their version, from the version the build gives them, so
// a new version changes no test.
#pragma once

#include <string>

namespace cairnmill::testing {

// The interactive tool's title line, from row 25, column 21.
inline const std::string kToolTitle = "Cairnmill v" CAIRNMILL_VERSION;
// What `--version` prints.
inline const std::string kVersionLine = "cairnmill " CAIRNMILL_VERSION "\n";

}  // namespace cairnmill::testing
