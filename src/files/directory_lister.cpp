#include "files/directory_lister.h"

#include <initializer_list>
#include <sstream>

#include "platform/builtin_dir.h"
#include "platform/dos_names.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace cairnmill {

namespace {

bool AtLineEnd(int c) {
  return c == '\r' || c == '\n' || c == std::char_traits<char>::eof();
}

// Consumes a comma or a line end (CR LF, a lone CR or LF), whichever comes next.
void ConsumeSeparator(std::istream& listing) {
  const int c = listing.get();
  if (c == '\r' && listing.peek() == '\n') listing.get();
}

// Characters `from` to `to` (1-based, both included) of the item, as far as it has them.
std::string_view Columns(std::string_view item, size_t from, size_t to) {
  if (item.size() < from) return {};
  return item.substr(from - 1, to - from + 1);
}

bool Holds(const std::string& item, std::string_view text) {
  return item.find(text) != std::string::npos;
}

bool IsKeptEntry(const std::string& item, ListingPass pass) {
  if (!Holds(item, ":") || !Holds(item, "-")) return false;
  if (pass == ListingPass::kFiles) return !Holds(item, "<DIR>");
  return Holds(item, "<DIR>") && item.compare(0, 2, ". ") != 0;
}

std::string_view BeforeTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Stores the parts, one after the other, into a fixed-width field: cut at the right or
// padded with blanks to `width`.
void StoreFixed(std::string& field, size_t width, std::initializer_list<std::string_view> parts) {
  field.clear();
  for (const std::string_view part : parts) field.append(part);
  field.resize(width, ' ');
}

void StoreEntry(std::string_view item, ListingPass pass, FileTable& table) {
  // The table keeps the first 1000 entries; the lister reads on to the summary.
  if (static_cast<size_t>(table.entryCount) + 1 >= table.entries.size())
    table.entries.resize(2 * table.entries.size());
  FileEntry& entry = table.entries[++table.entryCount];
  if (pass == ListingPass::kFiles) {
    StoreFixed(entry.entryName, 12,
               {BeforeTrailingBlanks(Columns(item, 1, 8)), ".", Columns(item, 10, 12)});
  } else {
    StoreFixed(entry.entryName, 12, {BeforeTrailingBlanks(Columns(item, 1, 11)), "\\"});
  }
  StoreFixed(entry.dateText, 8, {Columns(item, 24, 31)});
  StoreFixed(entry.timeText, 8, {Columns(item, 34, 39), "  "});
  StoreFixed(entry.sizeText, 8, {Columns(item, 15, 22)});
}

bool AtLineEnd(std::string_view text, size_t at) {
  return at >= text.size() || text[at] == '\r' || text[at] == '\n';
}

// The listing item that starts at `at`, by the rules of ReadListingItem; where the next
// one starts.
size_t CutListingItem(std::string_view text, size_t at, std::string& item) {
  item.clear();
  while (at < text.size() && text[at] == ' ') ++at;
  size_t end = at;
  if (at < text.size() && text[at] == '"') {
    ++at;
    end = at;
    while (!AtLineEnd(text, end) && text[end] != '"') ++end;
    item.assign(text.substr(at, end - at));
    while (!AtLineEnd(text, end) && text[end] != ',') ++end;
  } else {
    while (!AtLineEnd(text, end) && text[end] != ',') ++end;
    item.assign(text.substr(at, end - at));
  }
  // The comma or the line end: CR LF, or a lone CR or LF.
  if (end < text.size()) {
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    ++end;
  }
  return end;
}

// Cuts the listing item by item as ReadListingItem would, keeping the entries the pass
// keeps, up to the item holding "file(s)".
void ReadListingText(std::string_view text, ListingPass pass, FileTable& table) {
  std::string item;
  for (size_t at = 0; at < text.size();) {
    at = CutListingItem(text, at, item);
    if (IsKeptEntry(item, pass)) StoreEntry(item, pass, table);
    if (Holds(item, "file(s)")) break;
  }
}

// False when the listing could not be made or read back (no file could be opened).
bool ListPass(FileTable& table, const DosFolder& folder, const std::string& commandLine,
              ListingPass pass, ListingFile& file) {
  if (!RunCommandLine(folder, commandLine, file)) return false;
  const std::optional<std::string> listing = file.ReadBack();
  if (!listing) return false;
  ReadListingText(*listing, pass, table);
  return true;
}

// The 12 cells the table's name field shows for a listed entry.
void StoreListedName(std::string& field, const DosEntry& entry) {
  if (entry.isDirectory) {
    StoreFixed(field, 12, {entry.name, "\\"});
  } else {
    StoreFixed(field, 12, {entry.name, ".", entry.extension});
  }
}

// Gives the table's rows after `firstRow` the long names of the folder's entries they
// show. Both are in 8.3 name order, files and folders each, so one walk finds them all.
void AttachLongNames(FileTable& table, int firstRow, const DosFolder& folder) {
  const std::vector<DosEntry>& entries = folder.Entries();
  size_t next = 0;
  std::string listed;
  for (int row = firstRow + 1; row <= table.entryCount; ++row) {
    FileEntry& shown = table.entries[row];
    shown.longName.clear();
    const bool folder = shown.entryName.find('\\') != std::string::npos;
    if (shown.entryName.compare(0, 3, "..\\") == 0) continue;  // not in the read
    for (size_t at = next; at < entries.size(); ++at) {
      if (entries[at].isDirectory != folder) continue;
      StoreListedName(listed, entries[at]);
      if (listed == shown.entryName) {
        shown.longName = entries[at].longName;
        next = at + 1;
        break;
      }
    }
  }
}

}  // namespace

std::string ReadListingItem(std::istream& listing) {
  while (listing.peek() == ' ') listing.get();
  std::string item;
  if (listing.peek() == '"') {
    listing.get();
    while (!AtLineEnd(listing.peek()) && listing.peek() != '"')
      item += static_cast<char>(listing.get());
    while (!AtLineEnd(listing.peek()) && listing.peek() != ',') listing.get();
  } else {
    while (!AtLineEnd(listing.peek()) && listing.peek() != ',')
      item += static_cast<char>(listing.get());
  }
  ConsumeSeparator(listing);
  return item;
}

void ReadListing(std::istream& listing, ListingPass pass, FileTable& table) {
  // Read whole, then cut item by item as ReadListingItem would: a listing of a big folder
  // is megabytes, too many for a character at a time through the stream.
  std::ostringstream whole;
  if (listing.peek() != std::char_traits<char>::eof()) whole << listing.rdbuf();
  ReadListingText(whole.str(), pass, table);
}

bool ListDirectory(FileTable& table, const std::string& directory, std::string_view listingSpec) {
  table.entryCount = 0;
  // An empty directory is the process's own, as for every other name.
  const DosFolder folder(ResolveDosPath(directory, ""));
  table.folder = folder.Path();
  // Room for every entry the read found (and "..") at once, rather than growing by halves.
  const size_t rows = folder.Entries().size() + 2;
  if (table.entries.size() <= rows) table.entries.resize(rows + 1);
  ListingFile file;
  const bool files =
      ListPass(table, folder, "dir " + std::string(listingSpec), ListingPass::kFiles, file);
  // A spec with a folder part lists that folder, whose long names this read does not hold.
  const bool ownFolder = listingSpec.find_first_of("\\/") == std::string_view::npos;
  if (ownFolder) AttachLongNames(table, 0, folder);
  const int filesEnd = table.entryCount;
  const bool directories = ListPass(table, folder, "dir *.", ListingPass::kDirectories, file);
  AttachLongNames(table, filesEnd, folder);
  if (!ownFolder) {
    for (int row = 1; row <= filesEnd; ++row) table.entries[row].longName.clear();
  }
  return files && directories;
}

std::optional<std::string> ListedPath(const FileTable& table, std::string_view name) {
  const std::string wanted = FixedWidth(UpperCased(TrimBlanks(name)), 12);
  for (int row = 1; row <= table.entryCount; ++row) {
    const FileEntry& entry = table.entries[row];
    if (entry.entryName.find('\\') != std::string::npos || entry.longName.empty()) continue;
    if (entry.entryName == wanted) return JoinPath(table.folder, entry.longName);
  }
  return std::nullopt;
}

}  // namespace cairnmill
