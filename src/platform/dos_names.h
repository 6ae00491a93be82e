// DOS file names on a POSIX file system: how a name typed or listed in DOS form finds
// the file it means, the 8.3 names and aliases a directory shows, and DOS patterns.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace cairnmill {

class ListedFolder;

// One entry of a directory as a DOS listing shows it.
struct DosEntry {
  std::string longName;   // the name on the POSIX file system
  std::string name;       // the 8.3 name part, upper case, 1 to 8 characters
  std::string extension;  // the 8.3 extension, upper case, 0 to 3 characters
  bool isDirectory = false;
  uint64_t size = 0;
  std::time_t modified = 0;
  bool detailsRead = false;  // size and modified hold what the file system says

  // NAME.EXT, or NAME when there is no extension.
  std::string ShortName() const { return extension.empty() ? name : name + "." + extension; }
};

// What a stat of an entry tells a listing.
struct EntryDetails {
  bool isDirectory = false;
  uint64_t size = 0;
  std::time_t modified = 0;
};

// Whether a name is a DOS 8.3 name as it stands, in either case: one to eight
// characters DOS allows, optionally "." and one to three more.
bool FitsDos83(std::string_view name);

// The 8.3 names (NAME.EXT, upper case) of a directory's entries, given their long names
// sorted in byte order. A name that fits 8.3 shows as itself in upper case, unless an
// earlier name took that form (a case twin); every other name gets an alias of the form
// FREEDO~1.WAD, numbered in name order, so one directory lists the same aliases every time.
std::vector<std::string> DosShortNames(const std::vector<std::string>& sortedLongNames);

// A directory read once, as a DOS listing shows it: its regular files and directories
// sorted by their 8.3 names. Names beginning with "." are hidden; symbolic links count as
// what they point to. The kind of each entry comes from the directory itself (the kernel's
// d_type, with a stat only where it does not tell, as for links); sizes and times are read
// only for the entries they are asked for, each by a stat relative to the open directory.
class DosFolder {
 public:
  // Empty when the directory cannot be read. `leftOut`: a name listed as if it were not
  // there (so the aliases are those of the folder without it).
  explicit DosFolder(const std::string& directory, std::string_view leftOut = {});
  ~DosFolder();
  DosFolder(const DosFolder&) = delete;
  DosFolder& operator=(const DosFolder&) = delete;

  const std::string& Path() const { return path_; }
  const std::vector<DosEntry>& Entries() const { return entries_; }
  // Fills in an entry's size and time; false when it is no longer a regular file or a
  // directory (removed since the directory was read, say).
  bool ReadDetails(DosEntry& entry) const;
  // The same without changing the entry: nullopt when it is no longer a regular file or a
  // directory. One stat, unless the entry holds its details already.
  std::optional<EntryDetails> DetailsOf(const DosEntry& entry) const;
  // The same for many entries, by place. A big folder's stats are most of its listing's
  // time: they are shared among a few threads.
  std::vector<std::optional<EntryDetails>> DetailsOf(
      std::span<const DosEntry* const> entries) const;
  // "." and "..", with their times, as DOS lists them in every folder but the root.
  std::vector<DosEntry> DotEntries() const;

 private:
  std::string path_;
  std::unique_ptr<ListedFolder> listed_;
  std::vector<DosEntry> entries_;
};

// The entries of `directory` that a DOS listing shows (as DosFolder), sizes and times read.
// Empty when the directory cannot be read; `leftOut` as for DosFolder.
std::vector<DosEntry> ReadDosDirectory(const std::string& directory, std::string_view leftOut = {});

// Whether the 8.3 name NAME.EXT matches a DOS pattern: "*" and "?" wildcards, compared
// without regard to case, matched against the name and the extension separately. A
// pattern without "." matches any extension ("*" is "*.*"); "*." matches names without
// one. Blanks in the pattern are dropped; a pattern of blanks only matches everything.
bool MatchesDosPattern(std::string_view pattern, std::string_view name, std::string_view extension);

// The same pattern prepared once, for matching many names.
class DosPattern {
 public:
  explicit DosPattern(std::string_view pattern);
  bool Matches(std::string_view name, std::string_view extension) const;

 private:
  bool matchesAll_ = false;
  std::string name_;       // upper case
  std::string extension_;  // upper case
};

// The POSIX path that a DOS-style name denotes, seen from `directory` (an absolute path;
// empty means the process's working directory). Each part loses its leading and trailing
// blanks and the blanks before a "."; "\" and "/" both separate parts, and an empty first
// part means the root. Each part resolves as DOS would: the exact name, else the one entry
// that differs only in case, else the long name behind an 8.3 name or alias. A part that
// matches nothing is kept as given, so a new file can be created under that name. The
// result is absolute and normalised. `leftOut` (an absolute path, or empty): a file seen
// as if it were not there, so a build's own output never takes an alias or a case match
// and the names around it resolve the same before and after it is written.
std::string ResolveDosPath(const std::string& directory, std::string_view name,
                           const std::string& leftOut = {});

}  // namespace cairnmill
