/*
 * Splits a DEHACKED patch into named changes and joins the changes of several patches into one
 * text. PatchReader moves one cursor, `at_`, through the text, and each kind of change moves it
 * past what it has read; `section_` carries the current BEX section from line to line.
 * MergeDehacked reads every patch first, then files each change under its name, where a second
 * change of the same name is either dropped as equal or thrown as a clash.
 */
#include "wad/dehacked_patch.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/text.h"

namespace cairnmill {

namespace {

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The blocks a patch starts with a word and a number ("Thing 145 (Blob)").
constexpr std::array<std::string_view, 9> kNumberedBlocks{
    "thing", "frame", "sound", "ammo", "weapon", "pointer", "sprite", "cheat", "misc"};

// "Thing 145" for a line that starts a numbered block; a line with "=" sets a field
// ("Frame 300 = Scream" in [CODEPTR]).
std::optional<std::string> NumberedBlock(std::string_view line) {
  // The name is built in one fixed spelling, so "THING 145 (Blob)" and "thing 145" both give
  // "Thing 145" and two patches that touch it are seen to meet.
  if (line.find('=') != std::string_view::npos) return std::nullopt;
  const size_t space = line.find(' ');
  const std::string word = LowerCased(line.substr(0, space));
  bool known = false;
  for (const std::string_view block : kNumberedBlocks) known |= word == block;
  if (!known) return std::nullopt;
  // "Cheat 0" and "Misc 0" have no number that matters; "Thing" without one is no block.
  if (word == "cheat" || word == "misc") return UpperCased(word.substr(0, 1)) + word.substr(1);
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view rest = Trim(line.substr(space + 1));
  size_t digits = 0;
  while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
  if (digits == 0) return std::nullopt;
  return UpperCased(word.substr(0, 1)) + word.substr(1) + " " + std::string(rest.substr(0, digits));
}

struct Line {
  std::string_view text;  // without its line end
  size_t next;            // where the next line starts
};

// Holds only a view, so the text must outlive the reader. Read() moves the result out and can be
// called once per reader.
class PatchReader {
 public:
  explicit PatchReader(std::string_view text) : text_(text) {}

  DehackedPatch Read() {
    bool changed = false;
    while (at_ < text_.size()) {
      const size_t start = at_;
      const Line line = LineAt(at_);
      const std::string_view content = Trim(line.text);
      if (content.starts_with('[')) {
        // A "[" line without "]" leaves the section empty (npos + 1 is 0), and the lines after it
        // are then passed over.
        section_ = UpperCased(content.substr(0, content.find(']') + 1));
        at_ = line.next;
        changed = true;
        continue;
      }
      if (const auto block = NumberedBlock(content)) {
        section_.clear();
        ReadBlock(*block, start);
        changed = true;
        continue;
      }
      if (LowerCased(content).starts_with("text ")) {
        section_.clear();
        // When the counts do not fit, ReadText leaves the cursor alone, and the line falls through
        // to be treated like any unknown one, which moves the cursor on.
        if (ReadText(content, line.next)) {
          changed = true;
          continue;
        }
      }
      if (!section_.empty()) ReadSectionLine(content, line.text);
      if (!changed) patch_.header += std::string(line.text) + "\n";
      at_ = line.next;
    }
    return std::move(patch_);
  }

 private:
  Line LineAt(size_t at) const {
    const size_t end = text_.find('\n', at);
    if (end == std::string_view::npos) return {text_.substr(at), text_.size()};
    return {text_.substr(at, end - at), end + 1};
  }

  // A numbered block: its header line and the lines up to a blank one or the next block.
  void ReadBlock(const std::string& what, size_t start) {
    DehackedChange change{what, "", ""};
    Line line = LineAt(start);
    // The header line goes into `text` but not into `content`, so two patches that set the same
    // fields under "Thing 145 (Blob)" and "Thing 145 (Imp)" still count as alike.
    change.text = std::string(Trim(line.text)) + "\n";
    at_ = line.next;
    while (at_ < text_.size()) {
      line = LineAt(at_);
      const std::string_view content = Trim(line.text);
      // Stops without moving past this line, so that Read() sees it and can start the next block,
      // section or text from it.
      if (content.empty() || content.starts_with('[') || NumberedBlock(content) ||
          LowerCased(content).starts_with("text "))
        break;
      at_ = line.next;
      if (content.starts_with('#')) continue;
      change.text += std::string(content) + "\n";
      change.content += LowerCased(content) + "\n";
    }
    patch_.changes.push_back(std::move(change));
  }

  // "Text OLD NEW": OLD characters of the original text, then NEW of its replacement,
  // from the start of the next line, line ends included.
  bool ReadText(std::string_view header, size_t from) {
    const std::string numbers(header.substr(5));
    char* end = nullptr;
    const long oldLength = std::strtol(numbers.c_str(), &end, 10);
    const long newLength = std::strtol(end, nullptr, 10);
    // A missing first number parses as 0 and is refused here, while a new length of 0 is allowed
    // and replaces the text with nothing.
    if (oldLength <= 0 || newLength < 0) return false;
    const auto total = static_cast<size_t>(oldLength + newLength);
    if (from + total > text_.size()) return false;
    const std::string_view old = text_.substr(from, static_cast<size_t>(oldLength));
    const std::string_view replacement =
        text_.substr(from + static_cast<size_t>(oldLength), static_cast<size_t>(newLength));
    patch_.changes.push_back(DehackedChange{
        "Text " + std::string(old),
        std::string(header) + "\n" + std::string(old) + std::string(replacement) + "\n",
        std::string(replacement)});
    // Skips by length, not by lines, so replaced text that looks like a block header is not read
    // as one. For "Text 4 4" followed by "DOOMMOOD", the old text is "DOOM", the new one "MOOD",
    // and the cursor lands 8 characters on, then passes the line end.
    at_ = from + total;
    if (at_ < text_.size() && text_[at_] == '\n') ++at_;
    return true;
  }

  // A BEX line "KEY = VALUE" ([PARS]: "par 1 2 30", whose last number is the change).
  void ReadSectionLine(std::string_view content, std::string_view raw) {
    // The key is brought to one case so that patches meet on it, but the value keeps its own:
    // strings that differ only in capitals are different changes. In [PARS], "par 1 2 30" splits
    // at the last blank into "par 1 2" and "30".
    if (content.empty() || content.starts_with('#')) return;
    std::string key;
    std::string value;
    if (const size_t equals = content.find('='); equals != std::string_view::npos) {
      key = UpperCased(Trim(content.substr(0, equals)));
      value = std::string(Trim(content.substr(equals + 1)));
    } else if (section_ == "[PARS]") {
      const size_t last = content.find_last_of(" \t");
      if (last == std::string_view::npos) return;
      key = LowerCased(Trim(content.substr(0, last)));
      value = std::string(Trim(content.substr(last + 1)));
    } else {
      return;
    }
    patch_.changes.push_back(
        DehackedChange{section_ + " " + key, std::string(Trim(raw)) + "\n", value});
  }

  std::string_view text_;
  size_t at_ = 0;
  std::string section_;  // the BEX section the lines are in, or none
  DehackedPatch patch_;
};

std::string Unix(std::string_view text) {
  std::string unix;
  unix.reserve(text.size());
  for (const char c : text)
    if (c != '\r') unix += c;
  return unix;
}

}  // namespace

DehackedPatch ReadDehackedPatch(std::string_view text) {
  // The reader looks into this local copy, which is fine because every change it returns owns its
  // strings.
  const std::string unix = Unix(text);
  return PatchReader(unix).Read();
}

std::string MergeDehacked(const std::vector<SourcePatch>& patches) {
  struct Made {
    const DehackedChange* change;
    const std::string* origin;
  };
  std::vector<DehackedPatch> read;
  // All patches are read before the loop below takes pointers into `read`; growing the vector
  // after that could move the changes and leave the pointers dangling.
  for (const SourcePatch& patch : patches) read.push_back(ReadDehackedPatch(patch.text));
  std::map<std::string, Made> made;
  std::string blocks;
  std::map<std::string, std::string> sections;  // section to its lines
  // The map sorts sections by name, so this list keeps the order in which they first appear. Lines
  // from several patches gather under one header per section.
  std::vector<std::string> sectionOrder;
  for (size_t i = 0; i < read.size(); ++i) {
    for (const DehackedChange& change : read[i].changes) {
      const auto [earlier, fresh] =
          made.try_emplace(change.what, Made{&change, &patches[i].origin});
      if (!fresh) {
        if (earlier->second.change->content == change.content) continue;
        throw DehackedClash("the DEHACKED patches of " + *earlier->second.origin + " and " +
                            patches[i].origin + " both change " + change.what +
                            ", otherwise: a pack can carry only one of them");
      }
      if (change.what.starts_with('[')) {
        const std::string section = change.what.substr(0, change.what.find(']') + 1);
        if (!sections.contains(section)) sectionOrder.push_back(section);
        sections[section] += change.text;
      } else {
        // The blank line matters: ReadBlock ends a block at one when the merged patch is read
        // again.
        blocks += change.text + "\n";
      }
    }
  }
  std::string merged = read.empty() ? std::string() : read.front().header;
  if (!merged.empty() && !merged.ends_with("\n\n")) merged += "\n";
  merged += blocks;
  for (const std::string& section : sectionOrder)
    merged += section + "\n" + sections[section] + "\n";
  return merged;
}

std::set<std::string> DehackedWords(std::string_view text) {
  std::set<std::string> words;
  std::string word;
  // Runs one step past the end with a made-up space, so that a word ending the text is stored as
  // well.
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      word += UpperCased(c);
    } else if (!word.empty()) {
      words.insert(std::move(word));
      // A moved-from string has no promised contents, so it is cleared before the next word is
      // gathered.
      word.clear();
    }
  }
  return words;
}

}  // namespace cairnmill
