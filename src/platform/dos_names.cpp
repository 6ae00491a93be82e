#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_set>

#include "platform/paths.h"
#include "platform/process_info.h"
#include "platform/text.h"

namespace cairnmill {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return UpperCased(x) == UpperCased(y);
         });
}

// The characters DOS allows in a name besides letters and digits. Leaving out ",", '"'
// and ":" also keeps a listing line readable by the lister.
bool DosAllows(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool AllDosAllowed(std::string_view text) {
  return std::all_of(text.begin(), text.end(), DosAllows);
}

// An alias's stem: upper case, blanks and dots gone, other characters DOS refuses as "_".
std::string AliasPart(std::string_view text) {
  std::string part;
  for (const char c : text) {
    if (c == ' ' || c == '.') continue;
    part += DosAllows(c) ? UpperCased(c) : '_';
  }
  return part;
}

struct AliasStem {
  std::string base;       // at most six characters
  std::string extension;  // at most three characters
};

AliasStem StemOf(std::string_view longName) {
  const size_t dot = longName.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > 0;
  std::string base = AliasPart(hasExtension ? longName.substr(0, dot) : longName);
  std::string extension = hasExtension ? AliasPart(longName.substr(dot + 1)) : std::string();
  if (base.empty()) base = "_";
  return AliasStem{base.substr(0, 6), extension.substr(0, 3)};
}

std::string AliasName(const AliasStem& stem, int number) {
  const std::string suffix = "~" + std::to_string(number);
  const size_t room = suffix.size() < 8 ? 8 - suffix.size() : 0;
  std::string alias = stem.base.substr(0, room) + suffix;
  if (!stem.extension.empty()) alias += "." + stem.extension;
  return alias;
}

// What a path part means once the blanks DOS does not keep are gone: those at either
// end and those before a ".".
std::string TidyPart(std::string_view part) {
  std::string tidy;
  std::string pendingBlanks;
  for (const char c : part) {
    if (c == ' ') {
      if (!tidy.empty()) pendingBlanks += c;
      continue;
    }
    if (c != '.') tidy += pendingBlanks;
    pendingBlanks.clear();
    tidy += c;
  }
  return tidy;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::vector<std::string> EntryNames(const std::string& directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::string ResolvePart(const std::string& directory, const std::string& part,
                        const std::string& leftOut) {
  struct stat info {};
  if (lstat(JoinPath(directory, part).c_str(), &info) == 0) return part;

  const std::string leftOutName =
      FolderOf(leftOut) == directory ? leftOut.substr(leftOut.rfind('/') + 1) : "";
  std::vector<std::string> caseMatches;
  for (const std::string& name : EntryNames(directory)) {
    if (name != leftOutName && EqualsIgnoringCase(name, part)) caseMatches.push_back(name);
  }
  if (caseMatches.size() == 1) return caseMatches.front();

  const DosFolder folder(directory, leftOutName);
  for (const DosEntry& entry : folder.Entries()) {
    if (EqualsIgnoringCase(entry.ShortName(), part)) return entry.longName;
  }
  return part;
}

std::string ProcessWorkingDirectory() {
  const std::string directory = WorkingDirectory();
  return directory.empty() ? "/" : directory;
}

// "*" any run of characters, "?" one character, or none at the end of the name or the
// extension, as DOS pads them (so "DOOM?.WAD" finds DOOM.WAD, "????????.???" every
// name); the pattern already upper case, the text compared as if it were.
bool GlobMatches(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  size_t starPattern = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == UpperCased(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starText = t;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

}  // namespace

bool FitsDos83(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8 || !AllDosAllowed(base)) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view extension = name.substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 && AllDosAllowed(extension);
}

std::vector<std::string> DosShortNames(const std::vector<std::string>& sortedLongNames) {
  std::vector<std::string> shortNames(sortedLongNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(sortedLongNames.size());
  // Names that fit claim their own form first, so no alias can take it from them.
  for (size_t i = 0; i < sortedLongNames.size(); ++i) {
    if (!FitsDos83(sortedLongNames[i])) continue;
    const std::string upper = UpperCased(sortedLongNames[i]);
    if (taken.insert(upper).second) shortNames[i] = upper;
  }
  std::map<std::string, int> nextNumber;
  for (size_t i = 0; i < sortedLongNames.size(); ++i) {
    if (!shortNames[i].empty()) continue;
    const AliasStem stem = StemOf(sortedLongNames[i]);
    int& number = nextNumber.try_emplace(stem.base + "." + stem.extension, 1).first->second;
    while (!taken.insert(AliasName(stem, number)).second) ++number;
    shortNames[i] = AliasName(stem, number++);
  }
  return shortNames;
}

DosFolder::DosFolder(const std::string& directory, std::string_view leftOut) : path_(directory) {
  descriptor_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) return;
  const int listed = dup(descriptor_);
  DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    if (listed >= 0) close(listed);
    return;
  }
  const std::unique_ptr<DIR, DirCloser> closer(dir);
  while (const dirent* found = readdir(dir)) {
    if (found->d_name[0] == '.') continue;  // hidden, and "." and ".."
    if (found->d_name == leftOut) continue;
    DosEntry entry;
    entry.longName = found->d_name;
    if (found->d_type == DT_REG || found->d_type == DT_DIR) {
      entry.isDirectory = found->d_type == DT_DIR;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      // What a link points to, or what a file system that keeps no type holds.
      if (!ReadDetails(entry)) continue;
    } else {
      continue;  // devices, pipes, sockets
    }
    entries_.push_back(std::move(entry));
  }
  GiveShortNames();
}

void DosFolder::GiveShortNames() {
  // Sorting places rather than the entries themselves keeps a big folder's sorts cheap.
  std::vector<uint32_t> order(entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  auto byShortName = [this](uint32_t a, uint32_t b) {
    return std::tie(entries_[a].name, entries_[a].extension) <
           std::tie(entries_[b].name, entries_[b].extension);
  };
  auto take = [](DosEntry& entry, const std::string& shortName) {
    const size_t dot = shortName.find('.');
    entry.name = shortName.substr(0, dot);
    entry.extension = dot == std::string::npos ? std::string() : shortName.substr(dot + 1);
  };
  // Mostly every name fits 8.3 and no two differ in case only: each is its own short name,
  // whatever order the names come in.
  const bool allFit = std::all_of(entries_.begin(), entries_.end(),
                                  [](const DosEntry& entry) { return FitsDos83(entry.longName); });
  bool twins = !allFit;
  if (allFit) {
    for (DosEntry& entry : entries_) take(entry, UpperCased(entry.longName));
    std::sort(order.begin(), order.end(), byShortName);
    for (size_t i = 1; i < order.size() && !twins; ++i) {
      twins = !byShortName(order[i - 1], order[i]);
    }
  }
  if (twins) {
    // Aliases and case twins are numbered in the order of the long names.
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
      return entries_[a].longName < entries_[b].longName;
    });
    std::vector<std::string> longNames;
    longNames.reserve(entries_.size());
    for (const uint32_t i : order) longNames.push_back(entries_[i].longName);
    const std::vector<std::string> shortNames = DosShortNames(longNames);
    for (size_t i = 0; i < order.size(); ++i) take(entries_[order[i]], shortNames[i]);
    std::sort(order.begin(), order.end(), byShortName);
  }
  std::vector<DosEntry> sorted;
  sorted.reserve(entries_.size());
  for (const uint32_t i : order) sorted.push_back(std::move(entries_[i]));
  entries_ = std::move(sorted);
}

DosFolder::~DosFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool DosFolder::ReadDetails(DosEntry& entry) const {
  if (entry.detailsRead) return true;
  struct stat info {};
  if (descriptor_ < 0 || fstatat(descriptor_, entry.longName.c_str(), &info, 0) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return false;
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.size = entry.isDirectory ? 0 : static_cast<uint64_t>(info.st_size);
  entry.modified = info.st_mtime;
  entry.detailsRead = true;
  return true;
}

std::vector<DosEntry> DosFolder::DotEntries() const {
  std::vector<DosEntry> dots;
  struct stat info {};
  if (descriptor_ < 0 || path_ == "/" || fstat(descriptor_, &info) != 0) return dots;
  dots.push_back(DosEntry{".", ".", "", true, 0, info.st_mtime, true});
  // The parent as the path names it, as a DOS prompt would climb to it.
  if (stat(NormalisePath(path_ + "/..").c_str(), &info) == 0) {
    dots.push_back(DosEntry{"..", "..", "", true, 0, info.st_mtime, true});
  }
  return dots;
}

std::vector<DosEntry> ReadDosDirectory(const std::string& directory, std::string_view leftOut) {
  const DosFolder folder(directory, leftOut);
  std::vector<DosEntry> entries;
  entries.reserve(folder.Entries().size());
  for (DosEntry entry : folder.Entries()) {
    if (folder.ReadDetails(entry)) entries.push_back(std::move(entry));
  }
  return entries;
}

DosPattern::DosPattern(std::string_view pattern) {
  std::string cleaned;
  for (const char c : pattern) {
    if (c != ' ') cleaned += UpperCased(c);
  }
  matchesAll_ = cleaned.empty();
  const size_t dot = cleaned.find('.');
  name_ = cleaned.substr(0, dot);
  extension_ = dot == std::string::npos ? "*" : cleaned.substr(dot + 1);
}

bool DosPattern::Matches(std::string_view name, std::string_view extension) const {
  if (matchesAll_) return true;
  return GlobMatches(name_, name) && GlobMatches(extension_, extension);
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name,
                       std::string_view extension) {
  return DosPattern(pattern).Matches(name, extension);
}

std::string ResolveDosPath(const std::string& directory, std::string_view name,
                           const std::string& leftOut) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    parts.push_back(TidyPart(name.substr(start, end - start)));
    start = end + 1;
  }
  std::string path = (parts.size() > 1 && parts.front().empty())
                         ? std::string("/")
                         : NormalisePath(directory.empty() ? ProcessWorkingDirectory() : directory);
  for (const std::string& part : parts) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      path = NormalisePath(path + "/..");
      continue;
    }
    path = JoinPath(path, ResolvePart(path, part, leftOut));
  }
  return path;
}

}  // namespace cairnmill
