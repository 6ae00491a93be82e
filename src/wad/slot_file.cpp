/*
 * Reads a slot file into its slots, options and imports, and writes it back with as little changed
 * as possible. The parser takes one line at a time and stops at the first error; it keeps each
 * line's text and line end, and marks those that hold a slot or the output. SlotFileText walks
 * these kept lines, replacing or dropping only the marked ones. The setting helpers go through
 * VisitSettings, so the keys are not listed a second time here.
 */
#include "wad/slot_file.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include "platform/text.h"
#include "wad/compat_level.h"

namespace cairnmill {

namespace {

constexpr std::string_view kOutputKey = "output";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The keys a slot file knows, as the message about an unknown one lists them.
std::string KnownKeys() {
  std::string keys = std::string(kOutputKey) + ", iwad";
  const GivenSettings none;
  // Only the key names matter here, so an empty GivenSettings serves for both arguments.
  VisitSettings(none, none, [&keys](std::string_view key, const auto&, const auto&) {
    keys += ", " + std::string(key);
  });
  return keys;
}

// A line's text before its first "=" and after it, each without its blanks.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyValue> SplitAtEquals(std::string_view line) {
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyValue{TrimBlanks(line.substr(0, equals), kSpacesAndTabs),
                  TrimBlanks(line.substr(equals + 1), kSpacesAndTabs)};
}

// Keys are words of letters and "-"; a slot's target (E1M1, MAP07) never is one.
bool IsKeyWord(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

bool SameSlot(const SlotArgument& a, const SlotArgument& b) {
  return a.target == b.target && a.file == b.file && a.source == b.source &&
         a.levelName == b.levelName;
}

std::string OutputLine(const std::string& output) {
  return std::string(kOutputKey) + " = " + output;
}

// Good for one Parse, which moves file_ out on success. It holds shownName by reference, so the
// name must outlive the parser.
class SlotFileParser {
 public:
  explicit SlotFileParser(const std::string& shownName) : shownName_(shownName) {}

  SlotFileReading Parse(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
      file_.byteOrderMark = true;
    }
    int number = 0;
    bool endSeen = false;
    // Ends when no text is left: "a\n" is one line, not two, and an empty file reads as no lines
    // without an error.
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      std::string lineEnd = end == std::string_view::npos ? "" : "\n";
      // The CR belongs to the line end, not the text: "a\r\n" gives "a" and "\r\n", and a last
      // line "a\r" gives "a" and "\r".
      if (line.ends_with('\r')) {
        line.remove_suffix(1);
        lineEnd.insert(0, "\r");
      }
      // The first end holding a "\n" becomes the file's; a lone CR can only close the last line
      // and does not count.
      if (!endSeen && !lineEnd.empty() && lineEnd != "\r") {
        file_.lineEnd = lineEnd;
        endSeen = true;
      }
      if (!Take(line, std::move(lineEnd), ++number)) return {std::nullopt, error_};
    }
    return {std::move(file_), std::nullopt};
  }

 private:
  bool Take(std::string_view line, std::string end, int number) {
    // Kept before anything is checked, so that lines.back() is the current line when a slot or the
    // output marks it below.
    file_.lines.push_back(SlotFileLine{std::string(line), std::move(end), std::nullopt, false});
    const std::string_view content = TrimBlanks(line, kSpacesAndTabs);
    // Comes before the comment test, so a zero byte is an error in a comment too.
    if (content.find('\0') != std::string_view::npos) return Fail(number, "holds a zero byte");
    if (content.empty() || content.starts_with('#')) return true;
    ImportLineReading import = ParseImportLine(content, shownName_ + ":" + std::to_string(number));
    if (import.isImport) {
      if (!import.line) return Fail(number, *import.error);
      file_.imports.push_back(std::move(*import.line));
      return true;
    }
    const std::optional<KeyValue> pair = SplitAtEquals(content);
    // Keys match in either case, "IWAD" as "iwad". A target such as E1M1 holds digits, fails
    // IsKeyWord and goes on to be read as a slot.
    if (pair && IsKeyWord(pair->key)) return TakeKey(LowerCased(pair->key), pair->value, number);
    // "E1M1 = a.wad" reads as "E1M1=a.wad".
    const std::string slotText =
        pair ? std::string(pair->key) + "=" + std::string(pair->value) : std::string(content);
    std::optional<SlotArgument> slot = ParseSlot(slotText);
    if (!slot || slot->file.empty()) {
      return Fail(number, "not a slot: " + std::string(content) +
                              " (expected SLOT=FILE[:LEVEL][:\"Name\"] or output = FILE)");
    }
    if (slot->levelName && slot->levelName->empty()) return Fail(number, "empty level name");
    const auto [earlier, fresh] = firstLine_.emplace(slot->target, number);
    if (!fresh) {
      return Fail(number, "slot " + slot->target.Text() + " given more than once (first on line " +
                              std::to_string(earlier->second) + ")");
    }
    // The line gets a copy, for SlotFileText to compare with later; the slot itself is moved only
    // after that.
    file_.lines.back().slot = slot;
    file_.slots.push_back(std::move(*slot));
    return true;
  }

  bool TakeKey(const std::string& key, std::string_view value, int number) {
    if (key == kOutputKey) return TakeOutput(value, number);
    if (key == "iwad") {
      if (value.empty()) return Fail(number, "iwad needs a file name");
      if (file_.options.iwad) return Fail(number, "iwad given more than once");
      file_.options.iwad = std::string(value);
      return true;
    }
    if (!IsSettingKey(key)) {
      return Fail(number, "unknown key " + key + " (the keys are " + KnownKeys() + ")");
    }
    if (auto problem = SettingValueProblem(key, value)) return Fail(number, key + " " + *problem);
    // "end" takes one word: said twice, it says nothing new.
    if (key != "end" && SettingGiven(file_.options, key))
      return Fail(number, key + " given more than once");
    SetSetting(file_.options, key, value);
    return true;
  }

  bool TakeOutput(std::string_view output, int number) {
    if (output.empty()) return Fail(number, "output needs a file name");
    if (file_.output) return Fail(number, "output given more than once");
    file_.output = std::string(output);
    file_.lines.back().isOutput = true;
    return true;
  }

  // Returns false so that a caller can record the error and stop in one statement.
  bool Fail(int number, std::string message) {
    error_ = SlotFileError{shownName_, number, std::move(message)};
    return false;
  }

  const std::string& shownName_;
  SlotFile file_;
  SlotFileError error_;
  std::map<MapName, int> firstLine_;
};

}  // namespace

bool IsSettingKey(std::string_view key) {
  bool known = false;
  const GivenSettings none;
  VisitSettings(none, none, [&](std::string_view each, const auto&, const auto&) {
    known = known || each == key;
  });
  return known;
}

// Expects a key that IsSettingKey knows: any key without a rule of its own is held to yes or no.
// Case is ignored for complevel alone, so "Boom" passes and "YES" does not.
std::optional<std::string> SettingValueProblem(std::string_view key, std::string_view value) {
  if (key == "complevel") {
    const std::string level = LowerCased(value);
    if (level != "auto" && !compat::ParseCompLevel(level))
      return "takes auto, vanilla, boom, mbf or mbf21";
    return std::nullopt;
  }
  if (key == "end") {
    if (value != "after-last") return "takes after-last";
    return std::nullopt;
  }
  if (value != "yes" && value != "no") return "takes yes or no";
  return std::nullopt;
}

// Checks nothing itself: any value but "no" turns a yes-or-no field on, so SettingValueProblem has
// to pass the value first. An unknown key changes nothing.
void SetSetting(GivenSettings& settings, std::string_view key, std::string_view value) {
  VisitSettings(settings, settings, [&](std::string_view each, auto& field, auto&) {
    if (each != key) return;
    // The visitor is compiled for each field type, so the choice between flag and text has to be
    // made at compile time.
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<bool>>) {
      field = value != "no";  // "yes", or the one word "end" takes
    } else {
      field = LowerCased(value);
    }
  });
}

std::string SlotFileError::Text() const {
  return file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + message;
}

SlotFileReading ParseSlotFile(std::string_view text, const std::string& shownName) {
  return SlotFileParser(shownName).Parse(text);
}

std::string SlotFileText(const SlotFile& file, const std::vector<SlotArgument>& slots,
                         const std::optional<std::string>& output) {
  // Slots not yet matched to a line of the file, pointing into `slots`. Each match is erased, so
  // what remains after the loop is new.
  std::map<MapName, const SlotArgument*> wanted;
  for (const SlotArgument& slot : slots) wanted[slot.target] = &slot;
  std::string text(file.byteOrderMark ? kByteOrderMark : "");
  const std::string& newEnd = file.lineEnd;
  // A line is ended as it was. A last line whose end ends no line (none, or a lone CR)
  // gets the file's line end once another follows it: where that end begins in `text`.
  std::optional<size_t> openAt;
  // For a last line "a" without an end, openAt is 1. Adding "b" cuts the text back to "a", then
  // appends the file's line end and "b". If nothing follows, the old end stays as it was.
  const auto add = [&text, &openAt, &newEnd](std::string_view line, std::string_view end) {
    if (openAt) {
      text.resize(*openAt);
      text += newEnd;
    }
    text += line;
    openAt.reset();
    if (!end.ends_with('\n')) openAt = text.size();
    text += end;
  };
  // A file that had no output line gets one at the top, ahead of its comments but after the
  // byte-order mark.
  if (output && !file.output) add(OutputLine(*output), newEnd);
  for (const SlotFileLine& line : file.lines) {
    if (line.isOutput) {
      if (!output) continue;
      if (*output == file.output) {
        add(line.text, line.end);
      } else {
        // A changed last line that had no line end is still written without one.
        add(OutputLine(*output), line.end.empty() ? "" : newEnd);
      }
      continue;
    }
    if (!line.slot) {
      add(line.text, line.end);
      continue;
    }
    const auto found = wanted.find(line.slot->target);
    // A slot no longer given takes its whole line with it, line end included.
    if (found == wanted.end()) continue;
    if (SameSlot(*found->second, *line.slot)) {
      add(line.text, line.end);
    } else {
      add(SlotText(*found->second), line.end.empty() ? "" : newEnd);
    }
    wanted.erase(found);
  }
  // Goes through `slots` rather than the map, which is sorted by target, to keep the order given.
  for (const SlotArgument& slot : slots) {
    if (wanted.contains(slot.target)) add(SlotText(slot), newEnd);
  }
  return text;
}

}  // namespace cairnmill
