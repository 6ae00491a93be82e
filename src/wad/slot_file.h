// A slot file: a pack's slots kept as text under version control, read by cairnmill-build
// (--slots FILE, @FILE) and by the interactive tool (--slots FILE), which writes it back.
//
//   # comment lines start with "#"; blank lines are passed over
//   output = pack.wad
//   iwad = /usr/share/games/doom/freedoom2.wad
//   resources = yes
//   E1M1=maps/first.wad
//   E1M2 = maps/second.wad:MAP07:"The Name"
//
// A slot line has the command line's syntax; "output = NAME" names the PWAD, and the pack's
// options are "key = value" lines of the same form: iwad = FILE, and resources, umapinfo,
// rename-clashes and strict, each yes or no, end = after-last and complevel = LEVEL (auto,
// vanilla, boom, mbf or mbf21). Leading and trailing blanks of a line, and the blanks around
// its first "=", are no part of it; an unknown key is an error. A file may start with a UTF-8
// byte-order mark. Relative names are taken from the slot file's folder (the caller joins
// them).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wad/import_lines.h"
#include "wad/pack_settings.h"
#include "wad/slot_syntax.h"

namespace cairnmill {

struct SlotFileLine {
  std::string text;  // as in the file, without its line end
  std::string end;   // its line end as in the file: "\n", "\r\n", or "" for a last line without
  std::optional<SlotArgument> slot;
  bool isOutput = false;
};

// The pack options a slot file gives; nothing where it says nothing.
struct SlotFileOptions : GivenSettings {
  std::optional<std::string> iwad;  // as written
};

// A setting's key and value as a slot file spells them ("resources = yes", "end = after-last",
// "complevel = boom"); cairnmill-build's flags are read through them too. Whether `key`
// names a setting:
bool IsSettingKey(std::string_view key);
// What is wrong with `value` for the setting `key`, in words after the key ("takes yes or
// no"), or nothing.
std::optional<std::string> SettingValueProblem(std::string_view key, std::string_view value);
// Gives the setting `key` the sound `value`.
void SetSetting(GivenSettings& settings, std::string_view key, std::string_view value);

struct SlotFile {
  std::optional<std::string> output;  // as written
  SlotFileOptions options;
  std::vector<SlotArgument> slots;  // in the order of the file, names as written
  std::vector<SlotFileLine> lines;  // every line, for writing the file back
  std::vector<ImportLine> imports;  // lump, flat, patch, texture and sky lines
  bool byteOrderMark = false;       // the file starts with one, and is written back so
  std::string lineEnd = "\n";       // the file's first line end: a new or changed line takes it
};

// What is wrong with a slot file, and where: "pack.txt:3: not a slot: ...".
struct SlotFileError {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string message;
  std::string Text() const;
};

struct SlotFileReading {
  std::optional<SlotFile> file;
  std::optional<SlotFileError> error;  // when there is no file
};

// Reads the text of a slot file; `shownName` is the name errors give it.
SlotFileReading ParseSlotFile(std::string_view text, const std::string& shownName);

// The text of `file` with its slots and output replaced by `slots` and `output`: a line
// whose slot is unchanged keeps its text and its line end, a changed slot is written anew
// in its place, a slot no longer given goes, and new slots follow the last line in the
// order given, each with the file's line end. Comments, blank lines and a byte-order mark
// stay as they are, so a file nothing changed in comes back byte for byte.
std::string SlotFileText(const SlotFile& file, const std::vector<SlotArgument>& slots,
                         const std::optional<std::string>& output);

}  // namespace cairnmill
