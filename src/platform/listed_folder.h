// A directory held open while a DOS listing reads it: the one place where the listing
// meets the system's own calls for directories, each system with its own implementation.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_names.h"

namespace cairnmill {

// An entry as the directory read finds it, before it has an 8.3 name: where its long name
// lies in the read's name buffer, and its kind. Small, so a big folder's sort stays in the
// processor's caches.
struct FoundEntry {
  size_t nameAt = 0;
  uint32_t nameSize = 0;
  bool isDirectory = false;
  bool detailsRead = false;  // a link's (or an untyped entry's): the stat that told its kind
};

// One read of a directory: the long names of the entries a listing may show, one after
// the other in one buffer rather than a string each, so a big folder costs few allocations.
struct FolderRead {
  std::string names;
  std::vector<FoundEntry> entries;
  // The details of the entries that hold them, by place, in the order of the places.
  std::vector<std::pair<uint32_t, EntryDetails>> details;
  // The 8.3 names the file system itself keeps for its long names, by place ("" where it
  // keeps none); empty on a system that keeps none at all.
  std::vector<std::string> systemShortNames;

  std::string_view LongName(const FoundEntry& entry) const {
    return std::string_view(names).substr(entry.nameAt, entry.nameSize);
  }
  std::string_view LongName(uint32_t place) const { return LongName(entries[place]); }
  const EntryDetails& DetailsOf(uint32_t place) const;
};

class ListedFolder {
 public:
  // IsOpen() is false when the directory cannot be read.
  explicit ListedFolder(const std::string& path);
  ~ListedFolder();
  ListedFolder(const ListedFolder&) = delete;
  ListedFolder& operator=(const ListedFolder&) = delete;

  bool IsOpen() const { return open_; }
  // Reads the directory once: its regular files and directories (links as what they point
  // to), without "." and "..", names beginning with "." or `leftOut`. Nullopt when it
  // cannot be read.
  std::optional<FolderRead> Read(std::string_view leftOut) const;
  // What the system tells of the entry `name`: nullopt when it is gone or is neither a
  // regular file nor a directory.
  std::optional<EntryDetails> DetailsOf(const std::string& name) const;
  // Another hold on the same directory for a thread of its own, where threads that ask
  // through one hold contend for it; nullptr where they do not (this one serves).
  std::unique_ptr<ListedFolder> ForAnotherThread() const;
  // When the directory itself was last changed.
  std::optional<std::time_t> Modified() const;

 private:
  ListedFolder(std::string path, int descriptor)
      : path_(std::move(path)), descriptor_(descriptor), open_(descriptor >= 0) {}

  std::string path_;
  int descriptor_ = -1;  // where the system lists through a descriptor
  bool open_ = false;
};

// When what `path` names (links followed) was last changed; nullopt when nothing is there.
std::optional<std::time_t> ModifiedTimeOf(const std::string& path);
// Whether anything at all is at `path`, a link itself included.
bool AnythingAt(const std::string& path);
// The names in `directory` but "." and "..": empty when it cannot be read.
std::vector<std::string> EntryNamesIn(const std::string& directory);

}  // namespace cairnmill
