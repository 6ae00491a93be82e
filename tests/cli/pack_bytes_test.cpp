// Packs with resources, UMAPINFO and renamed clashes, built by cairnmill-build through the
// pack module, against what the builder wrote before the pack module existed: the digest
// of each output and the warnings, word for word, taken from that builder on the same
// fixtures. The slot-file options make the same packs as the command-line flags.
#include <gtest/gtest.h>

#include "support/resource_fixture.h"
#include "support/run_program.h"
#include "support/table_cases.h"

namespace cairnmill {
namespace {

using namespace testing;

// The game: a texture, a patch, a flat and the music of MAP01's slot.
std::string GameWad() {
  return WadBytes({{"PNAMES", PnamesLump({"GAMEPAT"})},
                   {"TEXTURE1", TextureLump({{"GAMETEX", 64, 128, {{0, 0, 0}}}})},
                   {"P_START", ""},
                   {"GAMEPAT", "game patch"},
                   {"P_END", ""},
                   {"F_START", ""},
                   {"GAMEFLAT", FlatLump('g')},
                   {"F_END", ""},
                   {"D_RUNNIN", "game music"}},
                  "IWAD");
}

// A source with a level that uses its own texture and flat, the game's, a Mancubus and an
// Arachnotron (whose deaths MAP07 watches) and a Baron (E1M8), its own music and a
// UMAPINFO entry.
std::string SourceWad(const std::string& map, char colour, const std::string& music) {
  std::vector<TestLump> lumps = DoomLevel(map, {{"-", "-", "OWNTEX"}, {"GAMETEX", "-", "-"}},
                                          {{"OWNFLAT", "GAMEFLAT"}}, {1, 67, 68, 3003});
  const std::vector<TestLump> rest{
      {"PNAMES", PnamesLump({"OWNPAT"})},
      {"TEXTURE1", TextureLump({{"OWNTEX", 64, 128, {{0, 0, 0}}}})},
      {"P_START", ""},
      {"OWNPAT", std::string("patch ") + colour},
      {"P_END", ""},
      {"F_START", ""},
      {"OWNFLAT", FlatLump(colour)},
      {"F_END", ""},
      {music, std::string("music ") + colour},
      {"UMAPINFO", "MAP " + map + " { levelname = \"Level " + colour + "\" }\n"}};
  lumps.insert(lumps.end(), rest.begin(), rest.end());
  return WadBytes(lumps);
}

class PackBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "game.wad", GameWad());
    WriteFile(dir / "a.wad", SourceWad("MAP01", 'a', "D_RUNNIN"));
    // The same names with other contents: a clash of texture, patch and flat.
    WriteFile(dir / "b.wad", SourceWad("MAP02", 'b', "D_STALKS"));
  }

  ProgramResult Tool(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir.Path(), {}, 60});
  }

  std::string Digest(const std::string& name) const {
    const ProgramResult sum = RunProgram({"/usr/bin/sha256sum", dir / name});
    return sum.out.substr(0, 64);
  }

  TempFolder dir;
};

TEST_F(PackBytes, PacksAreWrittenAsTheBuilderWroteThemBefore) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string sha256;        // of the output; empty when none is written
    std::string warnings;      // standard error, whole
    std::string printed = "";  // standard output, whole
  } cases[] = {
      {"resources, clashes renamed",
       {"--with-resources", "--rename-clashes", "--iwad", "game.wad", "-o", "out.wad",
        "MAP01=a.wad", "MAP02=b.wad"},
       0,
       "1aa382e14a50463c783d9b91605f9f71155291bcdaf5b62b0fd8ab43b566d908",
       ""},
      {"resources, clashes renamed and UMAPINFO with a given name, into boss slots",
       {"--with-resources", "--rename-clashes", "--iwad", "game.wad", "--umapinfo", "-o", "out.wad",
        "MAP07=a.wad:MAP01:\"The Quarry\"", "MAP08=b.wad:MAP02"},
       0,
       // The given name wins over the source's: the one pack that differs from before.
       "bd30a769c183d4262909cd2e4859a7d77dc18a35b52b499ffff4db70c891a62d",
       "cairnmill-build: warning: MAP08 (b.wad:MAP02): the pack's last level: after it the game "
       "goes on to the game's own MAP09 (--end-after-last ends the game here)\n"},
      {"one level in two slots, its resources carried once",
       {"--with-resources", "--iwad", "game.wad", "-o", "out.wad", "MAP01=a.wad",
        "MAP05=a.wad:MAP01"},
       0,
       "05d1d4596969b4ef638901f36dcd9554078fc98fc647d06d074e58543290e58e",
       ""},
      {"UMAPINFO alone, Doom II levels in Doom slots",
       {"--umapinfo", "-o", "out.wad", "E1M8=a.wad:MAP01", "E2M8=b.wad:MAP02"},
       0,
       // A Doom II track the Doom IWAD lacks is no longer named in the UMAPINFO, and MAP02
       // keeps its sky SKY1 in E2M8.
       "6f19b89f75cd29090ed86ed445632e4c9471d548cab94741660d6b26cfb0f047",
       "cairnmill-build: warning: E1M8 (a.wad:MAP01): its music D_RUNNIN is no track of Doom, so "
       "the slot's own plays (--with-resources carries a track its source holds)\n"
       "cairnmill-build: warning: E1M8 (a.wad:MAP01): E1M8 ends the episode after this level\n"
       "cairnmill-build: warning: E2M8 (b.wad:MAP02): its music D_STALKS is no track of Doom, so "
       "the slot's own plays (--with-resources carries a track its source holds)\n"
       "cairnmill-build: warning: E2M8 (b.wad:MAP02): E2M8 ends the episode after this level\n"},
      {"the dry run of resources and UMAPINFO",
       {"--with-resources", "--rename-clashes", "--iwad", "game.wad", "--umapinfo", "--dry-run",
        "-o", "out.wad", "MAP07=a.wad:MAP01", "MAP08=b.wad:MAP02"},
       0,
       "",
       "cairnmill-build: warning: MAP08 (b.wad:MAP02): the pack's last level: after it the game "
       "goes on to the game's own MAP09 (--end-after-last ends the game here)\n",
       "MAP07 Doom       5 lumps          148 bytes  <- MAP01 of a.wad\n"
       "MAP08 Doom       5 lumps          148 bytes  <- MAP02 of b.wad\n"
       "  rewritten: SIDEDEFS, SECTORS (86 bytes)\n"
       "TEXTURE1                    112 bytes\n"
       "PNAMES                       28 bytes\n"
       "PP_START                      0 bytes\n"
       "OWNPAT                        7 bytes\n"
       "OWNPAT01                      7 bytes\n"
       "PP_END                        0 bytes\n"
       "FF_START                      0 bytes\n"
       "OWNFLAT                    4096 bytes\n"
       "OWNFLA01                   4096 bytes\n"
       "FF_END                        0 bytes\n"
       "D_SHAWN                       7 bytes\n"
       "D_DDTBLU                      7 bytes\n"
       "UMAPINFO                    152 bytes\n"
       "out.wad: 2 levels, 13 other lumps, 25 entries, 9220 bytes (not written)\n"},
      {"strict, the game lacking the Doom II monsters: nothing written",
       {"--strict", "--with-resources", "--rename-clashes", "--iwad", "game.wad", "-o", "out.wad",
        "MAP30=a.wad:MAP01", "MAP31=b.wad:MAP02"},
       1,
       "",
       "cairnmill-build: out.wad: MAP30: missing thing types 67, 68\n"
       "cairnmill-build: out.wad: MAP31: missing thing types 67, 68\n"},
  };
  ForEachCase(cases, [&](const auto& c) {
    std::filesystem::remove(dir / "out.wad");
    const ProgramResult result = Tool(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(std::filesystem::exists(dir / "out.wad") ? Digest("out.wad") : "", c.sha256);
    EXPECT_EQ(result.err, c.warnings);
    EXPECT_EQ(result.out, c.printed);
  });
}

// The pack options of a slot file make the packs the flags make, byte for byte; its
// names, the IWAD's too, are taken from its folder; the command line wins.
TEST_F(PackBytes, SlotFileOptionsMakeThePacksTheFlagsMake) {
  dir.Folder("packs");
  WriteFile(dir / "packs/named.txt",
            "\xEF\xBB\xBF# saved by an editor that marks UTF-8\n"
            "iwad = ../game.wad\n"
            "resources = yes\n"
            "rename-clashes=yes\n"
            "umapinfo = yes\n"
            "output = ../out.wad\n"
            "MAP07 = ../a.wad:MAP01:\"The Quarry\"\n"
            "MAP08=../b.wad:MAP02\n");
  ProgramResult result = Tool({"@packs/named.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Digest("out.wad"), "bd30a769c183d4262909cd2e4859a7d77dc18a35b52b499ffff4db70c891a62d");
  EXPECT_EQ(result.err,
            "cairnmill-build: warning: MAP08 (packs/../b.wad:MAP02): the pack's last level: after "
            "it the game goes on to the game's own MAP09 (--end-after-last ends the game here)\n");

  // --iwad wins over the file's, which is not even looked at; --rename-clashes is taken
  // though only the file asks for the resources.
  WriteFile(dir / "plain.txt", "iwad = nowhere.wad\nresources = yes\nMAP01=a.wad\nMAP02=b.wad\n");
  std::filesystem::remove(dir / "out.wad");
  result = Tool({"--iwad", "game.wad", "--rename-clashes", "-o", "out.wad", "@plain.txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Digest("out.wad"), "1aa382e14a50463c783d9b91605f9f71155291bcdaf5b62b0fd8ab43b566d908");
}

TEST_F(PackBytes, BadSlotFileOptionsAreUsageErrorsAndWriteNothing) {
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"an unknown key", "output = out.wad\nMAP01=a.wad\nresource = yes\n",
       "cairnmill-build: bad.txt:3: unknown key resource (the keys are output, iwad, resources, "
       "umapinfo, rename-clashes, strict, end, complevel)\n"},
      {"renamed clashes without resources", "rename-clashes = yes\noutput = out.wad\nMAP01=a.wad\n",
       "cairnmill-build: renaming clashes goes with carrying resources (--with-resources, or "
       "resources = yes in a slot file) (see cairnmill-build --help)\n"},
      {"strict without the IWAD", "strict = yes\noutput = out.wad\nMAP01=a.wad\n",
       "cairnmill-build: a strict build needs the IWAD (--iwad IWAD, or iwad = FILE in a slot "
       "file) (see cairnmill-build --help)\n"},
  };
  ForEachCase(cases, [&](const auto& c) {
    WriteFile(dir / "bad.txt", c.text);
    const ProgramResult result = Tool({"@bad.txt"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, c.error);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.wad"));
  });
  // Two files that each name an IWAD: which one is meant is not guessed.
  WriteFile(dir / "one.txt", "iwad = game.wad\nresources = yes\noutput = out.wad\n");
  WriteFile(dir / "two.txt", "iwad = game.wad\nMAP01=a.wad\n");
  const ProgramResult twice = Tool({"@one.txt", "@two.txt"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "cairnmill-build: two.txt: iwad given by one.txt already\n");
}

}  // namespace
}  // namespace cairnmill
