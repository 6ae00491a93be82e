#pragma once

#include <string>

namespace cairnmill {

// A number as the screen writes numbers: one blank, its decimal digits, one blank.
inline std::string ScreenNumber(int value) {
  return " " + std::to_string(value) + " ";
}

}  // namespace cairnmill
