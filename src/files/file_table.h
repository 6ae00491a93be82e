// The entries found by the latest directory listing, as the Load file dialog shows them.
#pragma once

#include <array>
#include <string>

namespace cairnmill {

struct FileEntry {
  // Fixed-width texts; at start-up empty, which shows as blank cells.
  std::string entryName;  // 12: NAME.EXT, or a directory's name and "\"
  std::string sizeText;   // 8
  std::string dateText;   // 8
  std::string timeText;   // 8
};

struct FileTable {
  static constexpr int kCapacity = 1000;
  // Rows 1 to 1000; row 0 is never written by a listing.
  std::array<FileEntry, kCapacity + 1> entries;
  int entryCount = 0;
};

}  // namespace cairnmill
