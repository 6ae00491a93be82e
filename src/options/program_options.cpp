/*
 * Turns a command line into a list of parsed arguments, and the same option table into help text,
 * for two programs. RowsOf picks the rows of kOptions that belong to the program; GetoptRun builds
 * getopt_long's tables from them, and its Run loop hands each returned code to Take, which appends
 * an argument or returns the message that ends the parse. The row index links the steps: CodeOf
 * turns it into a code and RowOf finds it again. OptionsHelp prints the same rows in table order,
 * so a new row reaches both the parser and the help.
 */
#include "options/program_options.h"

#include <getopt.h>

#include <array>

namespace cairnmill {

namespace {

constexpr unsigned kBoth = kInteractiveTool | kBatchBuilder;

// The last two columns are the alias shown in the help and the slot-file line that a setting
// stands for. A long name may occur twice only in rows of different programs, as "slots" does;
// within one program the prefix searches would find both. The kSetting rows share one id, so only
// the setting text, which Take passes on, tells them apart. Moving a row does not disturb parsing,
// because codes are computed from the index, but it changes the order of the help and of the
// candidates in an ambiguity message.
constexpr std::array kOptions = {
    OptionSpec{OptionId::kSlots, "slots", 0, ValueKind::kRequired, "FILE", kInteractiveTool,
               "fill the slots and the output name from the slot file FILE\n"
               "and write them back to it after each Save pWad...",
               nullptr, nullptr},
    OptionSpec{OptionId::kGame, "game", 0, ValueKind::kRequired, "GAME", kInteractiveTool,
               "the table to show: doom (E1M1-E3M9) or doom2 (MAP01-MAP32);\n"
               "with a slot file, the game most of its slots belong to",
               nullptr, nullptr},
    OptionSpec{OptionId::kOutput, "output", 'o', ValueKind::kRequired, "OUT", kBatchBuilder,
               "the PWAD to write; - sends it to standard output (never a\n"
               "terminal) once it is complete",
               nullptr, nullptr},
    OptionSpec{OptionId::kSlots, "slots", 0, ValueKind::kRequired, "FILE", kBatchBuilder,
               "read slots from FILE: one SLOT a line, blank lines and\n"
               "lines starting with # passed over, \"output = OUT\" for\n"
               "the PWAD, \"iwad = IWAD\", \"resources\", \"umapinfo\",\n"
               "\"rename-clashes\", \"strict = yes\", \"end = after-last\",\n"
               "\"complevel = LEVEL\" and the lump, flat, patch, texture\n"
               "and sky lines (the command line wins); names are taken\n"
               "from FILE's folder",
               "@FILE", nullptr},
    OptionSpec{OptionId::kDryRun, "dry-run", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "print each slot's level, format, lumps and bytes and the\n"
               "size of OUT; write nothing",
               nullptr, nullptr},
    OptionSpec{OptionId::kJson, "json", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "with --list or --dry-run: the same facts as JSON", nullptr, nullptr},
    OptionSpec{OptionId::kDepfile, "depfile", 'M', ValueKind::kRequired, "DEP", kBatchBuilder,
               "after the build, write the make rule \"OUT: SOURCES...\"\n"
               "(slot files included) to DEP",
               nullptr, nullptr},
    OptionSpec{OptionId::kDosNames, "dos-names", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "names as Cairnmill takes them: \".WAD\" added to a name\n"
               "without \".\", found in any case or by its 8.3 alias",
               nullptr, nullptr},
    OptionSpec{OptionId::kForce, "force", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "replace an existing OUT or DEP that is neither a WAD nor\n"
               "empty (a text file, say), which is otherwise refused",
               nullptr, nullptr},
    OptionSpec{OptionId::kList, "list", 0, ValueKind::kOptional, "FILE", kBatchBuilder,
               "list every level each FILE holds: format, lumps, bytes,\n"
               "GL nodes, which copy of a name given twice is played, and\n"
               "the textures and flats each uses (and how many are its own)",
               nullptr, nullptr},
    OptionSpec{OptionId::kSetting, "umapinfo", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "write a UMAPINFO lump naming each level's name, music and\n"
               "next level in its new slot; with --list, show FILE's entries",
               nullptr, "umapinfo = yes"},
    OptionSpec{OptionId::kSetting, "end-after-last", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "with the lump, the pack's last level ends the game (endgame)\n"
               "instead of going on to the game's next level; in a slot file:\n"
               "end = after-last",
               nullptr, "end = after-last"},
    OptionSpec{OptionId::kSetting, "with-resources", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "carry what each level uses and its own WAD defines: textures\n"
               "(merged TEXTURE1/TEXTURE2, PNAMES and patches in PP_START/PP_END),\n"
               "flats (FF_START/FF_END), their ANIMATED and SWITCHES entries, its\n"
               "music, renamed to the track of its new slot, and its source's\n"
               "DEHACKED where it places things only that patch defines",
               nullptr, "resources = yes"},
    OptionSpec{OptionId::kIwad, "iwad", 0, ValueKind::kRequired, "IWAD", kBatchBuilder,
               "the game the pack is for: what it holds stays out, and written\n"
               "texture tables start with its own (needed to carry textures)",
               nullptr, nullptr},
    OptionSpec{OptionId::kSetting, "rename-clashes", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "a resource two sources define differently gets a new name in the\n"
               "second, and its levels are rewritten to it (default: an error)",
               nullptr, "rename-clashes = yes"},
    OptionSpec{OptionId::kSetting, "strict", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "after the build, fail when a level needs what neither the IWAD\n"
               "nor the pack provides (needs --iwad)",
               nullptr, "strict = yes"},
    OptionSpec{OptionId::kSetting, "complevel", 0, ValueKind::kRequired, "LEVEL", kBatchBuilder,
               "write a COMPLVL lump naming the compatibility level the pack\n"
               "is played at: vanilla, boom, mbf, mbf21, or auto (the highest\n"
               "its levels need); a warning for each level that needs more;\n"
               "in a slot file: complevel = LEVEL",
               nullptr, "complevel = auto, vanilla, boom, mbf or mbf21"},
    OptionSpec{OptionId::kCheck, "check", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "with FILE: list per level the textures, flats and thing types\n"
               "FILE needs that neither the IWAD nor FILE provides; exit 1 if any",
               nullptr, nullptr},
    OptionSpec{OptionId::kVanilla, "vanilla", 0, ValueKind::kNone, nullptr, kBatchBuilder,
               "with --check, also what breaks the original executables' limits\n"
               "(32767 linedefs, sidedefs, vertexes; a 65535-byte BLOCKMAP;\n"
               "MAXANIMS, MAXSWITCHES), Doom II things under a Doom IWAD, and\n"
               "things only the pack's DEHACKED defines",
               nullptr, nullptr},
    OptionSpec{OptionId::kLump, "lump", 0, ValueKind::kRequired, "NAME=FILE", kBatchBuilder,
               "put FILE into the pack as lump NAME: a PNG, GIF or BMP as a\n"
               "Doom picture in the pack's palette (a PLAYPAL it brings in,\n"
               "else --iwad's, else Freedoom's), a WAV, FLAC or Ogg as a DMX\n"
               "sound, anything else (MIDI, MUS, a Doom picture, NAME.lmp)\n"
               "as it is; in a slot file: lump NAME = FILE, and so the five\n"
               "below",
               nullptr, nullptr},
    OptionSpec{OptionId::kFlat, "flat", 0, ValueKind::kRequired, "NAME=FILE", kBatchBuilder,
               "a 64 x 64 flat (a picture or 4096 raw bytes) in\n"
               "FF_START/FF_END",
               nullptr, nullptr},
    OptionSpec{OptionId::kPatch, "patch", 0, ValueKind::kRequired, "NAME=FILE", kBatchBuilder,
               "a patch in PP_START/PP_END", nullptr, nullptr},
    OptionSpec{OptionId::kSprite, "sprite", 0, ValueKind::kRequired, "NAME=FILE", kBatchBuilder,
               "a sprite in SS_START/SS_END, its offsets the PNG's grAb,\n"
               "else its bottom centre",
               nullptr, nullptr},
    OptionSpec{OptionId::kTexture, "texture", 0, ValueKind::kRequired, "NAME=PATCH", kBatchBuilder,
               "a texture of one patch, or 'NAME WxH=PATCH X Y, PATCH X Y'\n"
               "of several, added to TEXTURE1 and PNAMES (the game's, so an\n"
               "IWAD is needed unless resources are carried)",
               nullptr, nullptr},
    OptionSpec{OptionId::kSky, "sky", 0, ValueKind::kRequired, "SLOT=FILE", kBatchBuilder,
               "a sky for SLOT: patch and texture SKYSLOT, named in the\n"
               "UMAPINFO lump with --umapinfo",
               nullptr, nullptr},
    OptionSpec{OptionId::kExtract, "extract", 0, ValueKind::kRequired, "DIR", kBatchBuilder,
               "with FILE: write FILE's lumps into DIR: pictures as PNG (in\n"
               "the IWAD's palette or FILE's own), sounds as WAV, music as\n"
               "MIDI or MUS, any other lump as it is, and DIR/pack.txt, a\n"
               "slot file that builds FILE again",
               nullptr, nullptr},
    OptionSpec{OptionId::kPreview, "preview", 0, ValueKind::kRequired, "FILE.png", kBatchBuilder,
               "with a build or --dry-run: draw every slot's map in a grid,\n"
               "with its slot, name, source and warnings",
               nullptr, nullptr},
    OptionSpec{OptionId::kHelp, "help", 'h', ValueKind::kNone, nullptr, kBoth, "show this help",
               nullptr, nullptr},
    OptionSpec{OptionId::kVersion, "version", 0, ValueKind::kNone, nullptr, kBoth,
               "show the version", nullptr, nullptr},
};

// getopt_long's value for a row: the short name, or a code past every character.
constexpr int kLongOnlyBase = 0x100;

// --output gives 'o'; the batch builder's --slots, in row 3 with no short name, gives 0x100 + 3 =
// 259. Starting past the characters also keeps these codes clear of 1, '?' and ':', which
// getopt_long returns with meanings of their own.
int CodeOf(size_t row) {
  return kOptions[row].shortName != 0 ? kOptions[row].shortName
                                      : kLongOnlyBase + static_cast<int>(row);
}

// Returns indexes into the whole table, not positions in the filtered list, because CodeOf and
// RowOf work with the table's index. A row with both program bits is in either list.
std::vector<size_t> RowsOf(ProgramMask program) {
  std::vector<size_t> rows;
  for (size_t row = 0; row < kOptions.size(); ++row) {
    if ((kOptions[row].programs & program) != 0) rows.push_back(row);
  }
  return rows;
}

// With optional_argument, getopt_long takes a value only when it is attached, as in --list=FILE.
// In "--list FILE" the option has no value and FILE comes back as an operand.
int HasArgument(ValueKind kind) {
  switch (kind) {
    case ValueKind::kRequired:
      return required_argument;
    case ValueKind::kOptional:
      return optional_argument;
    case ValueKind::kNone:
      break;
  }
  return no_argument;
}

// The short form needs a row whose shortName is not 0, or the string would end in a NUL character.
std::string Spelled(const OptionSpec& spec, bool asShort) {
  return asShort ? std::string{'-', spec.shortName} : "--" + std::string(spec.name);
}

// The long options an abbreviation "--ab" could mean, for the message that says why it is
// refused.
std::string Candidates(const std::vector<size_t>& rows, const std::string& written) {
  // Takes what stands between "--" and "=": "--out=x" gives "out". Without "=", find returns npos,
  // and the huge count left after subtracting 2 makes substr run to the end of the word.
  const std::string name = written.substr(2, written.find('=') - 2);
  std::string names;
  int count = 0;
  for (const size_t row : rows) {
    if (std::string_view(kOptions[row].name).starts_with(name)) {
      names += (count++ == 0 ? "" : ", ") + Spelled(kOptions[row], false);
    }
  }
  // A single match is no ambiguity, so the empty result sends RefusalOf on to other causes. For
  // the batch builder "--f" gives "--force, --flat".
  return count > 1 ? names : "";
}

// Why getopt_long refused `written`: an option it does not know, one that takes no value,
// or an abbreviation of several.
std::string RefusalOf(const std::vector<size_t>& rows, const std::string& written, int shortName) {
  // For a short option the message names the letter getopt_long stopped at, since `written` may be
  // a cluster such as "-hz" in which only one letter is unknown. A value that is no single
  // character falls back to the whole word.
  if (!written.starts_with("--")) {
    return shortName > 0 && shortName < kLongOnlyBase
               ? "unknown option -" + std::string(1, static_cast<char>(shortName))
               : "unknown option " + written;
  }
  {
    const std::string name = written.substr(2, written.find('=') - 2);
    // Ambiguity is tested before the search below, which stops at the first row with a matching
    // prefix: "--d=1" would otherwise be reported as a value given to --dry-run.
    if (const std::string several = Candidates(rows, written); !several.empty()) {
      return "ambiguous option " + written + " (" + several + ")";
    }
    // A word with "=" that matches one name was refused for its value: "--dry=1" gives "--dry-run
    // takes no value". A word matching no name falls through to the last line.
    for (const size_t row : rows) {
      if (std::string_view(kOptions[row].name).starts_with(name) &&
          written.find('=') != std::string::npos) {
        return Spelled(kOptions[row], false) + " takes no value";
      }
    }
  }
  return "unknown option " + written;
}

// Parses with glibc's getopt_long: the GNU conventions every user knows ("--name=VALUE",
// "--name VALUE", "-xVALUE", "--", unambiguous abbreviations) and, with "-" leading the
// short options, options and operands returned in the order given. Its state lives in
// libc, so it is reset before each use.
class GetoptRun {
 public:
  // Prepares everything getopt_long reads: an argument vector that starts with a program name and
  // ends with a null pointer, the short option string and the long option array. The last two come
  // from the same rows, so a short and a long spelling return the same code.
  GetoptRun(ProgramMask program, const std::vector<std::string>& arguments)
      : rows_(RowsOf(program)), storage_(arguments) {
    // Element 0 is the program name, which getopt_long skips. It must go in before the pointers
    // are taken below, because inserting moves the strings and would leave argv_ pointing at their
    // old places.
    storage_.insert(storage_.begin(), "cairnmill");
    for (std::string& argument : storage_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    // The ':' makes a missing value come back as ':' instead of '?', which lets Take tell "needs a
    // value" from "unknown option". It has to follow the '-' directly to have that meaning.
    shortOptions_ = "-:";
    for (const size_t row : rows_) {
      const OptionSpec& spec = kOptions[row];
      // The null flag pointer makes getopt_long return the code itself instead of storing it and
      // returning 0.
      longOptions_.push_back(option{spec.name, HasArgument(spec.value), nullptr, CodeOf(row)});
      if (spec.shortName == 0) continue;
      shortOptions_ += spec.shortName;
      // The colon lets the value be attached or separate: "-oOUT" or "-o OUT".
      if (spec.value == ValueKind::kRequired) shortOptions_ += ':';
    }
    // getopt_long is given no length; it stops at this all-zero entry.
    longOptions_.push_back(option{nullptr, 0, nullptr, 0});
  }

  // Reads until the arguments run out, "--" is met or something is refused. On a refusal the
  // result holds the message and also the arguments accepted before it, so a caller has to look at
  // `error` first.
  ParsedOptions Run() {
    ParsedOptions parsed;
    optind = 0;  // glibc: start afresh, with its GNU extensions read again
    // Stops getopt_long from printing messages of its own; the text goes to the caller in `error`.
    opterr = 0;
    const int argc = static_cast<int>(storage_.size());
    for (;;) {
      // Remembers which word is about to be read, because optind has moved on by the time a code
      // is returned. After the reset optind is 0 on the first round, and that stands for word 1.
      // In a cluster of short options it stays on the same word until the last letter is read.
      const int before = optind == 0 ? 1 : optind;
      const int code =
          getopt_long(argc, argv_.data(), shortOptions_.c_str(), longOptions_.data(), nullptr);
      if (code == -1) break;
      if (auto error = Take(code, before, parsed)) {
        parsed.error = std::move(error);
        return parsed;
      }
    }
    // These are the words after "--". They are taken as operands even when they start with '-', so
    // "-- -a.wad" names a file.
    for (int i = optind; i < argc; ++i)
      parsed.arguments.push_back({std::nullopt, storage_[i], false, ""});
    return parsed;
  }

 private:
  // Handles one code from getopt_long: appends to `parsed` and returns nothing, or returns the
  // message and appends nothing. It reads optarg, optopt and optind, so it has to run before the
  // next getopt_long call changes them.
  std::optional<std::string> Take(int code, int before, ParsedOptions& parsed) {
    const std::string written = storage_[before];
    // Code 1 is an operand, with its text in optarg. It is appended in its place among the
    // options, so a caller can tell which options came before it.
    if (code == 1) {
      parsed.arguments.push_back({std::nullopt, optarg, false, ""});
      return std::nullopt;
    }
    if (code == '?') return RefusalOf(rows_, written, optopt);
    // For a missing value the code is ':' and says nothing about which option it was; optopt does.
    const std::optional<size_t> row = RowOf(code == ':' ? optopt : code, written);
    if (!row) return RefusalOf(rows_, written, 0);
    const OptionSpec& spec = kOptions[*row];
    // The option is spelled out in full in messages and results even when it was abbreviated:
    // "--outp" becomes "--output".
    const std::string spelling = Spelled(spec, !written.starts_with("--"));
    if (code == ':') return spelling + " needs " + NeedsWhat(spec);
    // The flag keeps "no value" apart from an empty one: "--list" gives an empty value and false,
    // "--list=" an empty value and true.
    ParsedArgument argument{spec.id, optarg != nullptr ? optarg : "", optarg != nullptr, spelling,
                            spec.setting};
    if (spec.value == ValueKind::kRequired) {
      // The value came as the next argument: it must not be an option itself.
      const bool separate = optind - 1 > before;
      // getopt_long accepts an empty value, as in "--output=" or a separate "", so it is refused
      // here.
      if (argument.value.empty()) return spelling + " needs " + NeedsWhat(spec);
      // For "--output -n" at word 1, optind is 3 afterwards, so the value was separate and is
      // refused; "--output=-n" leaves optind at 2 and is accepted. A lone "-" has size 1 and
      // passes, since it stands for standard output.
      if (separate && argument.value.size() > 1 && argument.value.front() == '-') {
        // The hint about "./" helps only with file names. A setting lists its permitted words
        // instead.
        if (spec.setting != nullptr) return spelling + " needs " + NeedsWhat(spec);
        return spelling + " needs " + NeedsWhat(spec) + ", not the option " + argument.value +
               " (a file whose name starts with - is written ./" + argument.value + ")";
      }
    }
    parsed.arguments.push_back(std::move(argument));
    return std::nullopt;
  }

  // The row of a code getopt_long returned; for ':' (a missing value) the short name, or
  // 0 for a long option, found by the name as written.
  std::optional<size_t> RowOf(int code, const std::string& written) const {
    // Looks only at this program's rows, so a code maps back to the row it was made from when the
    // tables were built.
    for (const size_t row : rows_) {
      if (code != 0 && CodeOf(row) == code) return row;
    }
    // With no code to go by, only a long option can still be found by name. The first row whose
    // name starts with the written part is taken.
    if (code != 0 || !written.starts_with("--")) return std::nullopt;
    const std::string name = written.substr(2, written.find('=') - 2);
    for (const size_t row : rows_) {
      if (std::string_view(kOptions[row].name).starts_with(name)) return row;
    }
    return std::nullopt;
  }

  // A setting's value is one of the words its slot-file line gives; any other, a file.
  static std::string NeedsWhat(const OptionSpec& spec) {
    // Returns what follows " = ": for --complevel "auto, vanilla, boom, mbf or mbf21". Every
    // setting in the table has to contain " = ", because the result of find is used unchecked.
    if (spec.setting == nullptr) return "a file name";
    const std::string_view line(spec.setting);
    return std::string(line.substr(line.find(" = ") + 3));
  }

  std::vector<size_t> rows_;
  std::vector<std::string> storage_;
  // Points into the strings of storage_, which must not be changed or moved once the constructor
  // has filled this.
  std::vector<char*> argv_;
  std::vector<option> longOptions_;
  std::string shortOptions_;
};

// Counted in characters from the start of the line; the names have to leave at least two blanks
// before it.
constexpr size_t kHelpColumn = 20;

// Builds the left column of the help, such as "-o, --output OUT", "--slots FILE, @FILE" or "--list
// FILE...".
std::string NamesOf(const OptionSpec& spec) {
  std::string names = spec.shortName != 0 ? Spelled(spec, true) + ", " : "";
  names += Spelled(spec, false);
  if (spec.value == ValueKind::kRequired) names += " " + std::string(spec.valueName);
  // An optional value is the mode's operands ("--list FILE..."), or "--list=FILE".
  if (spec.value == ValueKind::kOptional) names += " " + std::string(spec.valueName) + "...";
  if (spec.alias != nullptr) names += ", " + std::string(spec.alias);
  return names;
}

}  // namespace

// getopt_long keeps its position in variables shared by the whole process, so two threads must not
// parse at the same time.
ParsedOptions ParseOptions(ProgramMask program, const std::vector<std::string>& arguments) {
  return GetoptRun(program, arguments).Run();
}

std::string OptionsHelp(ProgramMask program) {
  std::string help;
  for (const size_t row : RowsOf(program)) {
    const OptionSpec& spec = kOptions[row];
    std::string line = "  " + NamesOf(spec);
    // "  -o, --output OUT" has 18 characters and just fits, getting 2 blanks. "  -M, --depfile
    // DEP" has 19, so it gets the fixed two blanks and its text starts one column late; without
    // that case the subtraction would wrap for names longer than 20.
    line += line.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - line.size(), ' ') : "  ";
    for (const char c : std::string_view(spec.help)) {
      line += c;
      // Indents each further line of the description to the same column. The table's texts
      // therefore hold bare line breaks and no final one, which is added once after the loop.
      if (c == '\n') line += std::string(kHelpColumn, ' ');
    }
    help += line + "\n";
  }
  return help;
}

}  // namespace cairnmill
