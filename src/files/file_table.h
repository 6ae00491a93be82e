// The entries found by the latest directory listing, as the Load file dialog shows them.
#pragma once

#include <string>
#include <vector>

namespace cairnmill {

struct FileEntry {
  // Fixed-width texts; at start-up empty, which shows as blank cells.
  std::string entryName;  // 12: NAME.EXT, or a directory's name and "\"
  std::string sizeText;   // 8
  std::string dateText;   // 8
  std::string timeText;   // 8
  // The name on the file system of what the listing showed (empty when not known), so a
  // name chosen from the list opens that file whatever the folder holds by then.
  std::string longName;
};

struct FileTable {
  // The rows a DOS-era table held; a listing of more grows the table, so no entry of a big
  // folder (nor the folders, which follow the files) is dropped.
  static constexpr int kFirstRows = 1000;
  // Row 0 is never written by a listing.
  std::vector<FileEntry> entries = std::vector<FileEntry>(kFirstRows + 1);
  int entryCount = 0;
  std::string folder;  // absolute: where the latest listing's long names are
};

}  // namespace cairnmill
