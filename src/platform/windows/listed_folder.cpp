/*
 * Lists directories through the system's search and looks up single paths for their kind, size and
 * time. FirstEntry opens the search and already fills in the first entry, so the loops here handle
 * an entry before they ask for the next. Read packs all the names into one string and keeps
 * entries, details and short names in step by position. DetailsOf by name serves the links Read
 * meets as well as outside callers.
 */
#include "platform/listed_folder.h"

#include <algorithm>

#include "platform/paths.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// A search handle must be closed with FindClose; CloseHandle is not for it.
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, SearchCloser>;

Search FirstEntry(const std::string& directory, WIN32_FIND_DATAW& found) {
  const HANDLE search =
      FindFirstFileExW((NativePath(directory) + L"\\*").c_str(), FindExInfoStandard, &found,
                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // A failed search is INVALID_HANDLE_VALUE, not null; turned into null, it tests as empty and is
  // never passed to FindClose.
  return Search(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

bool IsRegularOrDirectory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

EntryDetails DetailsFrom(DWORD attributes, uint64_t size, const FILETIME& written) {
  const bool isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return EntryDetails{isDirectory, isDirectory ? 0 : size, UnixTime(written)};
}

}  // namespace

// A binary search, which works because Read appends the details in rising order of place. The
// place must be one that is held: the result is used without a check.
const EntryDetails& FolderRead::DetailsOf(uint32_t place) const {
  return std::lower_bound(details.begin(), details.end(), place,
                          [](const auto& held, uint32_t wanted) { return held.first < wanted; })
      ->second;
}

ListedFolder::ListedFolder(const std::string& path) : ListedFolder(path, -1) {
  const std::optional<NativeFileInfo> info = FileInfoAt(path);
  open_ = info && (info->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ListedFolder::~ListedFolder() = default;

// The directory's search hands every entry's details out with its name: one hold serves
// every thread.
std::unique_ptr<ListedFolder> ListedFolder::ForAnotherThread() const {
  return nullptr;
}

// The search tells each entry's kind, size and time with its name, and the 8.3 name the
// file system keeps for it. A link or junction counts as what it leads to.
std::optional<FolderRead> ListedFolder::Read(std::string_view leftOut) const {
  WIN32_FIND_DATAW found{};
  const Search search = FirstEntry(path_, found);
  if (!search) return std::nullopt;
  FolderRead read;
  bool anySystemName = false;
  std::vector<std::string> systemNames;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    // The test for a leading dot drops "." and ".." together with every other name that begins
    // with one.
    if (name.empty() || name.front() == '.' || name == leftOut) continue;
    std::optional<EntryDetails> details;
    // The attributes found belong to the link itself, so its target is looked up by path; a link
    // whose lookup fails is left out.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      details = DetailsOf(name);
      if (!details) continue;
    } else if (IsRegularOrDirectory(found.dwFileAttributes)) {
      // The high half is widened before the shift, or it would be lost: for 5 GiB, high 1 and low
      // 1073741824 give 5368709120.
      details = DetailsFrom(found.dwFileAttributes,
                            (uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                            found.ftLastWriteTime);
    } else {
      continue;
    }
    // Built before the name is appended, so that the size of `names` is still where this name
    // starts: after "a.wad" alone, the next entry starts at 5.
    FoundEntry entry{read.names.size(), static_cast<uint32_t>(name.size()), details->isDirectory,
                     true};
    read.details.emplace_back(static_cast<uint32_t>(read.entries.size()), *details);
    read.names.append(name);
    read.entries.push_back(entry);
    // Pushed even when empty, so that each short name keeps the same index as its entry.
    systemNames.push_back(Utf8FromWide(found.cAlternateFileName));
    anySystemName = anySystemName || !systemNames.back().empty();
  } while (FindNextFileW(search.get(), &found));
  if (anySystemName) read.systemShortNames = std::move(systemNames);
  return read;
}

std::optional<EntryDetails> ListedFolder::DetailsOf(const std::string& name) const {
  const std::optional<NativeFileInfo> info = FileInfoAt(JoinPath(path_, name));
  if (!info || !IsRegularOrDirectory(info->attributes)) return std::nullopt;
  return DetailsFrom(info->attributes, info->size, info->written);
}

std::optional<std::time_t> ListedFolder::Modified() const {
  return ModifiedTimeOf(path_);
}

std::optional<std::time_t> ModifiedTimeOf(const std::string& path) {
  const std::optional<NativeFileInfo> info = FileInfoAt(path);
  if (!info) return std::nullopt;
  return UnixTime(info->written);
}

// Asks about the entry itself without following it, so a link that leads to nothing still counts.
bool AnythingAt(const std::string& path) {
  return GetFileAttributesW(NativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Unlike Read, this keeps names that begin with a dot, and a directory that cannot be searched
// gives an empty list.
std::vector<std::string> EntryNamesIn(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const Search search = FirstEntry(directory, found);
  if (!search) return names;
  do {
    const std::string name = Utf8FromWide(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search.get(), &found));
  return names;
}

}  // namespace cairnmill
