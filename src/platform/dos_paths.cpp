// The DOS names' patterns and paths: a "dir" pattern matched against 8.3 names, and the
// POSIX path a DOS-style name resolves to, part by part, through the listings of its folders.
#include <algorithm>

#include "platform/dos_names.h"
#include "platform/listed_folder.h"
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

std::string ResolvePart(const std::string& directory, const std::string& part,
                        const std::string& leftOut) {
  if (AnythingAt(JoinPath(directory, part))) return part;

  const std::string leftOutName =
      FolderOf(leftOut) == directory ? leftOut.substr(leftOut.rfind('/') + 1) : "";
  std::vector<std::string> caseMatches;
  for (const std::string& name : EntryNamesIn(directory)) {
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
  // A drive ("C:\\...") names its root where the system has drives.
  const std::optional<std::string> root =
      parts.size() > 1 ? RootNamedBy(parts.front()) : std::nullopt;
  if (root) {
    path = *root;
    parts.erase(parts.begin());
  }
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
