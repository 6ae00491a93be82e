/*
 * Checks how level names, music and next maps are read from MAPINFO text and from DeHackEd
 * patches, and how an automap label such as "E1M1: " is taken off a name. Both readers give a map
 * keyed by the slot's normal name, so the tests look levels up as E1M1 or MAP03 however the text
 * spells them.
 */
#include "wad/umapinfo/level_names.h"

#include <gtest/gtest.h>

namespace cairnmill::umapinfo {
namespace {

TEST(MapInfoNames, ReadsOldAndNewStyleMapLines) {
  // Mixes real entries with lookalikes. The semicolon inside quotes belongs to the name, while one
  // outside starts a comment, so E9M9 is no level. A lookup gives a string's key and not a name,
  // which leaves MAP02 unnamed, and the music of defaultmap and cluster goes to no level. "map 1"
  // is skipped, so three levels remain.
  const char* text =
      "; old style, with a comment holding map E9M9 \"No\"\n"
      "map E1M1 \"The Gate; of Hell\"\n"
      "music D_E1M5\n"
      "next E1M3 secretnext = \"e1m9\"\n"
      "sky1 SKY1 0\n"
      "\n"
      "defaultmap\nmusic D_NOTHIS\n"
      "map MAP02 lookup \"HUSTR_2\"\n"
      "// new style\n"
      "map map03 \"Third\" { music = \"D_RUNNIN\" sky1 = \"SKY2\" next = \"EndGame1\" }\n"
      "cluster 1 { music = \"D_NOTHER\" }\n"
      "map 1 \"Hexen numbers are not names\"\n";
  const auto levels = ReadMapInfoLevels(text);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels.at("E1M1").name, "The Gate; of Hell");
  EXPECT_EQ(levels.at("E1M1").music, "D_E1M5");
  EXPECT_EQ(levels.at("E1M1").next, "E1M3");
  EXPECT_EQ(levels.at("E1M1").secretNext, "E1M9");
  EXPECT_EQ(levels.at("MAP02").name, "");
  EXPECT_EQ(levels.at("MAP02").music, "");
  EXPECT_EQ(levels.at("MAP03").name, "Third");
  EXPECT_EQ(levels.at("MAP03").music, "D_RUNNIN");
  EXPECT_EQ(levels.at("MAP03").next, "");  // an ending, not a level
}

TEST(MapInfoNames, AnUnterminatedStringKeepsTheLinesBeforeIt) {
  const auto levels = ReadMapInfoLevels("map E1M1 \"One\"\nmap E1M2 \"Two");
  EXPECT_EQ(levels.at("E1M1").name, "One");
}

TEST(DehackedNames, ReadsBexStringsAndTextReplacements) {
  // The two numbers after Text are the lengths of the old and new strings, which follow each other
  // with nothing between: 13 characters are "E1M2: Nuclear" and the next 9 "All Wrong". The old
  // string tells which level is renamed, so HELLO names none. A backslash joins the next line
  // without its indent, and "Thing 1" ends the strings section, so the E2M2 line after it is
  // ignored.
  const char* text =
      "Patch File for DeHackEd v3.0\r\n"
      "Text 13 9\r\n"
      "E1M2: NuclearAll Wrong"
      "\r\n"
      "Text 20 9\n"
      "level 3: the gantletThe Glove\n"
      "Text 5 3\nHELLOBye\n"
      "[STRINGS]\n"
      "HUSTR_E1M1 = E1M1: The First\n"
      "HUSTR_12 = level 12: Long \\\n"
      "  Name\n"
      "PHUSTR_5 = Plutonia Five\n"
      "GOTARMOR = Picked up the armor.\n"
      "Thing 1\n"
      "HUSTR_E2M2 = not in the strings section\n";
  const auto names = ReadDehackedLevelNames(text);
  const std::map<std::string, std::string> expected{{"E1M1", "The First"},
                                                    {"E1M2", "All Wrong"},
                                                    {"MAP03", "The Glove"},
                                                    {"MAP05", "Plutonia Five"},
                                                    {"MAP12", "Long Name"}};
  EXPECT_EQ(names, expected);
}

TEST(DehackedNames, FreedoomsPatchNamesItsLevels) {
  // The key gives the slot, E1M1, even though the label in the text says C1M1.
  const auto names = ReadDehackedLevelNames("[STRINGS]\nHUSTR_E1M1 = C1M1: Outer Prison\n");
  EXPECT_EQ(names.at("E1M1"), "Outer Prison");
}

TEST(LevelNames, TheAutomapLabelComesOff) {
  const std::pair<const char*, const char*> cases[] = {
      {"E1M1: Hangar", "Hangar"},
      {"level 7: dead simple", "dead simple"},
      {"C2M3: Archaelogy Site", "Archaelogy Site"},
      {"MAP01: Entry", "Entry"},
      {"Chapter 2: The Return", "Chapter 2: The Return"},  // two words: a title, not a label
      {"Note: no digits", "Note: no digits"},
      {"Plain name", "Plain name"},
  };
  for (const auto& [name, kept] : cases) EXPECT_EQ(WithoutMapLabel(name), kept) << name;
}

}  // namespace
}  // namespace cairnmill::umapinfo
