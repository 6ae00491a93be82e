// What the engine tests share: a small level they play (its nodes made by zdbsp), and
// what a -levelstat run says it finished.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill::testing {

// A room of two sectors side by side; the player starts in the west one facing east, and
// the line between them is a walk-over exit (special 52). No nodes: zdbsp makes them.
// `northWallSpecial` goes on the west sector's north wall, tagged to that sector (253, Boom's
// conveyor, carries whatever stands there east, along the wall, over the exit).
inline std::vector<TestLump> ExitRoom(const std::string& marker, int northWallSpecial = 0) {
  const std::vector<std::pair<int, int>> vertexes{{0, 0},     {256, 0},   {512, 0},
                                                  {512, 128}, {256, 128}, {0, 128}};
  std::string vertexBytes;
  for (const auto& [x, y] : vertexes) vertexBytes += Int16Bytes(x) + Int16Bytes(y);
  const auto side = [](const char* middle, int sector) {
    return Int16Bytes(0) + Int16Bytes(0) + NameField("-") + NameField("-") + NameField(middle) +
           Int16Bytes(sector);
  };
  const auto line = [](int from, int to, int flags, int special, int tag, int front, int back) {
    return Int16Bytes(from) + Int16Bytes(to) + Int16Bytes(flags) + Int16Bytes(special) +
           Int16Bytes(tag) + Int16Bytes(front) + Int16Bytes(back);
  };
  std::string sides;
  std::string lines;
  const int walls[6][3] = {{0, 5, 0}, {5, 4, 0}, {1, 0, 0}, {4, 3, 1}, {3, 2, 1}, {2, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    sides += side("STARTAN3", walls[i][2]);
    const bool north = i == 1;  // from (0, 128) east to (256, 128)
    const int special = north ? northWallSpecial : 0;
    lines += line(walls[i][0], walls[i][1], 1, special, special != 0 ? 1 : 0, i, -1);
  }
  sides += side("-", 1) + side("-", 0);
  lines += line(1, 4, 4, 52, 0, 6, 7);
  std::string sectors;
  for (int i = 0; i < 2; ++i)
    sectors += Int16Bytes(0) + Int16Bytes(128) + NameField("FLOOR4_8") + NameField("CEIL3_5") +
               Int16Bytes(160) + Int16Bytes(0) +
               Int16Bytes(i == 0 && northWallSpecial != 0 ? 1 : 0);
  const std::string playerStart =
      Int16Bytes(64) + Int16Bytes(64) + Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(7);
  return {{marker, ""},        {"THINGS", playerStart},   {"LINEDEFS", lines},
          {"SIDEDEFS", sides}, {"VERTEXES", vertexBytes}, {"SECTORS", sectors}};
}

// `lumps` as `wad` in `folder`, the nodes made by zdbsp; its run.
inline ProgramResult WadWithNodes(const TempFolder& folder, const std::string& wad,
                                  const std::vector<TestLump>& lumps) {
  WriteFile(folder / "nodeless.wad", WadBytes(lumps));
  return RunProgram({kZdbsp, "-o", wad, "nodeless.wad"}, ProgramOptions{folder.Path(), {}, 60});
}

// The levels a dsda-doom -levelstat run finished, in order, each followed by a blank:
// the first word of each line of the levelstat.txt it wrote in `path`.
inline std::string FinishedLevels(const std::string& path) {
  std::string levels;
  std::istringstream stats(ReadFile(path));
  for (std::string line; std::getline(stats, line);) levels += line.substr(0, line.find(' ')) + " ";
  return levels;
}

}  // namespace cairnmill::testing
