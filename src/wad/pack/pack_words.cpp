#include "wad/pack/pack_words.h"

#include <cctype>
#include <string_view>

#include "platform/safe_text.h"
#include "wad/map_name.h"

namespace cairnmill::pack {

namespace {

// The words of a failure, chosen by its kind; the reason adds the detail.
std::string Described(const WadFailure& failure) {
  switch (failure.kind) {
    case WadErrorKind::kCantRead:
      return "cannot read: " + failure.reason;
    case WadErrorKind::kDamaged:
      return "damaged WAD: " + failure.reason;
    case WadErrorKind::kCantWrite:
      return "cannot write: " + failure.reason;
    case WadErrorKind::kNotAWad:       // "not an IWAD or PWAD"
    case WadErrorKind::kLevelMissing:  // "no level MAP07 (for slot E1M1)"
    case WadErrorKind::kOutOfMemory:   // "out of memory"
    case WadErrorKind::kInterrupted:
    case WadErrorKind::kNotAnIwad:  // these name no file: the reason is the whole message
    case WadErrorKind::kResourceClash:
    case WadErrorKind::kResourcesMissing:
    case WadErrorKind::kBadRecipe:
    case WadErrorKind::kBadImport:
    case WadErrorKind::kBadMedia:
    case WadErrorKind::kRuleNotWritten:
      break;
  }
  return failure.reason;
}

// For a file that cannot be found whose name ends in ":" and something like a level name
// that is none (wad:E1M10): the colon was read as part of the name, which is said.
std::string NotALevelHint(const WadFailure& failure, const std::string& shownFile) {
  if (failure.kind != WadErrorKind::kCantRead) return "";
  const size_t colon = shownFile.rfind(':');
  if (colon == std::string::npos) return "";
  const std::string tail = shownFile.substr(colon + 1);
  if (!MapName::IsEngineSpelling(tail) || MapName::Parse(tail)) return "";
  return " (" + tail +
         " is no level name: ExMy takes x and y 1 to 9, MAPxx 01 to 99; so \":" + tail +
         "\" was read as part of the file name)";
}

// The batch tool's options and the slot-file keys that say the same. A message that
// already names both keeps the key alone; so the longer spellings come first. A new
// option: its flag and its key, as both tools' manuals give them.
struct Spelling {
  std::string_view flag;
  std::string_view key;
};
constexpr Spelling kSpellings[] = {
    {"--with-resources, or resources = yes in a slot file", "resources = yes"},
    {"--iwad IWAD, or iwad = FILE in a slot file", "iwad = FILE"},
    {"(--iwad names the game's main file)", "(the iwad = line names the game's main file)"},
    {"--with-resources", "resources = yes"},
    {"--rename-clashes", "rename-clashes = yes"},
    {"--end-after-last", "end = after-last"},
    {"--umapinfo", "umapinfo = yes"},
    {"--strict", "strict = yes"},
    {"--complevel auto", "complevel = auto"},
    {"--iwad IWAD", "iwad = FILE"},
    {"--iwad FILE", "iwad = FILE"},
};

}  // namespace

std::string FailureWords(const WadFailure& failure, const std::string& shownFile) {
  if (failure.file.empty()) return failure.reason;
  return QuotedName(shownFile) + ": " + Described(failure) + NotALevelHint(failure, shownFile);
}

std::string InSlotFileWords(std::string text) {
  for (const Spelling& spelling : kSpellings) {
    for (size_t at = text.find(spelling.flag); at != std::string::npos;
         at = text.find(spelling.flag, at + spelling.key.size())) {
      // A longer flag that starts the same ("--iwad" in "--iwads") is another word.
      const size_t end = at + spelling.flag.size();
      if (end < text.size() &&
          (std::isalnum(static_cast<unsigned char>(text[end])) != 0 || text[end] == '-')) {
        continue;
      }
      text.replace(at, spelling.flag.size(), spelling.key);
    }
  }
  return text;
}

}  // namespace cairnmill::pack
