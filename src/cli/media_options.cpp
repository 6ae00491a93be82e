#include "cli/media_options.h"

#include <string_view>

namespace cairnmill::cli {

namespace {

// "--x" when the argument is "--x" or "--x=VALUE" for one of `options`.
std::optional<std::string_view> OptionOf(const std::string& argument,
                                         std::initializer_list<std::string_view> options) {
  for (const std::string_view option : options) {
    if (argument == option || (argument.starts_with(option) && argument[option.size()] == '='))
      return option;
  }
  return std::nullopt;
}

}  // namespace

const char* const kMediaHelp =
    "  --lump NAME=FILE  put FILE into the pack as lump NAME: a PNG, GIF or BMP as a\n"
    "                    Doom picture in the pack's palette (a PLAYPAL it brings in,\n"
    "                    else --iwad's, else Freedoom's), a WAV, FLAC or Ogg as a DMX\n"
    "                    sound, anything else (MIDI, MUS, a Doom picture, NAME.lmp)\n"
    "                    as it is; also a slot file's \"lump NAME = FILE\" line, and\n"
    "                    so the four below\n"
    "  --flat NAME=FILE  a 64 x 64 flat (a picture or 4096 raw bytes) in FF_START/FF_END\n"
    "  --patch NAME=FILE  a patch in PP_START/PP_END\n"
    "  --texture NAME=PATCH  a texture of one patch, added to TEXTURE1 and PNAMES\n"
    "                    (the game's, so --iwad is needed unless resources are carried)\n"
    "  --sky SLOT=FILE   a sky for SLOT: patch and texture SKYSLOT, named in UMAPINFO\n"
    "                    with --umapinfo\n"
    "  --extract DIR FILE  write FILE's lumps into DIR: pictures as PNG (in --iwad's\n"
    "                    palette or FILE's own), sounds as WAV, music as MIDI or MUS,\n"
    "                    any other lump as it is, and DIR/pack.txt, a slot file that\n"
    "                    builds FILE again\n"
    "  --preview FILE.png  with a build or --dry-run: draw every slot's map in a grid,\n"
    "                    with its slot, name, source and warnings\n";

MediaArguments ExtractMediaOptions(const std::vector<std::string>& arguments) {
  MediaArguments result;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") optionsEnded = true;
    const std::optional<std::string_view> option =
        optionsEnded ? std::nullopt
                     : OptionOf(argument, {"--lump", "--flat", "--patch", "--texture", "--sky",
                                           "--extract", "--preview"});
    if (!option) {
      result.rest.push_back(argument);
      continue;
    }
    std::string value;
    if (argument.size() > option->size()) {
      value = argument.substr(option->size() + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    }
    if (value.empty()) {
      result.error = std::string(*option) + " needs a value";
      return result;
    }
    if (*option == "--extract" || *option == "--preview") {
      std::optional<std::string>& slot =
          *option == "--extract" ? result.options.extractDir : result.options.preview;
      if (slot) {
        result.error = std::string(*option) + " given more than once";
        return result;
      }
      slot = value;
      continue;
    }
    media::ImportLineReading reading = media::ParseImportOption(*option, value);
    if (!reading.line) {
      result.error = reading.error;
      return result;
    }
    result.options.imports.push_back(std::move(*reading.line));
  }
  return result;
}

}  // namespace cairnmill::cli
