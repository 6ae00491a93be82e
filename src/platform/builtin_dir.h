// The built-in command interpreter: the two "dir" command lines the directory lister
// runs, answered without a shell, and the private file their listing goes into.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_names.h"

namespace cairnmill {

// The file a listing is redirected into, in place of a "file.tmp" in the listed folder
// (which would destroy a user's file of that name and fail in a folder the user may not
// write). Created with a unique name in $TMPDIR, or /tmp, readable only by its owner, and
// hidden by its leading "." should that be the listed folder; removed when destroyed.
class ListingFile {
 public:
  ListingFile();
  ~ListingFile();
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  bool IsOpen() const { return descriptor_ >= 0; }
  // Empty when the file could not be created.
  const std::string& Path() const { return path_; }
  // Replaces what the file holds; false when that fails.
  bool Replace(std::string_view contents);
  // What the file holds, read back through its name; nullopt when it cannot be read.
  std::optional<std::string> ReadBack() const;

 private:
  int descriptor_ = -1;
  std::string path_;
};

// What "dir SPEC" lists in `directory` (absolute): a heading, one line per matching entry
// ("." and ".." as DOS lists them, though not at the root, then the entries sorted by 8.3
// name) in the fixed columns the lister cuts (name 1-8, extension 10-12, "<DIR>" 14-18,
// size ending in column 22, date mm-dd-yy 24-31, time like " 9:05p" 34-39), and a summary
// holding "file(s)". SPEC is a DOS pattern, optionally behind a directory path. Lines end
// in CR LF.
std::string DirListing(const std::string& directory, std::string_view spec);
// The same for a directory already read: one read serves every listing of it. A spec with
// a directory path lists that directory instead.
std::string DirListing(const DosFolder& folder, std::string_view spec);

// Runs a command line in `directory` with its output redirected into `output`. The only
// command is "dir" followed by a blank and a spec, or by nothing; the spec is data, so
// nothing in it can run, redirect or pipe anything. Returns false for any other command
// line, or when the output cannot be written.
bool RunCommandLine(const std::string& directory, std::string_view commandLine,
                    ListingFile& output);
// The same in a directory already read.
bool RunCommandLine(const DosFolder& folder, std::string_view commandLine, ListingFile& output);

}  // namespace cairnmill
