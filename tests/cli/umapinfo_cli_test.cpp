// cairnmill-build's UMAPINFO lump and slot warnings, on Freedoom's levels and on small
// sources written by the tests.
#include <gtest/gtest.h>

#include "support/resource_fixture.h"
#include "support/run_program.h"
#include "support/umapinfo_reader.h"
#include "support/wad_fixture.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill {
namespace {

using namespace testing;

// Serves both as a source of levels and, where a test passes --iwad, as the game the pack is built
// for. The tool prints a source as it was given, so the expected messages below are put together
// from this path and not written out whole.
const std::string kIwad = kGamesFolder + "freedoom1.wad";

// One Doom-format linedef, 14 bytes as seven 16-bit fields: two vertices and the flags (6 zero
// bytes), the special at offset 6, then the tag and both sidedefs (6 more). Specials used here are
// 11 (exit), 51 (secret exit by switch) and 124 (secret exit by walking over). Results can be
// joined into a longer LINEDEFS lump: ExitLine(11) + ExitLine(51) is 28 bytes, two lines. The
// zeros come from a counted constructor, since a literal would end at its first NUL.
std::string ExitLine(int special) {
  return std::string(6, '\0') + Int16Bytes(special) + std::string(6, '\0');
}

// Each lump of that name in the output, in directory order.
std::vector<std::string> LumpsNamed(const std::string& wad, const std::string& name) {
  std::vector<std::string> lumps;
  // The raw name field is compared, so the wanted name is first put into field form with
  // NameField. Duplicates are kept, which lets callers check that a name occurs exactly once by
  // comparing with a one-element vector.
  for (const ParsedEntry& entry : ParseWad(wad).entries)
    if (entry.name == NameField(name)) lumps.push_back(wad.substr(entry.offset, entry.size));
  return lumps;
}

// Reads the pack's UMAPINFO with the product's own parser. A function that returns a value cannot
// use ASSERT_*, so failures are recorded with EXPECT_* and an empty document is returned. The
// caller's later look-ups then find no entry and report that, instead of reading a lump or
// document that is not there.
umapinfo::Document UmapinfoOf(const std::string& path) {
  const std::vector<std::string> lumps = LumpsNamed(ReadFile(path), "UMAPINFO");
  EXPECT_EQ(lumps.size(), 1u) << path;
  if (lumps.empty()) return {};
  umapinfo::ParseOutcome parsed = umapinfo::Parse(lumps[0]);
  // On a failed parse the message gives the parser's reason and the whole lump; value_or covers an
  // outcome that carries neither document nor error.
  EXPECT_TRUE(parsed.document) << parsed.error.value_or(umapinfo::ParseError{}).Describe() << "\n"
                               << lumps[0];
  return parsed.document.value_or(umapinfo::Document{});
}

// Writes one map's entry back as text by wrapping it in a document of its own, so the expected
// strings pin key order, quoting and escapes as well as values. A map without an entry gives "no
// entry", which matches no expected text and reads clearly in the failure.
std::string Keys(const umapinfo::Document& document, const std::string& map) {
  const umapinfo::MapEntry* entry = document.Find(map);
  if (entry == nullptr) return "no entry";
  return umapinfo::Write(umapinfo::Document{{*entry}});
}

// What a build with the lump says of the pack's last level when the game goes on past it.
std::string GoesOn(const std::string& level, const std::string& next) {
  // The level is given as the tool names it, slot first and source in brackets, such as "E1M1
  // (own.wad:E1M1)". The text ends in a newline, so it can close an expected stderr that is
  // compared whole. Builds without --umapinfo do not print it.
  return "cairnmill-build: warning: " + level +
         ": the pack's last level: after it the game goes "
         "on to the game's own " +
         next + " (--end-after-last ends the game here)\n";
}

// Each test gets a fresh folder and runs the real build tool inside it, so sources, slot files and
// outputs can be named without a path, and the messages quote them that way too. Tests write their
// sources through dir_ first, then call Build, then read the pack back from the same folder.
class UmapinfoBuild : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps googletest from running the test body, so a machine without the
  // IWAD gets this one message and no string of failed builds.
  void SetUp() override {
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  }
  // The list is taken by value because the tool's path is put in front of it; the caller's vector
  // stays as it was and can be used again for another build.
  ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }
  TempFolder dir_;
};

TEST_F(UmapinfoBuild, FreedoomsE2M8MovedToE1M1KeepsItsEndingOnlyWithTheLump) {
  // Both builds must give this warning. It ends in a newline, which the second comparison cuts off
  // again so that the clause about the bossaction can follow on the same line.
  const std::string warning =
      "cairnmill-build: warning: E1M1 (" + kIwad +
      ":E2M8): its ending needs the E2M8 rule (when every Cyberdemon is dead, the level "
      "ends), which E1M1 does not have\n";
  // Expected from the plain build alone: with the lump the sky is kept by the skytexture key, so
  // the warning has no reason left.
  const std::string sky = "cairnmill-build: warning: E1M1 (" + kIwad +
                          ":E2M8): its sky SKY2 (of E2M8) is not E1M1's SKY1; only a UMAPINFO "
                          "(--umapinfo) can keep it\n";
  // The whole of stderr is compared, here and for the build with the lump, so an extra warning
  // fails the test as surely as a missing one.
  const ProgramResult plain = Build({"-o", "plain.wad", "E1M1=" + kIwad + ":E2M8"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, warning + sky);
  EXPECT_TRUE(LumpsNamed(ReadFile(dir_ / "plain.wad"), "UMAPINFO").empty());

  const ProgramResult lump = Build({"--umapinfo", "-o", "lump.wad", "E1M1=" + kIwad + ":E2M8"});
  ASSERT_EQ(lump.status, 0) << lump.err;
  // The warning stays: only engines that read the lump follow it.
  EXPECT_EQ(lump.err, warning.substr(0, warning.size() - 1) +
                          "; its UMAPINFO entry gives it as a bossaction\n" +
                          GoesOn("E1M1 (" + kIwad + ":E2M8)", "E1M2"));
  // The boss rule becomes "cyberdemon, 11, 0": the thing, the line special it sets off (11, the
  // normal exit, as in ExitLine(11)) and tag 0. The name, music and sky come from E2M8, while next
  // comes from the new slot: E1M1 leads to E1M2.
  EXPECT_EQ(Keys(UmapinfoOf(dir_ / "lump.wad"), "E1M1"),
            "MAP E1M1\n{\n  levelname = \"Containment Cell\"\n  music = \"D_E2M8\"\n"
            "  next = \"E1M2\"\n  skytexture = \"SKY2\"\n  bossaction = cyberdemon, 11, 0\n}\n");
  // The lump follows the levels.
  EXPECT_EQ(ParseWad(ReadFile(dir_ / "lump.wad")).entries.back().name, NameField("UMAPINFO"));
}

TEST_F(UmapinfoBuild, FreedoomsE1M3SecretExitNeedsItsSecretLevel) {
  const std::string warning = "cairnmill-build: warning: E1M1 (" + kIwad +
                              ":E1M3): its secret exit in E1M1 leads to E1M9, which the pack "
                              "does not fill\n";
  // The same two packs are built first without and then with the lump. The secret exit's warning
  // does not depend on the option; only the line about the pack's end does. The order matters:
  // both passes write paired.wad, and the check after the loop reads the one from the last pass,
  // which has the lump.
  for (const bool lump : {false, true}) {
    const std::vector<std::string> option =
        lump ? std::vector<std::string>{"--umapinfo"} : std::vector<std::string>{};
    std::vector<std::string> alone = option;
    alone.insert(alone.end(), {"-o", "alone.wad", "E1M1=" + kIwad + ":E1M3"});
    const ProgramResult aloneBuilt = Build(alone);
    ASSERT_EQ(aloneBuilt.status, 0) << aloneBuilt.err;
    EXPECT_EQ(aloneBuilt.err, warning + (lump ? GoesOn("E1M1 (" + kIwad + ":E1M3)", "E1M2") : ""))
        << lump;
    // Filling E1M9 takes the warning away, so the plain pass must be silent. E1M4 is given without
    // a level name and takes the level of its own slot's name, which the expected message shows as
    // E1M4 in the source.
    std::vector<std::string> paired = option;
    paired.insert(paired.end(), {"-o", "paired.wad", "E1M1=" + kIwad + ":E1M3",
                                 "E1M9=" + kIwad + ":E1M9", "E1M4=" + kIwad});
    const ProgramResult pairedBuilt = Build(paired);
    ASSERT_EQ(pairedBuilt.status, 0) << pairedBuilt.err;
    EXPECT_EQ(pairedBuilt.err, lump ? GoesOn("E1M4 (" + kIwad + ":E1M4)", "E1M5") : "") << lump;
  }
  // next is the following slot the pack fills, not the next number: E1M2 and E1M3 are empty here,
  // so E1M1 leads to E1M4. No skytexture is written, since the level stays in the first episode
  // and its sky is the slot's already.
  EXPECT_EQ(Keys(UmapinfoOf(dir_ / "paired.wad"), "E1M1"),
            "MAP E1M1\n{\n  levelname = \"Waste Disposal\"\n  music = \"D_E1M3\"\n"
            "  next = \"E1M4\"\n  nextsecret = \"E1M9\"\n}\n");
}

TEST_F(UmapinfoBuild, ASourcesOwnEntriesFollowItsLevelsToTheirNewSlots) {
  // E1M1 has a normal and a secret exit, the other two a normal one. The source's UMAPINFO
  // describes E1M1 and E1M9 but not E1M2, so one build covers entries that are carried over and
  // one that must be made from nothing.
  WriteFile(dir_ / "own.wad",
            WadBytes(Concat({{{"E1M1", ""}, {"LINEDEFS", ExitLine(11) + ExitLine(51)}},
                             {{"E1M2", ""}, {"LINEDEFS", ExitLine(11)}},
                             {{"E1M9", ""}, {"LINEDEFS", ExitLine(11)}, {"BLOCKMAP", ""}},
                             {{"UMAPINFO",
                               "// the author's own\n"
                               "MAP E1M1 { levelname = \"First \\\"One\\\"\" next = \"E1M2\"\n"
                               "  nextsecret = \"E1M9\" skytexture = \"SKY3\" partime = 75\n"
                               "  intertext = \"Well done,\", \"marine.\" author = \"Me\" }\n"
                               "MAP E1M9 { levelname = \"Secret\" next = \"E1M2\" }\n"}}})));
  // The slots move as E1M1 to E2M3, E1M2 to E2M5 and E1M9 to E2M9. Links inside the source's
  // entries have to move with them, or they would lead to the game's own levels of the first
  // episode.
  const ProgramResult built = Build({"-o", "moved.wad", "--umapinfo", "E2M3=own.wad:E1M1",
                                     "E2M5=own.wad:E1M2", "E2M9=own.wad:E1M9"});
  ASSERT_EQ(built.status, 0) << built.err;
  // The secret level's own next leads back into the pack: no warning but the nameless
  // level's and the pack's end.
  EXPECT_EQ(built.err,
            "cairnmill-build: warning: E2M5 (own.wad:E1M2): it has no name of its own, so the "
            "intermission shows the game's name picture of E2M5 (a name given as E2M5:\"NAME\" "
            "shows instead)\n" +
                GoesOn("E2M5 (own.wad:E1M2)", "E2M6"));
  const umapinfo::Document document = UmapinfoOf(dir_ / "moved.wad");
  ASSERT_EQ(document.entries.size(), 3u);
  // Both links are translated: next E1M2 becomes E2M5 and nextsecret E1M9 becomes E2M9. The music
  // key is added, as the source names none, and the author's other keys pass through with their
  // escapes and the two-part intertext intact.
  EXPECT_EQ(Keys(document, "E2M3"),
            "MAP E2M3\n{\n  levelname = \"First \\\"One\\\"\"\n  music = \"D_E1M1\"\n"
            "  next = \"E2M5\"\n  nextsecret = \"E2M9\"\n  skytexture = \"SKY3\"\n"
            "  partime = 75\n  intertext = \"Well done,\", \"marine.\"\n  author = \"Me\"\n}\n");
  // The last level of the pack: its exit leads where the slot's does, its secret exit to
  // the pack's secret level.
  EXPECT_EQ(Keys(document, "E2M5"),
            "MAP E2M5\n{\n  music = \"D_E1M2\"\n  next = \"E2M6\"\n  nextsecret = \"E2M9\"\n"
            "  skytexture = \"SKY1\"\n}\n");
  // The source's next, E1M2, becomes E2M5. SKY1 is written out although the source does not name
  // it, because a slot of the second episode would otherwise show SKY2; E2M3 above keeps the
  // author's SKY3 instead.
  EXPECT_EQ(Keys(document, "E2M9"),
            "MAP E2M9\n{\n  levelname = \"Secret\"\n  music = \"D_E1M9\"\n"
            "  next = \"E2M5\"\n  skytexture = \"SKY1\"\n}\n");
}

// A Doom picture one column wide: its header, the column's offset and one post.
std::string TinyPicture(int height, int colour) {
  // The header is four 16-bit values (width 1, height, both offsets 0), 8 bytes; the one column
  // offset takes 4 more, so the column starts at 12. Its post is top 0, length, a padding byte,
  // the pixels and another padding byte, then 0xFF ends the column. Height 3 gives 8 + 4 + 3 + 3 +
  // 2 = 20 bytes. The length is a single byte, so the height must fit in one.
  return Int16Bytes(1) + Int16Bytes(height) + Int16Bytes(0) + Int16Bytes(0) + Int32Bytes(12) +
         std::string{0, static_cast<char>(height), 0} + std::string(height, char(colour)) +
         std::string{0, static_cast<char>(0xFF)};
}

TEST_F(UmapinfoBuild, AMovedLevelWithoutANameShowsItsSourcesNamePicture) {
  // The two pictures differ in height and colour, so the bytes found in a pack tell which of them
  // was carried.
  const std::string doomPicture = TinyPicture(3, 176);
  const std::string doom2Picture = TinyPicture(5, 112);
  // The intermission's name pictures count from zero: WILV01 is episode 1, map 2, so it belongs to
  // E1M2, and CWILV03 belongs to MAP04. E1M3 would need WILV02, which the source lacks, so it
  // stays without a picture.
  WriteFile(dir_ / "pics.wad",
            WadBytes(Concat({{{"E1M2", ""}, {"LINEDEFS", ExitLine(11)}},
                             {{"E1M3", ""}, {"LINEDEFS", ExitLine(11)}},
                             {{"MAP04", ""}, {"LINEDEFS", ExitLine(11)}},
                             {{"WILV01", doomPicture}, {"CWILV03", doom2Picture}}})));
  // These two files each make LVE2M1 a name in use, one as a lump the user imports into the pack
  // and the other as a lump of the game.
  WriteFile(dir_ / "mine.lmp", "the user's own lump");
  WriteFile(dir_ / "game.wad", WadBytes({{"LVE2M1", "the game's own lump"}}, "IWAD"));
  const std::string nameless =
      "cairnmill-build: warning: E2M2 (pics.wad:E1M3): it has no name of its own, so the "
      "intermission shows the game's name picture of E2M2 (a name given as E2M2:\"NAME\" "
      "shows instead)\n";
  // A carried picture is named LV and the slot, LVE2M1 for E2M1. When that is in use an A is
  // added, giving LVE2M1A, still within the eight characters a lump name can have.
  const struct {
    std::vector<std::string> arguments;
    std::string map;
    std::string lump;  // the levelpic
    std::string picture;
  } cases[] = {
      {{"E2M1=pics.wad:E1M2", "E2M2=pics.wad:E1M3"}, "E2M1", "LVE2M1", doomPicture},
      // A name the pack or the game holds already is not taken again.
      {{"--lump", "LVE2M1=mine.lmp", "E2M1=pics.wad:E1M2", "E2M2=pics.wad:E1M3"},
       "E2M1",
       "LVE2M1A",
       doomPicture},
      {{"--iwad", "game.wad", "E2M1=pics.wad:E1M2", "E2M2=pics.wad:E1M3"},
       "E2M1",
       "LVE2M1A",
       doomPicture},
      {{"MAP10=pics.wad:MAP04"}, "MAP10", "LVMAP10", doom2Picture},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--umapinfo", "-o", "pack.wad"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult built = Build(arguments);
    ASSERT_EQ(built.status, 0) << built.err;
    // The level without a picture of its own is still said to show the slot's.
    EXPECT_EQ(built.err.find("no name of its own") == std::string::npos, c.map == "MAP10")
        << built.err;
    // The MAP10 case holds one level, which has its picture, so no nameless level is left to warn
    // about. The E2M1 cases also fill E2M2, the level without one.
    if (c.map == "E2M1") {
      EXPECT_NE(built.err.find(nameless), std::string::npos) << built.err;
    }
    const std::string pack = ReadFile(dir_ / "pack.wad");
    // The lump is read with the tests' own reader here, so the check does not rest on the
    // product's parser. This reader gives keys in capitals, where umapinfo::Document has them in
    // small letters.
    const auto entries = ReadUmapinfo(LumpsNamed(pack, "UMAPINFO").at(0));
    const UmapinfoEntry& entry = entries.at(c.map);
    ASSERT_EQ(entry.count("LEVELPIC"), 1u) << c.map;
    EXPECT_EQ(entry.find("LEVELPIC")->second, std::vector<std::string>{c.lump});
    // Comparing with a one-element vector checks the bytes and also that the name occurs once. In
    // the --lump case this proves that the picture went under LVE2M1A and did not join the user's
    // LVE2M1.
    EXPECT_EQ(LumpsNamed(pack, c.lump), std::vector<std::string>{c.picture}) << c.lump;
    if (c.map == "E2M1") {
      EXPECT_EQ(entries.at("E2M2").count("LEVELPIC"), 0u);
    }
  }
  // Without the lump nothing names a picture, so none is carried.
  const ProgramResult plain = Build({"-o", "plain.wad", "E2M1=pics.wad:E1M2"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The level's LINEDEFS is still the last entry, so neither a picture nor a UMAPINFO was added
  // behind it.
  EXPECT_EQ(ParseWad(ReadFile(dir_ / "plain.wad")).entries.back().name, NameField("LINEDEFS"));
}

TEST_F(UmapinfoBuild, ANameOnTheCommandLineNamesALevelItsSourceDoesNot) {
  WriteFile(dir_ / "bare.wad", WadBytes({{"E1M1", ""}, {"LINEDEFS", ExitLine(11)}}));
  // The first name holds escaped quotes and a colon, which must not be taken for another
  // separator: it runs to the closing quote. The second follows the file name directly, with no
  // level between, and the level is then the one named like the slot, E1M1.
  const ProgramResult built =
      Build({"--umapinfo", "-o", "named.wad", "E1M2=bare.wad:E1M1:\"Say \\\"hi\\\": now\"",
             "E1M1=bare.wad:\"Plain\""});
  ASSERT_EQ(built.status, 0) << built.err;
  const umapinfo::Document document = UmapinfoOf(dir_ / "named.wad");
  EXPECT_EQ(Keys(document, "E1M2"),
            "MAP E1M2\n{\n  levelname = \"Say \\\"hi\\\": now\"\n  music = \"D_E1M1\"\n  next = "
            "\"E1M3\"\n}\n");
  EXPECT_EQ(Keys(document, "E1M1"),
            "MAP E1M1\n{\n  levelname = \"Plain\"\n  music = \"D_E1M1\"\n  next = \"E1M2\"\n}\n");
  // A name the user gives wins over the source's own, on the command line and in a slot file.
  WriteFile(dir_ / "pack.txt", "E1M2=" + kIwad + ":E2M8:\"From The File\"\n");
  // Both slots take Freedoom's E2M8, which has a name of its own (Containment Cell), so a title
  // that was ignored would show. One name comes from the slot file and the other from the command
  // line, in a single build.
  const ProgramResult retitled = Build({"--umapinfo", "-o", "retitled.wad", "--slots", "pack.txt",
                                        "E1M1=" + kIwad + ":E2M8:\"Mine\""});
  ASSERT_EQ(retitled.status, 0) << retitled.err;
  EXPECT_EQ(retitled.err.find("not used"), std::string::npos) << retitled.err;
  const umapinfo::Document titles = UmapinfoOf(dir_ / "retitled.wad");
  // The parsed value is compared, without the quotes and escapes of the written lump.
  for (const auto& [map, name] : {std::pair{"E1M1", "Mine"}, std::pair{"E1M2", "From The File"}}) {
    const umapinfo::MapEntry* entry = titles.Find(map);
    ASSERT_NE(entry, nullptr) << map;
    EXPECT_EQ(entry->Find("levelname")->values.at(0).text, name) << map;
  }
  // Without --umapinfo the name has nowhere to go, and the build is as before.
  const ProgramResult plain = Build({"-o", "plain.wad", "E1M2=bare.wad:E1M1:\"Unused\""});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_TRUE(LumpsNamed(ReadFile(dir_ / "plain.wad"), "UMAPINFO").empty());

  // An empty name is refused as a mistake in the arguments, status 2, where an input that cannot
  // be read gives status 1.
  const ProgramResult empty = Build({"--umapinfo", "-o", "x.wad", "E1M2=bare.wad:E1M1:\"\""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_NE(empty.err.find("empty level name"), std::string::npos) << empty.err;
}

// A game of three episodes (no E4M1 in its IWAD) offers no fourth in its menu: a pack that
// fills E4 gets an episode entry there; under a game of four it needs none.
TEST_F(UmapinfoBuild, AFourthEpisodeTheGamesMenuLacksGetsAnEntry) {
  WriteFile(dir_ / "bare.wad", WadBytes({{"E1M1", ""}, {"LINEDEFS", ExitLine(11)}}));
  // What makes this a game of three episodes for the tool is that the IWAD has no E4M1; a single
  // level is enough to stand for it.
  WriteFile(dir_ / "three.wad", WadBytes({{"E1M1", ""}, {"LINEDEFS", ExitLine(11)}}, "IWAD"));
  const ProgramResult three =
      Build({"--umapinfo", "--iwad", "three.wad", "-o", "three-eps.wad", "E4M1=bare.wad:E1M1"});
  ASSERT_EQ(three.status, 0) << three.err;
  const umapinfo::Document threeDocument = UmapinfoOf(dir_ / "three-eps.wad");
  // The document is kept in a variable of its own because the entry pointer is used after the
  // look-up; calling Find on a temporary would leave it pointing at nothing.
  const umapinfo::MapEntry* entry = threeDocument.Find("E4M1");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->Find("episode"), nullptr);
  // The episode key has several values, and the second is the name the menu shows.
  EXPECT_EQ(entry->Find("episode")->values.at(1).text, "Episode 4");

  const ProgramResult four =
      Build({"--umapinfo", "--iwad", kIwad, "-o", "four-eps.wad", "E4M1=bare.wad:E1M1"});
  ASSERT_EQ(four.status, 0) << four.err;
  const umapinfo::Document fourDocument = UmapinfoOf(dir_ / "four-eps.wad");
  const umapinfo::MapEntry* inFour = fourDocument.Find("E4M1");
  ASSERT_NE(inFour, nullptr);
  EXPECT_EQ(inFour->Find("episode"), nullptr);
}

TEST_F(UmapinfoBuild, ASourcesUmapinfoIsNeverCopiedAsALumpOfItsOwn) {
  // The level moves to E1M4, so a UMAPINFO copied as it stands would put the name "Mine" on E1M1,
  // a level the pack does not hold.
  WriteFile(dir_ / "own.wad", WadBytes({{"E1M1", ""},
                                        {"LINEDEFS", ExitLine(11)},
                                        {"UMAPINFO", "MAP E1M1 { levelname = \"Mine\" }"}}));
  const ProgramResult built = Build({"-o", "plain.wad", "E1M4=own.wad:E1M1"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(LumpsNamed(ReadFile(dir_ / "plain.wad"), "UMAPINFO").empty());
}

TEST_F(UmapinfoBuild, ListShowsASourcesEntriesAndWhatItsLevelsNeed) {
  // The three lumps counted are the level's marker, LINEDEFS and UMAPINFO. The level's own line
  // leaves the marker out: 1 lump of 14 bytes, the one linedef. The entry for E3M3 has no level to
  // stand under and is listed apart at the end.
  WriteFile(dir_ / "own.wad",
            WadBytes({{"E1M1", ""},
                      {"LINEDEFS", ExitLine(124)},
                      {"UMAPINFO", "MAP E1M1 { levelname = \"Mine\" } MAP E3M3 { partime = 9 }"}}));
  const ProgramResult listed = Build({"--list", "--umapinfo", "own.wad"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out,
            "own.wad: PWAD, 3 lumps, 1 level\n"
            "E1M1  Doom       1 lump            14 bytes\n"
            "  complevel: vanilla\n"
            "  UMAPINFO levelname = \"Mine\"\n"
            "  note: a secret exit, which leads to E1M9 from here\n"
            "UMAPINFO entry for E3M3, a level the file does not hold:\n"
            "  UMAPINFO partime = 9\n");
  // Without the option both UMAPINFO parts go, while the note on the secret exit stays, as it
  // comes from the level's lines.
  const ProgramResult plain = Build({"--list", "own.wad"});
  EXPECT_EQ(plain.out,
            "own.wad: PWAD, 3 lumps, 1 level\n"
            "E1M1  Doom       1 lump            14 bytes\n"
            "  complevel: vanilla\n"
            "  note: a secret exit, which leads to E1M9 from here\n");

  // A marker with nothing after it still counts as a level, with 0 lumps. The missing UMAPINFO is
  // stated, so an empty answer cannot be taken for an option that did nothing.
  WriteFile(dir_ / "none.wad", WadBytes({{"E1M1", ""}}));
  EXPECT_EQ(Build({"--list", "--umapinfo", "none.wad"}).out,
            "none.wad: PWAD, 1 lump, 1 level\n"
            "E1M1  Doom       0 lumps            0 bytes\n"
            "  complevel: vanilla\n"
            "no UMAPINFO lump\n");

  // Columns count from 1: in this text levelname fills 12 to 20 and the brace found where '='
  // should be is at 22. A listing that was asked for the lump fails when it cannot read it.
  WriteFile(dir_ / "broken.wad", WadBytes({{"UMAPINFO", "MAP E1M1 { levelname }"}}));
  const ProgramResult broken = Build({"--umapinfo", "--list", "broken.wad"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err,
            "cairnmill-build: broken.wad: cannot read its UMAPINFO: line 1, column 22: "
            "expected '='\n");
}

TEST_F(UmapinfoBuild, AnUnreadableSourceUmapinfoIsAWarningAndTheBuildGoesOn) {
  // The error points at the string's opening quote, column 24, not at the end of the text where
  // the parser ran out.
  WriteFile(dir_ / "broken.wad", WadBytes({{"E1M1", ""},
                                           {"LINEDEFS", ExitLine(11)},
                                           {"UMAPINFO", "MAP E1M1 { levelname = \"x }"}}));
  // A build treats the same kind of fault more mildly than a listing does: the levels can be
  // packed without the source's entries, so the status is 0 and the entry is made from the slot
  // and the level alone, without a levelname.
  const ProgramResult built = Build({"--umapinfo", "-o", "out.wad", "E1M1=broken.wad"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err,
            "cairnmill-build: warning: broken.wad: its UMAPINFO cannot be read (line 1, column "
            "24: unterminated string); its entries are not used\n" +
                GoesOn("E1M1 (broken.wad:E1M1)", "E1M2"));
  EXPECT_EQ(Keys(UmapinfoOf(dir_ / "out.wad"), "E1M1"),
            "MAP E1M1\n{\n  music = \"D_E1M1\"\n  next = \"E1M2\"\n}\n");
}

TEST_F(UmapinfoBuild, DoomTwosMap07MovedOnTakesBothItsBossRules) {
  const std::string freedoom2 = kGamesFolder + "freedoom2.wad";
  // SetUp looks for freedoom1.wad only, so a test that needs the Doom II IWAD checks for it
  // itself.
  ASSERT_EQ(access(freedoom2.c_str(), R_OK), 0) << freedoom2 << " is missing";
  const ProgramResult plain = Build({"-o", "plain.wad", "MAP08=" + freedoom2 + ":MAP07"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find("the MAP07 rule (when every Fatso is dead, the floors tagged 666 "
                           "lower), which MAP08 does not have"),
            std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("every Arachnotron is dead, the floors tagged 667 rise"),
            std::string::npos)
      << plain.err;
  const ProgramResult lump =
      Build({"--umapinfo", "-o", "lump.wad", "MAP08=" + freedoom2 + ":MAP07"});
  ASSERT_EQ(lump.status, 0) << lump.err;
  EXPECT_NE(lump.err.find("which MAP08 does not have; its UMAPINFO entry gives it as a bossaction"),
            std::string::npos)
      << lump.err;
  const umapinfo::Document document = UmapinfoOf(dir_ / "lump.wad");
  const umapinfo::MapEntry* entry = document.Find("MAP08");
  ASSERT_NE(entry, nullptr);
  // bossaction may occur more than once in an entry, and MAP07 needs two, one for each monster. So
  // the properties are walked in order and the first value of each is collected, instead of asking
  // Find for a single one.
  std::vector<std::string> actions;
  for (const umapinfo::Property& property : entry->properties)
    if (property.key == "bossaction") actions.push_back(property.values[0].text);
  EXPECT_EQ(actions, (std::vector<std::string>{"fatso", "arachnotron"}));
}

// A Doom level in a Doom II slot: its track is no Doom II track. Without the resources the
// warning says how to carry one; with them, a source that holds no track of its own has
// none to carry, and the hint is not given.
TEST_F(UmapinfoBuild, TheHintToCarryMusicIsGivenOnlyWhereItWouldHelp) {
  const std::string freedoom2 = kGamesFolder + "freedoom2.wad";
  ASSERT_EQ(access(freedoom2.c_str(), R_OK), 0) << freedoom2 << " is missing";
  // The source has the level but no D_E1M1 lump, which is what makes the hint useless once
  // resources are carried.
  WriteFile(dir_ / "quiet.wad", WadBytes(DoomLevel("E1M1", {}, {{"FLAT1", "FLAT1"}})));
  // The two pieces are kept apart so that the newline can tell the cases apart: said + hint + "\n"
  // needs the hint, while said + "\n" matches only when the line ends right after "plays".
  const std::string said = "its music D_E1M1 is no track of Doom II, so the slot's own plays";
  const std::string hint = " (--with-resources carries a track its source holds)";
  const ProgramResult plain = Build({"--umapinfo", "-o", "a.wad", "MAP01=quiet.wad:E1M1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find(said + hint + "\n"), std::string::npos) << plain.err;
  const ProgramResult carrying = Build({"--umapinfo", "--with-resources", "--iwad", freedoom2, "-o",
                                        "b.wad", "MAP01=quiet.wad:E1M1"});
  ASSERT_EQ(carrying.status, 0) << carrying.err;
  EXPECT_NE(carrying.err.find(said + "\n"), std::string::npos) << carrying.err;
}

TEST_F(UmapinfoBuild, OneLumpCannotNameTheSlotsOfBothGames) {
  const ProgramResult mixed =
      Build({"--umapinfo", "-o", "mixed.wad", "E1M1=" + kIwad, "MAP01=" + kIwad + ":E1M2"});
  EXPECT_EQ(mixed.status, 2);
  EXPECT_EQ(mixed.err,
            "cairnmill-build: --umapinfo needs the slots of one game: ExMy or MAPxx, not both "
            "(see cairnmill-build --help)\n");
  // This has to come before the next build, which writes a file of the same name and succeeds.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "mixed.wad"));
  // Without the lump both kinds go into one pack, as before.
  EXPECT_EQ(Build({"-o", "mixed.wad", "E1M1=" + kIwad, "MAP01=" + kIwad + ":E1M2"}).status, 0);
}

// A pack of E1M1 and E5M1 lists the game's episodes again after clearing the menu, named
// as the IWAD names them: Freedoom's own names for freedoom1, Doom's where no IWAD is told.
TEST_F(UmapinfoBuild, TheGamesEpisodesAreListedUnderTheirOwnNames) {
  // Gives the raw text of the first UMAPINFO, or an empty string if there is none. The text is
  // needed as written, since the test is about the order of its lines.
  const auto umapinfo = [this](const std::string& pack) {
    const std::string wad = ReadFile(dir_ / pack);
    for (const ParsedEntry& entry : ParseWad(wad).entries)
      if (NameIs(entry.name, "UMAPINFO")) return LumpBytes(wad, entry);
    return std::string();
  };
  const std::vector<std::string> slots{"E1M1=" + kIwad, "E5M1=" + kIwad + ":E1M2"};
  const struct {
    std::vector<std::string> iwad;
    std::vector<std::string> names;
  } cases[] = {
      {{"--iwad", kIwad}, {"Outpost Outbreak", "Military Labs", "Event Horizon", "Double Impact"}},
      {{}, {"Knee-Deep in the Dead", "The Shores of Hell", "Inferno", "Thy Flesh Consumed"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--umapinfo", "-o", "pack.wad"};
    arguments.insert(arguments.end(), c.iwad.begin(), c.iwad.end());
    arguments.insert(arguments.end(), slots.begin(), slots.end());
    ASSERT_EQ(Build(arguments).status, 0);
    const std::string lump = umapinfo("pack.wad");
    // The menu must be cleared before the first episode is listed, or the clearing would take away
    // what stood before it.
    const size_t clear = lump.find("episode = clear");
    ASSERT_NE(clear, std::string::npos) << lump;
    EXPECT_LT(clear, lump.find("episode = \"")) << lump;
    // Each search starts where the last name was found, so the names must come in the game's order
    // as well as be present. A missing name leaves the position alone, and the names after it are
    // still checked from a valid place.
    size_t at = clear;
    for (const std::string& name : c.names) {
      const size_t found = lump.find("\"" + name + "\"", at);
      EXPECT_NE(found, std::string::npos) << name << " in:\n" << lump;
      at = found == std::string::npos ? at : found;
    }
    // The pack's own fifth episode comes after the game's four.
    EXPECT_NE(lump.find("\"Episode 5\"", at), std::string::npos) << lump;
  }
}

// Each level its own track: a level's music never goes under a name another slot plays
// where nothing names another (freedoom1's E3M4 and E4M1 share D_E3M4), a source's track no
// level of the pack plays is not written, and an imported track that is a slot's says so.
TEST_F(UmapinfoBuild, EachLevelPlaysItsOwnTrack) {
  // A one-level WAD: marker, a single exit line, then further lumps such as tracks or a UMAPINFO,
  // which belong to the file and not to the level.
  const auto level = [](const char* map, std::vector<TestLump> more) {
    std::vector<TestLump> lumps{{map, ""}, {"LINEDEFS", ExitLine(11)}};
    lumps.insert(lumps.end(), more.begin(), more.end());
    return WadBytes(lumps);
  };
  // Doom plays D_E3M4 in E4M1, so this file replaces its level's music under that name. Packed
  // beside an E3M4 that wants the game's track, the same lump would be heard in both.
  WriteFile(dir_ / "e4m1.wad", level("E4M1", {{"D_E3M4", "track of e4m1"}}));
  WriteFile(dir_ / "named.wad", level("E1M1", {{"D_E1M1", "track of e1m1"},
                                               {"D_ALPHA", "alpha"},
                                               {"UMAPINFO", "MAP E1M1 { music = \"D_ALPHA\" }"}}));
  // Maps each lump name to its bytes. Where a name occurs twice the later lump wins, so this suits
  // checks on presence and content, not on duplicates.
  const auto lumpsOf = [this](const std::string& name) {
    const std::string pack = ReadFile(dir_ / name);
    std::map<std::string, std::string> lumps;
    for (const ParsedEntry& entry : ParseWad(pack).entries)
      lumps[entry.Name()] = LumpBytes(pack, entry);
    return lumps;
  };
  const std::vector<std::string> slots{"E3M4=" + kIwad, "E4M1=e4m1.wad"};
  std::vector<std::string> named{"--with-resources", "--umapinfo", "--iwad", kIwad, "-o",
                                 "own.wad"};
  named.insert(named.end(), slots.begin(), slots.end());
  const ProgramResult built = Build(named);
  ASSERT_EQ(built.status, 0) << built.err;
  std::map<std::string, std::string> lumps = lumpsOf("own.wad");
  EXPECT_FALSE(lumps.contains("D_E3M4")) << "the IWAD's E3M4 would play E4M1's track";
  // From here the test follows the name in E4M1's music key to the lump it stands for: the track
  // has been given the name D_E4M1, and its bytes are unchanged.
  const auto entries = ReadUmapinfo(lumps["UMAPINFO"]);
  const std::string own = entries.at("E4M1").find("MUSIC")->second.at(0);
  EXPECT_EQ(own, "D_E4M1");
  EXPECT_EQ(lumps[own], "track of e4m1");
  // E3M4 names its track, the game's: the pack holds none of that name.
  EXPECT_EQ(entries.at("E3M4").find("MUSIC")->second.at(0), "D_E3M4");

  // Without the lump no entry can point E4M1 at another name, so the track is left out with a
  // warning and E3M4 keeps the game's.
  std::vector<std::string> plain{"--with-resources", "--iwad", kIwad, "-o", "plain.wad"};
  plain.insert(plain.end(), slots.begin(), slots.end());
  const ProgramResult left = Build(plain);
  ASSERT_EQ(left.status, 0) << left.err;
  EXPECT_NE(left.err.find("E4M1 (e4m1.wad:E4M1): its music would go under D_E3M4, which E3M4 "
                          "plays too; it is left out (--umapinfo gives it a name of its own)"),
            std::string::npos)
      << left.err;
  EXPECT_FALSE(lumpsOf("plain.wad").contains("D_E3M4"));

  // The source's UMAPINFO names D_ALPHA: its D_E1M1, which nothing plays, stays out.
  const ProgramResult alpha = Build({"--with-resources", "--umapinfo", "--iwad", kIwad, "-o",
                                     "alpha.wad", "E1M2=named.wad:E1M1"});
  ASSERT_EQ(alpha.status, 0) << alpha.err;
  lumps = lumpsOf("alpha.wad");
  // The search is by bytes and not by name, because the unused track could also have been written
  // under the new slot's name, D_E1M2.
  for (const auto& [name, bytes] : lumps) EXPECT_NE(bytes, "track of e1m1") << name;
  EXPECT_EQ(ReadUmapinfo(lumps["UMAPINFO"]).at("E1M2").find("MUSIC")->second.at(0), "D_ALPHA");

  // A track brought in under a slot's name plays in that slot.
  WriteFile(dir_ / "theme.mid", "MThd theme");
  // The pack does not fill E2M1, yet the game's own E2M1 would play the imported lump, and the
  // message tells the user so.
  const ProgramResult imported =
      Build({"--lump", "D_E2M1=theme.mid", "-o", "theme.wad", "E1M1=named.wad"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("--lump: lump D_E2M1 is the music E2M1 plays where nothing names "
                              "another, and plays there"),
            std::string::npos)
      << imported.err;
}

// The lump names only music that plays: each music key names a lump of the pack or of
// the game's IWAD, read back by the tests' own reader.
TEST_F(UmapinfoBuild, EveryMusicTheLumpNamesIsThere) {
  const auto level = [](const char* map, std::vector<TestLump> more) {
    std::vector<TestLump> lumps{{map, ""}, {"LINEDEFS", ExitLine(11)}};
    lumps.insert(lumps.end(), more.begin(), more.end());
    return WadBytes(lumps);
  };
  WriteFile(dir_ / "e3m4.wad", level("E3M4", {{"D_E3M4", "track of e3m4"}}));
  WriteFile(dir_ / "e1m1.wad", level("E1M1", {{"D_E1M1", "track of e1m1"}}));
  WriteFile(dir_ / "named.wad", level("E1M1", {{"D_ALPHA", "alpha"},
                                               {"UMAPINFO", "MAP E1M1 { music = \"D_ALPHA\" }"}}));
  WriteFile(dir_ / "map01.wad", level("MAP01", {{"D_RUNNIN", "track of map01"}}));
  // Every name is followed by a blank, and the search below includes it, so a name cannot match
  // the beginning of a longer one.
  const std::string iwadLumps = [] {
    std::string names;
    for (const ParsedEntry& entry : ParseWad(ReadFile(kIwad)).entries) names += entry.Name() + " ";
    return names;
  }();
  const struct {
    std::vector<std::string> slots;
    std::map<std::string, std::string> played;  // slot to the bytes its music lump holds
  } cases[] = {
      // E3M4 and E4M1 would share D_E3M4: the second gets a track of its own.
      {{"E3M4=e3m4.wad", "E4M1=e1m1.wad:E1M1"},
       {{"E3M4", "track of e3m4"}, {"E4M1", "track of e1m1"}}},
      // The source's own UMAPINFO names its track, which comes along under its name.
      {{"E1M2=named.wad:E1M1"}, {{"E1M2", "alpha"}}},
      // A slot without a standard track keeps the level's under a name of its own.
      {{"MAP40=map01.wad:MAP01"}, {{"MAP40", "track of map01"}}},
      {{"E5M1=e1m1.wad:E1M1"}, {{"E5M1", "track of e1m1"}}},
  };
  // For each slot the chain is followed to its end: the entry, its music key, the lump that key
  // names, and that lump's bytes. The ASSERTs stand before each look-up they guard, so a broken
  // link is reported with the lump's text instead of an exception.
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--with-resources", "--umapinfo", "-o", "music.wad"};
    arguments.insert(arguments.end(), c.slots.begin(), c.slots.end());
    const ProgramResult built = Build(arguments);
    ASSERT_EQ(built.status, 0) << c.slots[0] << "\n" << built.err;
    const std::string pack = ReadFile(dir_ / "music.wad");
    std::map<std::string, std::string> lumps;
    for (const ParsedEntry& entry : ParseWad(pack).entries)
      lumps[entry.Name()] = LumpBytes(pack, entry);
    const auto entries = ReadUmapinfo(lumps["UMAPINFO"]);
    for (const auto& [slot, bytes] : c.played) {
      ASSERT_TRUE(entries.contains(slot)) << lumps["UMAPINFO"];
      const auto music = entries.at(slot).find("MUSIC");
      ASSERT_NE(music, entries.at(slot).end()) << lumps["UMAPINFO"];
      const std::string lump = music->second.at(0);
      ASSERT_TRUE(lumps.contains(lump)) << slot << " names " << lump;
      EXPECT_EQ(lumps.at(lump), bytes) << slot;
    }
  }
  // Without resources, a track of the other game is not named: the slot's own plays.
  const ProgramResult doom2 = Build({"--umapinfo", "-o", "other.wad", "MAP01=" + kIwad + ":E1M1"});
  ASSERT_EQ(doom2.status, 0) << doom2.err;
  EXPECT_NE(doom2.err.find("its music D_E1M1 is no track of Doom II"), std::string::npos)
      << doom2.err;
  for (const auto& [slot, entry] :
       ReadUmapinfo(LumpsNamed(ReadFile(dir_ / "other.wad"), "UMAPINFO").at(0)))
    EXPECT_EQ(entry.count("MUSIC"), 0u) << slot;
  // The source's named track, not carried, is not named either.
  const ProgramResult bare = Build({"--umapinfo", "-o", "bare.wad", "E1M2=named.wad:E1M1"});
  EXPECT_NE(bare.err.find("its music D_ALPHA is neither carried"), std::string::npos) << bare.err;
  const auto bareEntries = ReadUmapinfo(LumpsNamed(ReadFile(dir_ / "bare.wad"), "UMAPINFO").at(0));
  const std::string played = bareEntries.at("E1M2").find("MUSIC")->second.at(0);
  EXPECT_NE(iwadLumps.find(played + " "), std::string::npos) << played << " is not in the IWAD";
  // Without the lump, E3M4 and E4M1 cannot keep their tracks, which would share D_E3M4, and
  // a slot with none of its own cannot play the level's: all are said, none is written.
  const ProgramResult shared =
      Build({"--with-resources", "-o", "shared.wad", "E3M4=e3m4.wad", "E4M1=e1m1.wad:E1M1"});
  ASSERT_EQ(shared.status, 0) << shared.err;
  for (const char* said : {"E3M4 (e3m4.wad:E3M4): its music would go under D_E3M4, which E4M1 "
                           "plays too; it is left out (--umapinfo gives it a name of its own)",
                           "E4M1 (e1m1.wad:E1M1): its music would go under D_E3M4, which E3M4 "
                           "plays too; it is left out"})
    EXPECT_NE(shared.err.find(said), std::string::npos) << shared.err;
  EXPECT_TRUE(LumpsNamed(ReadFile(dir_ / "shared.wad"), "D_E3M4").empty());
  // E5M1 has no standard track whose name the music could take, and without a UMAPINFO nothing can
  // name one, so the build succeeds with a warning and writes no D_E5M1.
  const ProgramResult e5 = Build({"--with-resources", "-o", "e5.wad", "E5M1=e1m1.wad:E1M1"});
  ASSERT_EQ(e5.status, 0) << e5.err;
  EXPECT_NE(e5.err.find("its music cannot follow: E5M1 has no track of its own"), std::string::npos)
      << e5.err;
  EXPECT_TRUE(LumpsNamed(ReadFile(dir_ / "e5.wad"), "D_E5M1").empty());
}

}  // namespace
}  // namespace cairnmill
