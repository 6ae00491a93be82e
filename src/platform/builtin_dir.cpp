#include "platform/builtin_dir.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/dos_names.h"
#include "platform/text.h"

namespace cairnmill {

namespace {

// mm-dd-yy, then two blanks, then the time on the 12-hour clock with "a" or "p": the
// date in columns 24-31 and the time in 34-39.
std::string DateAndTime(std::time_t modified) {
  std::tm local{};
  if (localtime_r(&modified, &local) == nullptr) return std::string(16, ' ');
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

// Columns 13-22: the size right-aligned to column 22 in plain digits, or "<DIR>" in
// 14-18. A size of more than ten digits (no WAD is that big) shows as ten nines rather
// than pushing the later columns out of place.
void AppendSizeColumns(std::string& listing, const EntryDetails& details) {
  if (details.isDirectory) {
    listing.append(" <DIR>    ");
    return;
  }
  unsigned long long size = std::min<unsigned long long>(details.size, 9999999999ULL);
  char columns[10];
  std::fill(std::begin(columns), std::end(columns), ' ');
  size_t at = sizeof columns;
  do {
    columns[--at] = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size > 0);
  listing.append(columns, sizeof columns);
}

// Entries of one folder mostly share a few times: each is turned into text once.
class TimeTexts {
 public:
  const std::string& Of(std::time_t modified) {
    if (!known_ || modified != last_) {
      text_ = DateAndTime(modified);
      last_ = modified;
      known_ = true;
    }
    return text_;
  }

 private:
  bool known_ = false;
  std::time_t last_ = 0;
  std::string text_;
};

void AppendEntryLine(std::string& listing, const DosEntry& entry, const EntryDetails& details,
                     TimeTexts& times) {
  listing.append(entry.name).append(8 - std::min<size_t>(entry.name.size(), 8), ' ');
  listing += ' ';
  listing.append(entry.extension).append(3 - std::min<size_t>(entry.extension.size(), 3), ' ');
  AppendSizeColumns(listing, details);
  listing.append(1, ' ').append(times.Of(details.modified)).append("\r\n");
}

// The heading names the folder, but only with characters that cannot make the lister take
// it for an entry, split it into items or end its pass.
std::string HeadingPath(std::string_view path) {
  std::string heading;
  for (const char c : path) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '/' || c == '.' || c == '_' || c == '~';
    heading += plain ? c : '_';
  }
  return heading;
}

std::string ListingOf(const DosFolder& folder, std::string_view pattern) {
  std::string listing = "\r\n Directory of " + HeadingPath(folder.Path()) + "\r\n\r\n";
  int files = 0;
  int directories = 0;
  unsigned long long bytes = 0;
  const DosPattern matcher(pattern);
  TimeTexts times;
  // Only what is listed is looked at more closely, all at once.
  std::vector<const DosEntry*> matching;
  const std::vector<DosEntry> dots = folder.DotEntries();
  for (const std::vector<DosEntry>* entries : {&dots, &folder.Entries()}) {
    for (const DosEntry& entry : *entries) {
      if (matcher.Matches(entry.name, entry.extension)) matching.push_back(&entry);
    }
  }
  const std::vector<std::optional<EntryDetails>> details = folder.DetailsOf(matching);
  listing.reserve(listing.size() + 41 * matching.size() + 96);
  for (size_t i = 0; i < matching.size(); ++i) {
    if (!details[i]) continue;  // gone since the folder was read
    AppendEntryLine(listing, *matching[i], *details[i], times);
    if (details[i]->isDirectory) {
      ++directories;
    } else {
      ++files;
      bytes += details[i]->size;
    }
  }

  char summary[96];
  std::snprintf(summary, sizeof summary, "%9d file(s) %14llu bytes\r\n%9d dir(s)\r\n", files, bytes,
                directories);
  listing.append(summary);
  return listing;
}

// The spec of a "dir" command line, or nullopt for any other command line.
std::optional<std::string_view> DirSpec(std::string_view commandLine) {
  const bool isDir = commandLine.size() >= 3 && (commandLine[0] == 'd' || commandLine[0] == 'D') &&
                     (commandLine[1] == 'i' || commandLine[1] == 'I') &&
                     (commandLine[2] == 'r' || commandLine[2] == 'R') &&
                     (commandLine.size() == 3 || commandLine[3] == ' ');
  if (!isDir) return std::nullopt;
  return commandLine.size() > 3 ? commandLine.substr(4) : std::string_view();
}

}  // namespace

std::string DirListing(const std::string& directory, std::string_view spec) {
  std::string listed = directory;
  std::string_view pattern = spec;
  const size_t separator = spec.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    listed = ResolveDosPath(directory, spec.substr(0, separator + 1));
    pattern = spec.substr(separator + 1);
  }
  return ListingOf(DosFolder(listed), pattern);
}

std::string DirListing(const DosFolder& folder, std::string_view spec) {
  if (spec.find_first_of("\\/") != std::string_view::npos) return DirListing(folder.Path(), spec);
  return ListingOf(folder, spec);
}

bool RunCommandLine(const std::string& directory, std::string_view commandLine,
                    ListingFile& output) {
  const std::optional<std::string_view> spec = DirSpec(commandLine);
  if (!spec) return false;
  // An empty directory is the process's own, as for every other name.
  return output.Replace(DirListing(ResolveDosPath(directory, ""), *spec));
}

bool RunCommandLine(const DosFolder& folder, std::string_view commandLine, ListingFile& output) {
  const std::optional<std::string_view> spec = DirSpec(commandLine);
  if (!spec) return false;
  return output.Replace(DirListing(folder, *spec));
}

}  // namespace cairnmill
