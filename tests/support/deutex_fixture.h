// PWADs with textures, patches, flats and music of their own, made by DeuTex the way
// modders make them: Freedoom's pictures, flats, tracks and a level are extracted, the
// level's most used texture and flat are renamed to new ones (which the PWAD then
// defines from a patch and a flat of Freedoom under new names), and DeuTex builds it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill::testing {

inline const std::string kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";
inline const std::string kFreedoom1 = "/usr/share/games/doom/freedoom1.wad";

inline std::optional<std::string> FindProgram(const std::vector<std::string>& candidates) {
  for (const std::string& path : candidates) {
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return std::nullopt;
}
inline std::optional<std::string> Deutex() {
  return FindProgram({"/usr/games/deutex", "/usr/bin/deutex", "/usr/local/bin/deutex"});
}

struct ModRecipe {
  std::string file;        // the PWAD's name in the workshop folder
  std::string level;       // a level of freedoom2.wad: "MAP01"
  std::string texture;     // the new texture the level's most used texture becomes
  std::string patch;       // the new patch it is made of
  std::string patchImage;  // the Freedoom patch picture the new patch is a copy of
  std::string flat;        // the new flat the level's most used floor becomes
  std::string flatImage;   // the Freedoom flat it is a copy of
  std::string music;       // a Freedoom track the PWAD plays on its level ("" for none)
};

// What a level's SIDEDEFS and SECTORS are renamed to, for the tests to check.
struct ModLevel {
  std::string oldTexture;
  std::string oldFlat;
};

class DeutexWorkshop {
 public:
  // Extracts freedoom2.wad into `folder`/extract. Check Ok() before use.
  explicit DeutexWorkshop(std::string folder) : folder_(std::move(folder)) {
    const auto deutex = Deutex();
    if (!deutex) {
      problem_ = "deutex is not installed (Debian's deutex)";
      installed_ = false;
      return;
    }
    deutex_ = *deutex;
    if (!std::filesystem::exists(kFreedoom2)) {
      problem_ = kFreedoom2 + " is missing (Debian's freedoom)";
      installed_ = false;
      return;
    }
    // DeuTex looks for its IWAD under the name doom2.wad.
    std::filesystem::create_directories(folder_ + "/iwad");
    std::filesystem::create_symlink(kFreedoom2, folder_ + "/iwad/doom2.wad");
    std::filesystem::create_directories(folder_ + "/extract");
    // DeuTex lowers the case of the paths it is given: they are relative to the folder.
    Run({"-dir", "extract", "-patches", "-flats", "-levels", "-musics", "-ppm", "-xtract",
         kFreedoom2},
        folder_);
  }

  // DeuTex and Freedoom are there; without them the tests skip, with them a failure of
  // DeuTex is a failure of the test.
  bool Installed() const { return installed_; }
  bool Ok() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  // Builds the PWAD; the returned names say what the level used before.
  ModLevel Build(const ModRecipe& recipe) {
    const std::string dir = folder_ + "/" + recipe.file + ".src";
    for (const char* sub : {"patches", "flats", "textures", "levels", "musics"}) {
      std::filesystem::create_directories(dir + "/" + sub);
    }
    Copy("patches/" + recipe.patchImage + ".ppm", dir + "/patches/" + Lower(recipe.patch) + ".ppm");
    Copy("flats/" + recipe.flatImage + ".ppm", dir + "/flats/" + Lower(recipe.flat) + ".ppm");
    const std::string levelFile = dir + "/levels/" + Lower(recipe.level) + ".wad";
    Copy("levels/" + Lower(recipe.level) + ".wad", levelFile);
    const ModLevel renamed = RenameMostUsed(levelFile, recipe);
    WriteFile(dir + "/textures/texture1.txt",
              recipe.texture + " 64 128\n*  " + recipe.patch + " 0 0\n");
    std::string info = "[levels]\n" + recipe.level + "\n[texture1]\nTEXTURE1\n[patches]\n" +
                       recipe.patch + "\n[flats]\n" + recipe.flat + "\n";
    if (!recipe.music.empty()) {
      const std::string own = MusicOf(recipe.level);
      Copy("musics/" + Lower(recipe.music) + ".mid", dir + "/musics/" + Lower(own) + ".mid");
      info += "[musics]\n" + own + "\n";
    }
    WriteFile(dir + "/wadinfo.txt", info);
    Run({"-build", "wadinfo.txt", "../" + recipe.file}, dir);
    return renamed;
  }

  std::string Path(const std::string& file) const { return folder_ + "/" + file; }
  std::string Extracted(const std::string& path) const { return folder_ + "/extract/" + path; }

  // Runs DeuTex with the workshop's IWAD; a failure is recorded as the problem.
  ProgramResult Run(std::vector<std::string> arguments, const std::string& directory = {}) {
    arguments.insert(arguments.begin(), {deutex_, "-doom2", folder_ + "/iwad"});
    // Its messages go to standard output, one line for each lump it reads or writes.
    ProgramResult result = RunProgram(arguments, ProgramOptions{directory, {}, 120});
    if (result.status != 0 && problem_.empty()) {
      problem_ = "deutex failed: " + result.out + result.err;
    }
    return result;
  }

 private:
  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  static std::string MusicOf(const std::string& level) {
    static const std::map<std::string, std::string> music{
        {"MAP01", "D_RUNNIN"}, {"MAP02", "D_STALKS"}, {"MAP03", "D_COUNTD"}};
    return music.at(level);
  }
  void Copy(const std::string& from, const std::string& to) const {
    std::filesystem::copy_file(folder_ + "/extract/" + from, to,
                               std::filesystem::copy_options::overwrite_existing);
  }

  static std::string NameAt(const std::string& bytes, size_t at) {
    std::string name = bytes.substr(at, 8);
    name.resize(name.find('\0') == std::string::npos ? 8 : name.find('\0'));
    return name;
  }

  // Renames, in one record layout, the most used name of the given fields.
  static std::string RenameMost(std::string& lump, size_t record, std::vector<size_t> fields,
                                const std::string& to) {
    std::map<std::string, int> counts;
    for (size_t at = 0; at + record <= lump.size(); at += record) {
      for (const size_t field : fields) {
        if (NameAt(lump, at + field) != "-") ++counts[NameAt(lump, at + field)];
      }
    }
    std::string most;
    for (const auto& [name, count] : counts) {
      if (most.empty() || count > counts[most]) most = name;
    }
    for (size_t at = 0; at + record <= lump.size(); at += record) {
      for (const size_t field : fields) {
        if (NameAt(lump, at + field) == most) lump.replace(at + field, 8, NameField(to));
      }
    }
    return most;
  }

  static ModLevel RenameMostUsed(const std::string& levelFile, const ModRecipe& recipe) {
    std::string bytes = ReadFile(levelFile);
    const ParsedWad wad = ParseWad(bytes);
    ModLevel renamed;
    std::vector<TestLump> lumps;
    for (const ParsedEntry& entry : wad.entries) {
      std::string data =
          bytes.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size));
      const std::string name = NameAt(entry.name, 0);
      if (name == "SIDEDEFS")
        renamed.oldTexture = RenameMost(data, 30, {4, 12, 20}, recipe.texture);
      if (name == "SECTORS") renamed.oldFlat = RenameMost(data, 26, {4}, recipe.flat);
      lumps.push_back({name, data});
    }
    WriteFile(levelFile, WadBytes(lumps));
    return renamed;
  }

  std::string folder_;
  std::string deutex_;
  std::string problem_;
  bool installed_ = true;
};

}  // namespace cairnmill::testing
