// Whole-screen pictures: the 25 rows of the console as UTF-8 text, kept in files under
// tests/, so the exact text of a screen is written down once. Set
// CAIRNMILL_UPDATE_PICTURES=1 to write the pictures afresh from what the screens draw.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"

namespace cairnmill::testing {

// One row of the console as the screen shows it, in UTF-8.
std::string RowPicture(const Console& console, int row);

// Compares the console's characters with the picture file (a path under tests/).
::testing::AssertionResult MatchesPicture(const Console& console, const std::string& picture);

}  // namespace cairnmill::testing
