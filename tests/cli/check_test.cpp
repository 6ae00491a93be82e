// --check on small packs: what the pack's UMAPINFO names must be in the pack or the IWAD;
// with --vanilla, each fixed limit of the original executables that a pack's lumps can
// break, one small fixture each, reported by name with exit status 1; what only a Boom-family
// port reads (the pack's DEHACKED) counts for --check and is named under --vanilla.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// The test cases hold these paths by reference, which is sound because namespace-scope strings
// outlive every test body.
const std::string kFreedoom1 = kGamesFolder + "freedoom1.wad";
const std::string kFreedoom2 = kGamesFolder + "freedoom2.wad";

// One 10-byte THINGS record: x, y, angle, type and flags. Flags of 7 set the three skill bits, so
// the thing is present at each skill.
std::string Thing(int type) {
  return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(type) + Int16Bytes(7);
}

// A level whose records are zero bytes, which name no texture or flat.
std::vector<TestLump> Level(const std::string& map, const std::string& things, size_t linedefs,
                            size_t sidedefs, size_t vertexes, size_t blockmap) {
  // A reader gets each record count from the lump's length, so the sizes here must match the Doom
  // format: 14 bytes a linedef, 30 a sidedef, 4 a vertex and 26 for the single sector. 32768
  // linedefs thus make a lump of 458752 bytes. The blockmap argument is a length in bytes, not a
  // count.
  return {{map, ""},
          {"THINGS", things},
          {"LINEDEFS", std::string(linedefs * 14, '\0')},
          {"SIDEDEFS", std::string(sidedefs * 30, '\0')},
          {"VERTEXES", std::string(vertexes * 4, '\0')},
          {"SECTORS", std::string(26, '\0')},
          {"BLOCKMAP", std::string(blockmap, '\0')}};
}

// Four of each record and a 64-byte BLOCKMAP stay far below the limits, so a case built on this
// can fail only through its things or the lumps added beside it. The default thing, type 1, is the
// player 1 start.
std::vector<TestLump> Plain(const std::string& map, const std::string& things = Thing(1)) {
  return Level(map, things, 4, 4, 4, 64);
}

// Boom's ANIMATED layout: 23 bytes a record, with a type byte, the last name before the first,
// each name in 9 bytes with its terminator, and a 32-bit speed.
std::string Animated(int count) {
  std::string lump;
  for (int i = 0; i < count; ++i)
    lump += std::string(1, '\1') + NameField("LAST" + std::to_string(i)) + '\0' +
            NameField("FIRST" + std::to_string(i)) + '\0' + Int32Bytes(8);
  // The type byte 0xFF ends the list. This closing record is not counted as an animation:
  // Animated(33) is reported as 33.
  return lump + std::string(1, '\xFF') + std::string(22, '\0');
}

// Boom's SWITCHES layout: 20 bytes a record, two 9-byte names and a 16-bit game number.
std::string Switches(int count) {
  std::string lump;
  for (int i = 0; i < count; ++i)
    lump += NameField("SW1X" + std::to_string(i)) + '\0' + NameField("SW2X" + std::to_string(i)) +
            '\0' + Int16Bytes(3);
  // A record whose game number is 0 ends the list and is not counted as a pair.
  return lump + std::string(20, '\0');
}

// Each pack is checked twice, without and then with --vanilla, so that a failure can be put down
// to the option and not to the pack itself.
TEST(VanillaCheck, EachLimitIsNamedAndFailsTheCheck) {
  for (const std::string& iwad : {kFreedoom1, kFreedoom2})
    ASSERT_EQ(access(iwad.c_str(), R_OK), 0) << iwad << " is missing: install Debian's freedoom";
  // The patch gives an existing thing the editor number 12345, so a level using that number passes
  // the plain check only through the pack's DEHACKED.
  const std::string dehacked =
      "Patch File for DeHackEd v3.0\n\nThing 2 (Zombieman)\nID # = 12345\n";
  // Most cases sit one past their limit, such as 32768 against 32767. The Doom II thing is the one
  // that fails without --vanilla as well, since type 65 is unknown to a Doom IWAD.
  const struct {
    const char* what;
    std::vector<TestLump> lumps;
    const std::string& iwad;
    int plainStatus;  // without --vanilla
    std::string named;
  } cases[] = {
      {"linedefs", Level("MAP01", Thing(1), 32768, 4, 4, 64), kFreedoom2, 0,
       "MAP01: vanilla: 32768 linedefs, more than the original executables' 32767"},
      {"sidedefs", Level("MAP01", Thing(1), 4, 32768, 4, 64), kFreedoom2, 0,
       "MAP01: vanilla: 32768 sidedefs, more than the original executables' 32767"},
      {"vertexes", Level("MAP01", Thing(1), 4, 4, 40000, 64), kFreedoom2, 0,
       "MAP01: vanilla: 40000 vertexes, more than the original executables' 32767"},
      {"blockmap", Level("MAP01", Thing(1), 4, 4, 4, 65536), kFreedoom2, 0,
       "MAP01: vanilla: a BLOCKMAP of 65536 bytes, more than the original executables' 65535"},
      {"animations", Concat({Plain("MAP01"), {{"ANIMATED", Animated(33)}}}), kFreedoom2, 0,
       "vanilla: ANIMATED: 33 animations, more than the original executables' 32 (MAXANIMS)"},
      {"switches", Concat({Plain("MAP01"), {{"SWITCHES", Switches(51)}}}), kFreedoom2, 0,
       "vanilla: SWITCHES: 51 switch pairs, more than the original executables' 50 "
       "(MAXSWITCHES)"},
      {"Doom II thing", Plain("E1M1", Thing(1) + Thing(65)), kFreedoom1, 1,
       "E1M1: vanilla: Doom II thing types 65 under a Doom IWAD"},
      {"DEHACKED thing",
       Concat({Plain("MAP01", Thing(1) + Thing(12345)), {{"DEHACKED", dehacked}}}), kFreedoom2, 0,
       "MAP01: vanilla: thing types 12345 need the pack's DEHACKED, which the original "
       "executables do not read"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is overwritten for each case, so no case sees the lumps of the one before.
    WriteFile(dir / "pack.wad", WadBytes(c.lumps));
    const ProgramResult plain = RunProgram({BuildTool(), "--check", "--iwad", c.iwad, "pack.wad"},
                                           ProgramOptions{dir.Path(), {}, 60});
    EXPECT_EQ(plain.status, c.plainStatus) << plain.out << plain.err;
    const ProgramResult vanilla =
        RunProgram({BuildTool(), "--check", "--vanilla", "--iwad", c.iwad, "pack.wad"},
                   ProgramOptions{dir.Path(), {}, 60});
    EXPECT_EQ(vanilla.status, 1) << vanilla.out << vanilla.err;
    // The message is searched for within the output, so a case may print other lines too, such as
    // the summary.
    EXPECT_NE(vanilla.out.find("pack.wad: " + c.named), std::string::npos) << vanilla.out;
  }
  // Within every limit, the same check passes.
  WriteFile(dir / "pack.wad",
            WadBytes(Concat({Level("MAP01", Thing(1) + Thing(65), 32767, 32767, 32767, 65535),
                             {{"ANIMATED", Animated(32)}, {"SWITCHES", Switches(50)}}})));
  // This pack sits exactly on the limits, 32767 records, 65535 bytes, 32 animations and 50 switch
  // pairs, which pins the comparison as "more than". Thing type 65 is accepted here because the
  // IWAD is a Doom II one.
  const ProgramResult within =
      RunProgram({BuildTool(), "--check", "--vanilla", "--iwad", kFreedoom2, "pack.wad"},
                 ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(within.status, 0) << within.out << within.err;
  // A level of another format is no level for them.
  WriteFile(dir / "pack.wad",
            WadBytes({{"MAP01", ""}, {"TEXTMAP", "namespace = \"doom\";"}, {"ENDMAP", ""}}));
  const ProgramResult udmf =
      RunProgram({BuildTool(), "--check", "--vanilla", "--iwad", kFreedoom2, "pack.wad"},
                 ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(udmf.status, 1);
  EXPECT_NE(udmf.out.find("MAP01: vanilla: a UDMF-format level"), std::string::npos) << udmf.out;
  // --vanilla is a check's option.
  const ProgramResult build =
      RunProgram({BuildTool(), "--vanilla", "-o", "x.wad", "MAP01=pack.wad"},
                 ProgramOptions{dir.Path(), {}, 60});
  // Status 2 tells a misused option from status 1, which a check gives when it finds problems.
  EXPECT_EQ(build.status, 2) << build.err;
  EXPECT_NE(build.err.find("--vanilla goes with --check"), std::string::npos) << build.err;
}

// The first pack mixes names that resolve with names that do not; the second has a lump that
// cannot be parsed.
TEST(UmapinfoCheck, WhatTheLumpNamesIsInThePackOrTheGame) {
  ASSERT_EQ(access(kFreedoom2.c_str(), R_OK), 0) << kFreedoom2 << " is missing";
  TempFolder dir;
  // D_ALPHA, SKYX and NOPIC exist nowhere. MYPIC is found in the pack, while CWILV00, D_RUNNIN and
  // SKY2 have to come from the IWAD.
  const std::string umapinfo =
      "MAP MAP01 { music = \"D_ALPHA\" skytexture = \"SKYX\" levelpic = \"CWILV00\"\n"
      "  exitpic = \"NOPIC\" }\nMAP MAP02 { music = \"D_RUNNIN\" skytexture = \"SKY2\"\n"
      "  levelpic = \"MYPIC\" }";
  WriteFile(
      dir / "pack.wad",
      WadBytes(Concat({Plain("MAP01"), Plain("MAP02"), {{"UMAPINFO", umapinfo}, {"MYPIC", "x"}}})));
  const ProgramResult check = RunProgram({BuildTool(), "--check", "--iwad", kFreedoom2, "pack.wad"},
                                         ProgramOptions{dir.Path(), {}, 60});
  // No level lacks anything, but the check fails: the summary says why.
  EXPECT_EQ(check.status, 1);
  // The whole output is compared, so a complaint about a name that does resolve would fail the
  // test too. The problems are expected in the order the lump names them.
  EXPECT_EQ(check.out,
            "pack.wad: UMAPINFO: MAP01: music D_ALPHA is in neither the pack nor the IWAD\n"
            "pack.wad: UMAPINFO: MAP01: skytexture SKYX is in neither the pack nor the IWAD\n"
            "pack.wad: UMAPINFO: MAP01: exitpic NOPIC is in neither the pack nor the IWAD\n"
            "pack.wad: 2 levels checked against " +
                kFreedoom2 + ", 0 lacking, 3 problems of the pack; complevel vanilla\n");
  // The entry's closing brace is left out, which makes the lump unreadable.
  WriteFile(dir / "pack.wad",
            WadBytes(Concat({Plain("MAP01"), {{"UMAPINFO", "MAP MAP01 { music = \"D_X\" "}}})));
  const ProgramResult broken =
      RunProgram({BuildTool(), "--check", "--iwad", kFreedoom2, "pack.wad"},
                 ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(broken.status, 1);
  // Only the start of the message is matched, leaving the parser's own wording free to change.
  EXPECT_NE(broken.out.find("pack.wad: UMAPINFO cannot be read: "), std::string::npos)
      << broken.out;
}

}  // namespace
}  // namespace cairnmill
