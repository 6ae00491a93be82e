#include "platform/case_twin.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/text.h"

namespace cairnmill {

namespace {

bool SameButForCase(std::string_view a, const char* b) {
  const size_t length = std::strlen(b);
  if (length != a.size()) return false;
  for (size_t i = 0; i < length; ++i) {
    if (UpperCased(a[i]) != UpperCased(b[i])) return false;
  }
  return true;
}

bool IsFileOrFolder(const struct stat& info) {
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

// A regular file or a directory, as the entry's kind in the folder says, or its target's
// where the folder does not tell (a link, a file system without entry kinds).
bool IsFileOrFolder(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return fstatat(folder, entry.d_name, &info, 0) == 0 && IsFileOrFolder(info);
}

// The most letters a name is spelt out for: 2^16 look-ups take some tens of milliseconds.
constexpr size_t kMostLettersToSpell = 16;

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Closes the folder's descriptor.
std::optional<std::string> TwinByReadingNames(int folder, std::string_view name) {
  DIR* const names = fdopendir(folder);
  if (names == nullptr) {
    close(folder);
    return std::nullopt;
  }
  std::optional<std::string> twin;
  while (const dirent* entry = readdir(names)) {
    if (entry->d_name[0] == '.' || !SameButForCase(name, entry->d_name)) continue;
    if (name == entry->d_name || !IsFileOrFolder(folder, *entry)) continue;
    if (!twin || std::strcmp(entry->d_name, twin->c_str()) < 0) twin = entry->d_name;
  }
  closedir(names);
  return twin;
}

// The places of a name's letters, or nullopt where the name is not to be spelt out: it has
// too many letters, or a look-up could find what no entry's name holds (a "/" would reach
// into a subfolder, a NUL cut the name short, and a file system that normalises Unicode
// could open an entry whose bytes differ from a name with bytes beyond ASCII).
std::optional<std::vector<size_t>> LetterPlaces(std::string_view name) {
  std::vector<size_t> places;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte == '/' || byte == '\0' || byte >= 0x80) return std::nullopt;
    if (IsAsciiLetter(name[i])) places.push_back(i);
  }
  if (places.size() > kMostLettersToSpell) return std::nullopt;
  return places;
}

// What asking by spelling found: `told` false where only the folder's names can tell.
struct SpellingAnswer {
  bool told = false;
  std::optional<std::string> twin;
};

bool SameEntry(int folder, const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return fstatat(folder, a.c_str(), &first, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstatat(folder, b.c_str(), &second, AT_SYMLINK_NOFOLLOW) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The spellings in byte order (an upper-case letter sorts before its lower case, so
// counting up with the first letter as the highest bit, 0 for upper, climbs that order):
// the first that names a file or a folder is the twin.
SpellingAnswer TwinByAskingSpellings(int folder, std::string_view name,
                                     const std::vector<size_t>& letters) {
  std::string spelling(name);
  const uint64_t count = uint64_t{1} << letters.size();
  for (uint64_t k = 0; k < count; ++k) {
    for (size_t i = 0; i < letters.size(); ++i) {
      const bool lower = (k >> (letters.size() - 1 - i) & 1) != 0;
      char& c = spelling[letters[i]];
      c = lower ? LowerCased(c) : UpperCased(c);
    }
    if (spelling == name) continue;
    struct stat info {};
    if (fstatat(folder, spelling.c_str(), &info, 0) != 0) {
      if (errno == ENOENT) continue;
      return {};  // not searchable, a loop of links...: the names still tell
    }
    if (!IsFileOrFolder(info)) continue;
    // A folder that ignores case opens one entry by every spelling, the one the name itself
    // opens (no twin), and only a read shows its name as stored; a hard link looks alike.
    if (SameEntry(folder, spelling, std::string(name))) return {};
    return {true, spelling};
  }
  return {true, std::nullopt};
}

// Whether asking every spelling costs less than reading the folder. An entry takes some
// 32 bytes of a folder's size on ext4, btrfs and tmpfs, and a look-up costs about as much
// as reading eight entries (a first one, before the kernel keeps the answer, more).
bool SpellingsAreCheaper(int folder, size_t letters) {
  struct stat info {};
  if (fstat(folder, &info) != 0) return false;
  const uint64_t spellings = uint64_t{1} << letters;
  return spellings * 256 <= static_cast<uint64_t>(std::max<off_t>(info.st_size, 0));
}

}  // namespace

std::optional<std::string> CaseTwinIn(const std::string& folder, std::string_view name,
                                      TwinSearch search) {
  if (name.empty() || name.front() == '.') return std::nullopt;
  const int descriptor =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  const std::optional<std::vector<size_t>> letters = LetterPlaces(name);
  const bool asking =
      letters &&
      (search == TwinSearch::kAskingSpellings ||
       (search == TwinSearch::kCheapest && SpellingsAreCheaper(descriptor, letters->size())));
  if (asking) {
    const SpellingAnswer answer = TwinByAskingSpellings(descriptor, name, *letters);
    if (answer.told) {
      close(descriptor);
      return answer.twin;
    }
  }
  return TwinByReadingNames(descriptor, name);
}

}  // namespace cairnmill
