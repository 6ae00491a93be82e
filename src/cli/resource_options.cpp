#include "cli/resource_options.h"

namespace cairnmill::cli {

const char* const kResourceUsage = "       cairnmill-build --check [--vanilla] --iwad IWAD FILE\n";

const char* const kResourceHelp =
    "  --with-resources  carry what each level uses and its own WAD defines: textures\n"
    "                    (merged TEXTURE1/TEXTURE2, PNAMES and patches in PP_START/PP_END),\n"
    "                    flats (FF_START/FF_END), their ANIMATED and SWITCHES entries, and\n"
    "                    its music, renamed to the track of its new slot\n"
    "  --iwad IWAD       the game the pack is for: what it holds stays out, and written\n"
    "                    texture tables start with its own (needed to carry textures)\n"
    "  --rename-clashes  a resource two sources define differently gets a new name in the\n"
    "                    second, and its levels are rewritten to it (default: an error)\n"
    "  --strict          after the build, fail when a level needs what neither the IWAD\n"
    "                    nor the pack provides (needs --iwad)\n"
    "  --check FILE      list per level the textures, flats and thing types FILE needs\n"
    "                    that neither the IWAD nor FILE provides; exit 1 if any\n"
    "  --vanilla         with --check, also what breaks the original executables' limits\n"
    "                    (32767 linedefs, sidedefs, vertexes; a 65535-byte BLOCKMAP;\n"
    "                    MAXANIMS, MAXSWITCHES), Doom II things under a Doom IWAD, and\n"
    "                    things only the pack's DEHACKED defines\n";

OptionTaken TakeResourceOption(const std::vector<std::string>& arguments, size_t& i,
                               ResourceOptions& options, std::string& error) {
  const std::string& argument = arguments[i];
  if (argument == "--with-resources") {
    options.withResources = true;
  } else if (argument == "--rename-clashes") {
    options.renameClashes = true;
  } else if (argument == "--strict") {
    options.strict = true;
  } else if (argument == "--check") {
    options.check = true;
  } else if (argument == "--vanilla") {
    options.vanilla = true;
  } else if (argument == "--iwad" || argument.starts_with("--iwad=")) {
    std::string value;
    if (argument == "--iwad") {
      if (i + 1 >= arguments.size()) {
        error = "--iwad needs a file name";
        return OptionTaken::kError;
      }
      value = arguments[++i];
    } else {
      value = argument.substr(7);
    }
    if (value.empty()) {
      error = "--iwad needs a file name";
      return OptionTaken::kError;
    }
    if (!options.iwad.empty()) {
      error = "--iwad given more than once";
      return OptionTaken::kError;
    }
    options.iwad = value;
  } else {
    return OptionTaken::kNo;
  }
  return OptionTaken::kYes;
}

std::string ResourceOptionsError(const ResourceOptions& options, bool building) {
  if (!building) {
    if (options.iwad.empty()) return "--check needs --iwad IWAD";
    if (options.withResources || options.renameClashes || options.strict) {
      return "--check takes only --iwad and the file to check";
    }
    return "";
  }
  if (options.vanilla) return "--vanilla goes with --check";
  if (options.renameClashes && !options.withResources) {
    return "--rename-clashes goes with --with-resources";
  }
  if (options.strict && options.iwad.empty()) return "--strict needs --iwad IWAD";
  return "";
}

}  // namespace cairnmill::cli
