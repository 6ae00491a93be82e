// What the intermission shows for a moved level, as dsda-doom and woof draw it on a real
// (virtual) X display: a level the UMAPINFO names gets its name drawn as text in the
// engine's font, not the IWAD's name picture of the slot, which a level without a name
// still gets unless its source holds a name picture of its own, which the UMAPINFO then
// names. The engines run a demo that walks onto an exit and then stands in the
// intermission until the demo ends; the top of the screen, where the name is, is read
// from screenshots taken meanwhile. Engines, Xvfb, xwd and zdbsp are test dependencies
// (scripts/deps.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom2.wad";
const std::string kXvfbRun = "/usr/bin/xvfb-run";
const std::string kXwd = "/usr/bin/xwd";

// A Doom 1.9 demo of MAP05: walk east onto the exit for 60 tics, then stand in the
// intermission for 8 seconds. Doom II's intermission picture does not move.
std::string WalkAndWaitDemo() {
  std::string demo{'\x6D', 2, 1, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < 60; ++tic) demo += std::string{50, 0, 0, 0};
  for (int tic = 0; tic < 8 * 35; ++tic) demo += std::string(4, '\0');
  return demo + '\x80';
}

// Runs the engine on a display of its window's size and takes a screenshot every quarter
// second until it ends.
const char kShootScript[] =
    "\"$@\" >engine.log 2>&1 &\n"
    "engine=$!\n"
    "i=1000\n"
    "while kill -0 $engine 2>/dev/null; do\n"
    "  i=$((i+1))\n"
    "  xwd -root -silent >shot$i.xwd 2>/dev/null\n"
    "  sleep 0.25\n"
    "done\n"
    "wait $engine\n";

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The pixel rows of the top fifth of an X window dump: where the intermission's level name
// and "finished" are.
std::string TopBand(const std::string& xwd) {
  if (xwd.size() < 100) return {};
  const uint32_t headerSize = BigEndian32(xwd, 0);
  const uint32_t height = BigEndian32(xwd, 5 * 4);
  const uint32_t bytesPerLine = BigEndian32(xwd, 12 * 4);
  const uint32_t colours = BigEndian32(xwd, 19 * 4);
  const size_t start = size_t{headerSize} + size_t{colours} * 12;
  const size_t size = size_t{height} / 5 * bytesPerLine;
  if (xwd.size() < start + size) return {};
  return xwd.substr(start, size);
}

bool Blank(const std::string& band) {
  return std::all_of(band.begin(), band.end(), [](char c) { return c == 0; });
}

// A Doom picture of one colour, drawn column by column.
std::string BlockPicture(int width, int height, int colour) {
  std::string header = Int16Bytes(width) + Int16Bytes(height) + Int16Bytes(0) + Int16Bytes(0);
  const std::string column = std::string{0, static_cast<char>(height), 0} +
                             std::string(static_cast<size_t>(height), static_cast<char>(colour)) +
                             std::string{0, static_cast<char>(0xFF)};
  const int first = 8 + 4 * width;
  for (int x = 0; x < width; ++x) header += Int32Bytes(first + x * static_cast<int>(column.size()));
  std::string picture = header;
  for (int x = 0; x < width; ++x) picture += column;
  return picture;
}

// The WAD with one more lump after its others.
std::string WithLump(const std::string& wad, const TestLump& lump) {
  std::vector<TestLump> lumps;
  for (const ParsedEntry& entry : ParseWad(wad).entries)
    lumps.push_back({entry.name.substr(0, entry.name.find('\0')), LumpBytes(wad, entry)});
  lumps.push_back(lump);
  return WadBytes(lumps);
}

struct Engine {
  std::string program;
  std::vector<std::string> arguments;
};

class IntermissionName : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    for (const std::string& program : {GetParam().program, kXvfbRun, kXwd, kZdbsp})
      if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    WriteFile(dir_ / "room-raw.wad", WadBytes(ExitRoom("MAP01")));
    const ProgramResult nodes =
        RunProgram({kZdbsp, "-o", "room.wad", "room-raw.wad"}, ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
    WriteFile(dir_ / "wait.lmp", WalkAndWaitDemo());
    WriteFile(dir_ / "shoot.sh", kShootScript);
  }

  // The room in MAP05 of a pack with its UMAPINFO, under `name` when one is given.
  void BuildPack(const std::string& pack, const std::string& name,
                 const std::string& source = "room.wad") {
    const std::string slot =
        "MAP05=" + source + ":MAP01" + (name.empty() ? "" : ":\"" + name + "\"");
    const ProgramResult built = RunProgram({BuildTool(), "--umapinfo", "-o", pack, slot},
                                           ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(built.status, 0) << built.err;
    ASSERT_NE(ReadFile(dir_ / pack).find("MAP MAP05"), std::string::npos);
  }

  // The top of the screen in the intermission the demo stands in: the last screenshot
  // the engine's window is in, which must equal the one a second before it.
  std::string IntermissionTop(const std::string& pack) {
    const std::string shots = dir_ / ("shots-" + pack);
    std::filesystem::create_directory(shots);
    std::vector<std::string> command{kXvfbRun,
                                     "-a",
                                     "-s",
                                     "-screen 0 640x480x24 -nolisten tcp",
                                     "/bin/sh",
                                     dir_ / "shoot.sh",
                                     GetParam().program};
    for (const std::string& argument : GetParam().arguments) command.push_back(argument);
    const std::vector<std::string> game{"-iwad",     kIwad,       "-file",
                                        dir_ / pack, "-nosound",  "-nomusic",
                                        "-window",   "-playdemo", dir_ / "wait.lmp"};
    command.insert(command.end(), game.begin(), game.end());
    const ProgramResult played = RunProgram(
        command, ProgramOptions{shots,
                                {"HOME=" + home_.Path(), "XDG_DATA_HOME=" + home_.Path(),
                                 "XDG_CONFIG_HOME=" + home_.Path(), "SDL_AUDIODRIVER=dummy"},
                                120});
    const std::string log = ReadFile(shots + "/engine.log");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(shots))
      if (entry.path().extension() == ".xwd") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> bands;
    for (const std::string& file : files) {
      std::string band = TopBand(ReadFile(file));
      if (!band.empty() && !Blank(band)) bands.push_back(std::move(band));
    }
    EXPECT_GE(bands.size(), 5u) << "the engine's window was not seen: " << played.err << log;
    if (bands.size() < 5) return {};
    EXPECT_EQ(bands.back(), bands[bands.size() - 5])
        << "the screen had not settled in the intermission: " << log;
    return bands.back();
  }

  TempFolder dir_;
  TempFolder home_;
};

TEST_P(IntermissionName, ANamedLevelShowsItsNameNotTheSlotsPicture) {
  BuildPack("named.wad", "Test Room");
  BuildPack("renamed.wad", "Quite Another Name");
  BuildPack("nameless.wad", "");
  const std::string named = IntermissionTop("named.wad");
  const std::string renamed = IntermissionTop("renamed.wad");
  // Without a name the engines draw freedoom2's CWILV04, the old MAP05's name.
  const std::string slotsPicture = IntermissionTop("nameless.wad");
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(named, slotsPicture) << "the slot's name picture shows over the named level";
  // What shows is the name written: another name changes the top of the screen.
  EXPECT_NE(named, renamed) << "the name given is not what the intermission shows";
}

TEST_P(IntermissionName, ANamelessLevelShowsItsSourcesNamePicture) {
  const std::string room = ReadFile(dir_ / "room.wad");
  WriteFile(dir_ / "red.wad", WithLump(room, {"CWILV00", BlockPicture(120, 12, 176)}));
  WriteFile(dir_ / "green.wad", WithLump(room, {"CWILV00", BlockPicture(120, 12, 112)}));
  BuildPack("red-pack.wad", "", "red.wad");
  BuildPack("green-pack.wad", "", "green.wad");
  BuildPack("nameless.wad", "");
  const std::string red = IntermissionTop("red-pack.wad");
  const std::string green = IntermissionTop("green-pack.wad");
  const std::string slotsPicture = IntermissionTop("nameless.wad");
  ASSERT_FALSE(HasFailure());
  EXPECT_NE(red, slotsPicture) << "the slot's name picture shows over the level's own";
  // What shows is the source's picture: another picture changes the top of the screen.
  EXPECT_NE(red, green) << "the source's picture is not what the intermission shows";
}

INSTANTIATE_TEST_SUITE_P(Engines, IntermissionName,
                         ::testing::Values(Engine{kDsdaDoom, {}}, Engine{"/usr/games/woof", {}}),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param.program == kDsdaDoom ? std::string("DsdaDoom")
                                                                  : std::string("Woof");
                         });

}  // namespace
}  // namespace cairnmill
