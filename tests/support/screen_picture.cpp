/*
 * Turns the console's character cells into UTF-8 rows and compares them with a picture file, row
 * by row. In update mode the file is first rewritten from the console, and the comparison then
 * runs against what was just written. Rows that differ are gathered into a single failure message,
 * so one run shows them all.
 */
#include "support/screen_picture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "support/utf8.h"

namespace cairnmill::testing {

namespace {

std::string PicturePath(const std::string& picture) {
  return std::string(CAIRNMILL_SOURCE_DIR) + "/tests/" + picture;
}

}  // namespace

std::string RowPicture(const Console& console, int row) {
  std::string text;
  // Console columns count from 1, so the last one is included.
  for (int c = 1; c <= Console::kColumns; ++c)
    AppendUtf8(text, cp437::ToUnicode(console.CharAt(row, c)));
  return text;
}

::testing::AssertionResult MatchesPicture(const Console& console, const std::string& picture) {
  const char* update = std::getenv("CAIRNMILL_UPDATE_PICTURES");
  if (update != nullptr && std::string(update) == "1") {
    // The stream closes at the end of this block, which puts the rows on disk before the file is
    // opened again for reading.
    std::ofstream out(PicturePath(picture), std::ios::binary | std::ios::trunc);
    for (int r = 1; r <= Console::kRows; ++r) out << RowPicture(console, r) << '\n';
  }
  std::ifstream in(PicturePath(picture), std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no picture " << picture;
  std::ostringstream differences;
  std::string expected;
  for (int r = 1; r <= Console::kRows; ++r) {
    // A picture with too few lines counts as having empty rows at its end, instead of repeating
    // the last line read.
    if (!std::getline(in, expected)) expected.clear();
    const std::string shown = RowPicture(console, r);
    if (shown != expected)
      differences << "\n  row " << r << " shows  |" << shown << "|\n         expected |" << expected
                  << "|";
  }
  if (differences.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << picture << " differs:" << differences.str();
}

}  // namespace cairnmill::testing
