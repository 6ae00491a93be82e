// The directory lister: has the command interpreter list the current directory into the
// listing file and cuts the entries out of it into the FileTable the Load file dialog
// shows.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_table.h"

namespace cairnmill {

// The two passes of a listing and the lines each keeps.
enum class ListingPass {
  kFiles,        // "dir SPEC": lines with ":" and "-" but no "<DIR>"
  kDirectories,  // "dir *.": lines with ":", "-" and "<DIR>", except the one of "." itself
};

// Reads one listing item: leading blanks skipped, then a quoted text up to its closing
// quote (the rest up to the comma or line end dropped), or the text up to the next comma
// or line end with its trailing blanks kept. The comma or line end (CR LF, or LF alone)
// is consumed.
std::string ReadListingItem(std::istream& listing);

// Reads a listing to its end or to the item holding "file(s)", adding each entry the pass
// keeps after table.entryCount; the table grows as it needs.
void ReadListing(std::istream& listing, ListingPass pass, FileTable& table);

// Fills the table afresh (from row 1) with the files matching listingSpec in `directory`,
// then its directories without an extension, both listed from one read of the directory,
// each entry with its long name. Rows above the new entryCount keep what they held. False
// when a listing could not be made (the process has no file to spare).
bool ListDirectory(FileTable& table, const std::string& directory, std::string_view listingSpec);

// The file a name denotes in the latest listing: the folder and long name of the listed
// file of that 8.3 name (blanks around it and case do not count); nullopt when the listing
// showed no such file.
std::optional<std::string> ListedPath(const FileTable& table, std::string_view name);

}  // namespace cairnmill
