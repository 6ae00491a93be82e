#include "platform/dos_names.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/listed_folder.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/work_shares.h"

namespace cairnmill {

namespace {

// The 8.3 names of sortedLongNames as DosShortNames gives them, where each name with a
// system 8.3 name of its own (systemNames, by the same places, or empty) keeps that one.
std::vector<std::string> ShortNamesKeeping(const std::vector<std::string>& sortedLongNames,
                                           const std::vector<std::string>& systemNames);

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

// An entry's details as it holds them, or as the system tells.
std::optional<EntryDetails> DetailsIn(const ListedFolder* folder, const DosEntry& entry) {
  if (entry.detailsRead) return EntryDetails{entry.isDirectory, entry.size, entry.modified};
  if (folder == nullptr || !folder->IsOpen()) return std::nullopt;
  return folder->DetailsOf(entry.longName);
}

void GiveDetails(DosEntry& entry, const EntryDetails& details) {
  entry.isDirectory = details.isDirectory;
  entry.size = details.size;
  entry.modified = details.modified;
  entry.detailsRead = true;
}

// The characters of a name part from the most significant byte down, upper case, padded
// with zeros: words compare as the parts do as texts, for parts no longer than the word.
template <typename Word>
Word PackedPart(std::string_view part) {
  Word word = 0;
  for (size_t i = 0; i < sizeof(Word); ++i) {
    const char c = i < part.size() ? UpperCased(part[i]) : '\0';
    word = static_cast<Word>(word << 8 | static_cast<unsigned char>(c));
  }
  return word;
}

// An entry's 8.3 name as a sort key: comparing keys compares the names, then the
// extensions, without touching a string.
struct ShortNameKey {
  uint64_t name = 0;
  uint32_t extension = 0;
  uint32_t place = 0;  // the entry's place in the read

  bool SameName(const ShortNameKey& other) const {
    return name == other.name && extension == other.extension;
  }
  bool operator<(const ShortNameKey& other) const {
    return name != other.name ? name < other.name : extension < other.extension;
  }
};

// NAME and EXT of NAME.EXT, as given (not yet upper case).
std::pair<std::string_view, std::string_view> ShortNameParts(std::string_view shortName) {
  const size_t dot = shortName.find('.');
  if (dot == std::string_view::npos) return {shortName, {}};
  return {shortName.substr(0, dot), shortName.substr(dot + 1)};
}

// The places of the entries in the order of their 8.3 names (upper-cased as they are
// compared), which shortNameOf gives by place.
template <typename ShortNameOf>
std::vector<ShortNameKey> ShortNameOrder(size_t count, const ShortNameOf& shortNameOf) {
  std::vector<ShortNameKey> keys;
  keys.reserve(count);
  bool overlong = false;  // a part too long for its word: an alias numbered past 8 characters
  for (uint32_t place = 0; place < count; ++place) {
    const auto [name, extension] = ShortNameParts(shortNameOf(place));
    overlong = overlong || name.size() > 8 || extension.size() > 3;
    keys.push_back({PackedPart<uint64_t>(name), PackedPart<uint32_t>(extension), place});
  }
  if (!overlong) {
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  auto asTexts = [&shortNameOf](const ShortNameKey& key) {
    const auto [name, extension] = ShortNameParts(shortNameOf(key.place));
    return std::make_pair(UpperCased(name), UpperCased(extension));
  };
  std::sort(keys.begin(), keys.end(), [&asTexts](const ShortNameKey& a, const ShortNameKey& b) {
    return asTexts(a) < asTexts(b);
  });
  return keys;
}

// Whether two neighbours in the order have the same 8.3 name.
bool HoldsTwins(const std::vector<ShortNameKey>& order) {
  for (size_t i = 1; i < order.size(); ++i) {
    if (order[i - 1].SameName(order[i])) return true;
  }
  return false;
}

void StoreUpperCased(std::string& field, std::string_view text) {
  field.assign(text);
  for (char& c : field) c = UpperCased(c);
}

// The entries in the order given, each built in place once.
template <typename ShortNameOf>
std::vector<DosEntry> EntriesInOrder(const FolderRead& read, const std::vector<ShortNameKey>& order,
                                     const ShortNameOf& shortNameOf) {
  std::vector<DosEntry> entries(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t place = order[i].place;
    const FoundEntry& found = read.entries[place];
    DosEntry& entry = entries[i];
    entry.longName.assign(read.LongName(found));
    const auto [name, extension] = ShortNameParts(shortNameOf(place));
    StoreUpperCased(entry.name, name);
    StoreUpperCased(entry.extension, extension);
    entry.isDirectory = found.isDirectory;
    if (found.detailsRead) GiveDetails(entry, read.DetailsOf(place));
  }
  return entries;
}

// The aliases and case twins' names of the entries, by place: numbered in the order of
// the long names.
std::vector<std::string> AliasedShortNames(const FolderRead& read) {
  std::vector<uint32_t> byLongName(read.entries.size());
  for (size_t i = 0; i < byLongName.size(); ++i) byLongName[i] = static_cast<uint32_t>(i);
  std::sort(byLongName.begin(), byLongName.end(),
            [&read](uint32_t a, uint32_t b) { return read.LongName(a) < read.LongName(b); });
  std::vector<std::string> longNames;
  std::vector<std::string> systemNames;
  longNames.reserve(byLongName.size());
  for (const uint32_t place : byLongName) {
    longNames.emplace_back(read.LongName(place));
    if (!read.systemShortNames.empty()) systemNames.push_back(read.systemShortNames[place]);
  }
  std::vector<std::string> sortedShortNames = ShortNamesKeeping(longNames, systemNames);
  std::vector<std::string> shortNames(byLongName.size());
  for (size_t i = 0; i < byLongName.size(); ++i)
    shortNames[byLongName[i]] = std::move(sortedShortNames[i]);
  return shortNames;
}

// The entries read with their 8.3 names (and aliases), sorted by them.
std::vector<DosEntry> SortedByShortName(const FolderRead& read) {
  // Mostly every name fits 8.3 and no two differ in case only: each is its own short name.
  const auto ownName = [&read](uint32_t place) { return read.LongName(place); };
  const bool allFit =
      read.systemShortNames.empty() &&
      std::all_of(read.entries.begin(), read.entries.end(),
                  [&read](const FoundEntry& entry) { return FitsDos83(read.LongName(entry)); });
  if (allFit) {
    const std::vector<ShortNameKey> order = ShortNameOrder(read.entries.size(), ownName);
    if (!HoldsTwins(order)) return EntriesInOrder(read, order, ownName);
  }
  const std::vector<std::string> aliases = AliasedShortNames(read);
  const auto alias = [&aliases](uint32_t place) { return std::string_view(aliases[place]); };
  return EntriesInOrder(read, ShortNameOrder(aliases.size(), alias), alias);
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
  return ShortNamesKeeping(sortedLongNames, {});
}

namespace {

std::vector<std::string> ShortNamesKeeping(const std::vector<std::string>& sortedLongNames,
                                           const std::vector<std::string>& systemNames) {
  std::vector<std::string> shortNames(sortedLongNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(sortedLongNames.size());
  // A file system that keeps 8.3 names of its own opens a file by them: the listing shows
  // the same, so a listed name and the system never mean two files.
  for (size_t i = 0; i < systemNames.size(); ++i) {
    if (systemNames[i].empty() || FitsDos83(sortedLongNames[i])) continue;
    const std::string upper = UpperCased(systemNames[i]);
    if (taken.insert(upper).second) shortNames[i] = upper;
  }
  // Names that fit claim their own form first, so no alias can take it from them.
  for (size_t i = 0; i < sortedLongNames.size(); ++i) {
    if (!shortNames[i].empty() || !FitsDos83(sortedLongNames[i])) continue;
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

}  // namespace

DosFolder::DosFolder(const std::string& directory, std::string_view leftOut)
    : path_(directory), listed_(std::make_unique<ListedFolder>(directory)) {
  if (!listed_->IsOpen()) return;
  const std::optional<FolderRead> read = listed_->Read(leftOut);
  if (read) entries_ = SortedByShortName(*read);
}

DosFolder::~DosFolder() = default;

std::optional<EntryDetails> DosFolder::DetailsOf(const DosEntry& entry) const {
  return DetailsIn(listed_.get(), entry);
}

std::vector<std::optional<EntryDetails>> DosFolder::DetailsOf(
    std::span<const DosEntry* const> entries) const {
  std::vector<std::optional<EntryDetails>> details(entries.size());
  InShares(entries.size(), [&](size_t from, size_t to) {
    // Each share after the first asks through a hold of its own, where that helps.
    const std::unique_ptr<ListedFolder> own =
        from == 0 || !listed_->IsOpen() ? nullptr : listed_->ForAnotherThread();
    const ListedFolder* folder = own ? own.get() : listed_.get();
    for (size_t i = from; i < to; ++i) details[i] = DetailsIn(folder, *entries[i]);
  });
  return details;
}

bool DosFolder::ReadDetails(DosEntry& entry) const {
  const std::optional<EntryDetails> details = DetailsOf(entry);
  if (!details) return false;
  GiveDetails(entry, *details);
  return true;
}

std::vector<DosEntry> DosFolder::DotEntries() const {
  std::vector<DosEntry> dots;
  if (!listed_->IsOpen() || path_ == "/") return dots;
  const std::optional<std::time_t> modified = listed_->Modified();
  if (!modified) return dots;
  dots.push_back(DosEntry{".", ".", "", true, 0, *modified, true});
  // The parent as the path names it, as a DOS prompt would climb to it.
  if (const std::optional<std::time_t> parentModified =
          ModifiedTimeOf(NormalisePath(path_ + "/.."))) {
    dots.push_back(DosEntry{"..", "..", "", true, 0, *parentModified, true});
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

}  // namespace cairnmill
