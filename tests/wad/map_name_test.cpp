// Map names as the command line writes them and as markers hold them.
#include "wad/map_name.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cairnmill {
namespace {

// UMAPINFO may name maps no slot holds: the engines' spelling is wider than Parse, and a
// name Parse takes is always one of them.
TEST(MapName, TheEnginesSpellingTakesWiderNamesThanParse) {
  const struct {
    const char* text;
    bool engines;
  } cases[] = {
      {"E1M1", true},     {"map07", true},      {"E10M1", true}, {"E1M10", true},
      {"MAP100", true},   {"MAP1", true},       {"MAP00", true}, {"E0M0", true},
      {"MAP00001", true}, {"MAP000001", false}, {"EM1", false},  {"E1M", false},
      {"MAP", false},     {"MAP0A", false},     {"E1X1", false}, {"", false},
      {"GL_E1M1", false}, {" E1M1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MapName::IsEngineSpelling(c.text), c.engines);
    if (MapName::Parse(c.text)) {
      EXPECT_TRUE(MapName::IsEngineSpelling(c.text));
    }
  }
}

TEST(MapName, ParsesEveryExMyAndMapxxInEitherCaseAndNothingElse) {
  const struct {
    const char* text;
    const char* parsed;  // nullptr: not a map name
  } cases[] = {
      {"E1M1", "E1M1"},    {"e4m1", "E4M1"},     {"E9M9", "E9M9"},   {"MAP01", "MAP01"},
      {"map99", "MAP99"},  {"Map07", "MAP07"},   {"E0M1", nullptr},  {"E1M0", nullptr},
      {"E10M1", nullptr},  {"E1M10", nullptr},   {"MAP00", nullptr}, {"MAP1", nullptr},
      {"MAP100", nullptr}, {"MAP0A", nullptr},   {" E1M1", nullptr}, {"E1M1 ", nullptr},
      {"", nullptr},       {"GL_E1M1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<MapName> map = MapName::Parse(c.text);
    ASSERT_EQ(map.has_value(), c.parsed != nullptr);
    if (map) {
      EXPECT_EQ(map->Text(), c.parsed);
    }
  }
}

// A marker names a level by its first bytes; more digits make another level, other bytes
// after the name are not looked at.
TEST(MapName, MarkerIsTheNameThenNoDigit) {
  const struct {
    std::string marker;
    const char* map;  // nullptr: no level
  } cases[] = {
      {std::string("E1M1\0\0\0\0", 8), "E1M1"},
      {"E1M1XYZW", "E1M1"},
      {"E1M1    ", "E1M1"},
      {"MAP07", "MAP07"},
      {"MAP07ABC", "MAP07"},
      {"E1M10", nullptr},
      {"E1M19", nullptr},
      {"MAP011", nullptr},
      {"e1m1", nullptr},  // case matters in a directory
      {"map01", nullptr},
      {" E1M1", nullptr},
      {"E1M", nullptr},
      {"GL_E1M1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::optional<MapName> map = MapName::OfMarker(MakeLumpName(c.marker));
    ASSERT_EQ(map.has_value(), c.map != nullptr);
    if (!map) continue;
    EXPECT_EQ(map->Text(), c.map);
    EXPECT_TRUE(map->NamedBy(MakeLumpName(c.marker)));
  }
  EXPECT_FALSE(MapName::Parse("E1M1")->NamedBy(MakeLumpName("E1M2")));
  EXPECT_TRUE(MapName::Parse("MAP01")->NamesGlMarker(MakeLumpName("GL_MAP01")));
  EXPECT_TRUE(MapName::Parse("E1M1")->NamesGlMarker(MakeLumpName("GL_E1M1")));
  EXPECT_FALSE(MapName::Parse("E1M1")->NamesGlMarker(MakeLumpName("GL_E1M10")));
}

TEST(MapName, WrittenMarkersAreTheNameAndZeroBytes) {
  EXPECT_EQ(NameBytes(MapName::Episodic(3, 7)->Marker()), std::string("E3M7\0\0\0\0", 8));
  EXPECT_EQ(NameBytes(MapName::Numbered(5)->Marker()), std::string("MAP05\0\0\0", 8));
  EXPECT_EQ(NameBytes(MapName::Episodic(3, 7)->GlMarker()), std::string("GL_E3M7\0", 8));
  EXPECT_EQ(NameBytes(MapName::Numbered(32)->GlMarker()), "GL_MAP32");
}

TEST(MapName, OrderIsEpisodeThenMissionThenMap01Up) {
  std::vector<MapName> names;
  for (const char* text : {"MAP10", "E2M1", "MAP02", "E1M9", "E4M1", "MAP01", "E1M1"}) {
    names.push_back(*MapName::Parse(text));
  }
  std::sort(names.begin(), names.end());
  std::string order;
  for (const MapName& name : names) order += name.Text() + " ";
  EXPECT_EQ(order, "E1M1 E1M9 E2M1 E4M1 MAP01 MAP02 MAP10 ");
}

}  // namespace
}  // namespace cairnmill
