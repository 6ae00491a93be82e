#include "wad/slots/slot_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cairnmill::slots {

using umapinfo::Document;
using umapinfo::MapEntry;
using umapinfo::Parse;
using umapinfo::Property;
using umapinfo::Write;
namespace {

MapSlot Slot(const char* name) {
  return ParseMapSlot(name).value();
}

LevelFacts Exits(bool normal, bool secret) {
  LevelFacts facts;
  facts.normalExit = normal;
  facts.secretExit = secret;
  return facts;
}
const LevelFacts kPlain = Exits(true, false);

LevelFacts Boss(std::map<int, int> things, std::set<int> tags, bool exit) {
  LevelFacts facts = Exits(exit, false);
  facts.thingCounts = std::move(things);
  facts.sectorTags = std::move(tags);
  return facts;
}

const SourceInfo kNoInfo;

PackLevel Level(const char* target, const char* source, LevelFacts facts = kPlain,
                const SourceInfo* info = &kNoInfo, const char* file = "a.wad") {
  return PackLevel{Slot(target), Slot(source), file, info, std::move(facts), std::nullopt};
}

std::vector<std::string> Messages(const PackOutcome& outcome) {
  std::vector<std::string> messages;
  for (const SlotWarning& warning : outcome.warnings)
    messages.push_back(SlotName(warning.target) + " " + SlotName(warning.source) + ": " +
                       warning.message);
  return messages;
}

// The warnings that contain `fragment`.
size_t CountOf(const PackOutcome& outcome, const std::string& fragment) {
  const std::vector<std::string> messages = Messages(outcome);
  return std::count_if(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(fragment) != m.npos; });
}

// The warnings but those about the sky, the pack's last level and a level without a name,
// which have tests of their own.
std::vector<std::string> SkyAside(const PackOutcome& outcome) {
  std::vector<std::string> messages = Messages(outcome);
  std::erase_if(messages, [](const std::string& m) {
    return m.find(": its sky ") != m.npos || m.find(": the pack's last level") != m.npos ||
           m.find(": it has no name of its own") != m.npos;
  });
  return messages;
}

// The entry's properties as "key = values" lines, as they would be written.
std::vector<std::string> Keys(const PackOutcome& outcome, const char* map) {
  const MapEntry* entry = outcome.umapinfo.value().Find(map);
  if (entry == nullptr) return {"no entry"};
  std::vector<std::string> keys;
  for (const Property& property : entry->properties) {
    Document one{{{"E1M1", {property}}}};
    const std::string text = Write(one);
    keys.push_back(text.substr(text.find("  ") + 2, text.find("\n}") - text.find("  ") - 2));
  }
  return keys;
}

using Lines = std::vector<std::string>;

TEST(SlotWarnings, ABossEndingMovedOutOfItsSlot) {
  // freedoom1's E2M8: no exit line, Cyberdemons.
  const LevelFacts e2m8 = Boss({{16, 3}}, {}, false);
  EXPECT_EQ(SkyAside(PlanSlots({Level("E1M1", "E2M8", e2m8)}, false)),
            Lines{"E1M1 E2M8: its ending needs the E2M8 rule (when every Cyberdemon is dead, the "
                  "level ends), which E1M1 does not have"});
  // The lump gives the rule back as the exit switch, and the warning stays for the engines
  // that do not read it.
  const PackOutcome written = PlanSlots({Level("E1M1", "E2M8", e2m8)}, true);
  EXPECT_EQ(SkyAside(written),
            Lines{"E1M1 E2M8: its ending needs the E2M8 rule (when every Cyberdemon is dead, the "
                  "level ends), which E1M1 does not have; its UMAPINFO entry gives it as a "
                  "bossaction"});
  EXPECT_EQ(Keys(written, "E1M1"),
            (Lines{"music = \"D_E2M8\"", "next = \"E1M2\"", "skytexture = \"SKY2\"",
                   "bossaction = cyberdemon, 11, 0"}));
}

TEST(SlotWarnings, BossRulesThatStillActOrAreNotNeeded) {
  const struct {
    const char* target;
    const char* source;
    LevelFacts facts;
    size_t warnings;
  } cases[] = {
      {"E2M8", "E2M8", Boss({{16, 1}}, {}, false), 0},  // its own slot
      // An exit line of its own too: the Cyberdemon's death still ends it in E2M8 alone.
      {"E1M1", "E2M8", Boss({{16, 1}}, {}, true), 1},
      {"E1M1", "E2M8", Boss({}, {}, false), 0},          // no Cyberdemon: nothing to kill
      {"E1M1", "E1M8", Boss({{3003, 4}}, {}, true), 0},  // no sector tagged 666
      {"E1M1", "E1M8", Boss({{3003, 4}}, {666}, true), 1},
      {"E4M8", "E1M8", Boss({{3003, 4}}, {666}, true), 1},  // lowers 666, but for the Spider
      {"MAP08", "MAP07", Boss({{67, 2}, {68, 2}}, {666, 667}, true), 2},
      {"MAP07", "MAP07", Boss({{67, 2}, {68, 2}}, {666, 667}, true), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkyAside(PlanSlots({Level(c.target, c.source, c.facts)}, false)).size(), c.warnings)
        << c.source << " in " << c.target;
  }
}

TEST(SlotWarnings, ARuleTheNewSlotWouldAddIsClearedByTheLump) {
  // freedoom1's E4M8 has Cyberdemons and an exit line: in E2M8 the last Cyberdemon's
  // death would end it early.
  const LevelFacts e4m8 = Boss({{16, 4}, {7, 2}}, {}, true);
  EXPECT_EQ(SkyAside(PlanSlots({Level("E2M8", "E4M8", e4m8)}, false)),
            Lines{"E2M8 E4M8: the E2M8 rule (when every Cyberdemon is dead, the level ends) acts "
                  "on it here, which E4M8 does not have"});
  const PackOutcome written = PlanSlots({Level("E2M8", "E4M8", e4m8)}, true);
  EXPECT_EQ(SkyAside(written),
            Lines{"E2M8 E4M8: the E2M8 rule (when every Cyberdemon is dead, the level ends) acts "
                  "on it here, which E4M8 does not have; its UMAPINFO entry clears it "
                  "(bossaction = clear)"});
  EXPECT_EQ(Keys(written, "E2M8").back(), "bossaction = clear");
  // A rule on tagged sectors acts only where the sectors are: only the episode's end.
  EXPECT_EQ(Messages(PlanSlots({Level("E1M8", "E1M1", Boss({{3003, 2}}, {}, true))}, false)),
            Lines{"E1M8 E1M1: E1M8 ends the episode after this level"});
  // Its own slot's rule is meant.
  EXPECT_EQ(PlanSlots({Level("E2M8", "E2M8", Boss({{16, 1}}, {}, true))}, false).warnings.size(),
            0u);
}

TEST(SlotWarnings, EveryNeededRuleIsWrittenOnceOneIsMissing) {
  // A bossaction replaces the slot's own rules: MAP07's Mancubus rule moved to E1M8
  // is written beside nothing of E1M8's, and both MAP07 rules travel together.
  const PackOutcome outcome =
      PlanSlots({Level("MAP08", "MAP07", Boss({{67, 2}, {68, 2}}, {666, 667}, true))}, true);
  EXPECT_EQ(Keys(outcome, "MAP08"),
            (Lines{"music = \"D_SHAWN\"", "next = \"MAP09\"", "bossaction = fatso, 23, 666",
                   "bossaction = arachnotron, 158, 667"}));
}

TEST(SlotWarnings, SecretExitsAndWaysBack) {
  const struct {
    std::vector<PackLevel> pack;
    Lines warnings;
  } cases[] = {
      {{Level("E1M1", "E1M3", Exits(true, true))},
       {"E1M1 E1M3: its secret exit in E1M1 leads to E1M9, which the pack does not fill"}},
      {{Level("E1M1", "E1M3", Exits(true, true)), Level("E1M9", "E1M9")},
       {"E1M9 E1M9: no way back: its exit leads to E1M4, which the pack does not fill"}},
      {{Level("E1M3", "E1M3", Exits(true, true)), Level("E1M4", "E1M4"), Level("E1M9", "E1M9")},
       {}},
      {{Level("MAP05", "MAP15", Exits(true, true))},
       {"MAP05 MAP15: its secret exit in MAP05 leads nowhere the engines define"}},
      {{Level("E1M8", "E1M3", Exits(true, true))},
       {"E1M8 E1M3: its secret exit in E1M8 ends the episode",
        "E1M8 E1M3: E1M8 ends the episode after this level"}},
      {{Level("MAP30", "MAP29")}, {"MAP30 MAP29: MAP30 ends the game after this level"}},
      {{Level("E2M8", "E1M8")}, {}},  // an episode's end, moved to another episode's end
  };
  for (const auto& c : cases) EXPECT_EQ(SkyAside(PlanSlots(c.pack, false)), c.warnings);
}

TEST(UmapinfoPlan, TheLumpNamesWayOutWhereTheSlotsHaveNone) {
  // With a lump, the secret exit and the way back lead to the pack's next level.
  const PackOutcome outcome = PlanSlots(
      {Level("E1M1", "E1M3", Exits(true, true)), Level("E1M5", "E1M5"), Level("E1M9", "E1M9")},
      true);
  EXPECT_EQ(SkyAside(outcome), Lines{});
  EXPECT_EQ(Keys(outcome, "E1M1"),
            (Lines{"music = \"D_E1M3\"", "next = \"E1M5\"", "nextsecret = \"E1M9\""}));
  EXPECT_EQ(Keys(outcome, "E1M9"), (Lines{"music = \"D_E1M9\"", "next = \"E1M5\""}));
  // Past the pack's last level, where the slot's exit leads.
  EXPECT_EQ(Keys(outcome, "E1M5"),
            (Lines{"music = \"D_E1M5\"", "next = \"E1M6\"", "nextsecret = \"E1M9\""}));
}

TEST(UmapinfoPlan, ASecretLevelAlwaysNamesItsWayBack) {
  // Without a next, the engines would send E1M9 on to E1M10 and MAP32 to MAP33.
  const PackOutcome outcome =
      PlanSlots({Level("E1M9", "E1M9"), Level("MAP31", "MAP31"), Level("MAP32", "MAP32")}, true);
  EXPECT_EQ(Keys(outcome, "E1M9"), (Lines{"music = \"D_E1M9\"", "next = \"E1M4\""}));
  EXPECT_EQ(Keys(outcome, "MAP31"),
            (Lines{"music = \"D_EVIL\"", "next = \"MAP16\"", "nextsecret = \"MAP32\""}));
  EXPECT_EQ(Keys(outcome, "MAP32"), (Lines{"music = \"D_ULTIMA\"", "next = \"MAP16\""}));
}

TEST(UmapinfoPlan, ThePacksOrderCrossesEpisodesButNotTheirEnds) {
  const PackOutcome outcome = PlanSlots(
      {Level("E2M1", "E1M1"), Level("E1M2", "E1M2"), Level("E1M8", "E1M8"), Level("E3M1", "E1M3")},
      true);
  EXPECT_EQ(Keys(outcome, "E1M2")[1], "next = \"E1M8\"");
  EXPECT_EQ(Keys(outcome, "E1M8"), Lines{"music = \"D_E1M8\""});
  EXPECT_EQ(Keys(outcome, "E2M1")[1], "next = \"E3M1\"");
}

TEST(UmapinfoPlan, TheUsersNameWinsThenTheSourcesNames) {
  SourceInfo all;
  all.umapinfo = Parse("MAP E1M1 { levelname = \"From UMAPINFO\" }").document;
  all.mapinfo = {{"E1M1", {"From MAPINFO", ""}}, {"E1M2", {"From MAPINFO", "D_CUSTOM"}}};
  all.dehackedNames = {{"E1M1", "From DEHACKED"}, {"E1M2", "x"}, {"E1M3", "From DEHACKED"}};
  std::vector<PackLevel> pack{
      Level("E1M1", "E1M1", kPlain, &all), Level("E1M2", "E1M2", kPlain, &all),
      Level("E1M3", "E1M3", kPlain, &all), Level("E1M4", "E1M4", kPlain, &all)};
  pack[0].givenName = "Given";
  pack[3].givenName = "Given \"quoted\"";
  pack[1].namedMusic = {{"D_CUSTOM", "D_CUSTOM"}};  // carried with the level
  const PackOutcome outcome = PlanSlots(pack, true);
  // A name the user gives wins over every name of the source.
  EXPECT_EQ(Keys(outcome, "E1M1")[0], "levelname = \"Given\"");
  EXPECT_EQ(Keys(outcome, "E1M2")[0], "levelname = \"From MAPINFO\"");
  EXPECT_EQ(Keys(outcome, "E1M2")[1], "music = \"D_CUSTOM\"");
  EXPECT_EQ(Keys(outcome, "E1M3")[0], "levelname = \"From DEHACKED\"");
  EXPECT_EQ(Keys(outcome, "E1M4")[0], R"(levelname = "Given \"quoted\"")");
  EXPECT_EQ(SkyAside(outcome), Lines{});
  pack[0].givenName.reset();
  EXPECT_EQ(Keys(PlanSlots(pack, true), "E1M1")[0], "levelname = \"From UMAPINFO\"");
}

// The engines draw a levelname on the intermission; without one they show the game's
// picture of the slot's name, which names another level once the level has moved.
TEST(UmapinfoPlan, AMovedLevelWithoutANameIsSaidToShowTheSlotsNamePicture) {
  SourceInfo pictured;
  pictured.umapinfo = Parse("MAP MAP02 { levelpic = \"OWNNAME\" }").document;
  const struct {
    const char* target;
    const char* source;
    const SourceInfo* info;
    bool named;
    bool said;
  } cases[] = {
      {"E1M3", "E1M1", &kNoInfo, false, true},   {"MAP05", "MAP01", &kNoInfo, false, true},
      {"MAP32", "MAP01", &kNoInfo, false, true}, {"E1M3", "E1M1", &kNoInfo, true, false},
      {"E1M1", "E1M1", &kNoInfo, false, false},  {"MAP05", "MAP02", &pictured, false, false},
      {"E5M1", "E1M1", &kNoInfo, false, false},  {"MAP33", "MAP01", &kNoInfo, false, false},
      {"E4M9", "E1M1", &kNoInfo, false, true},
  };
  for (const auto& c : cases) {
    PackLevel level = Level(c.target, c.source, kPlain, c.info);
    if (c.named) level.givenName = "Named";
    const std::string note = std::string(c.target) + " " + c.source +
                             ": it has no name of its own, so the intermission shows the game's "
                             "name picture of " +
                             c.target + " (a name given as " + c.target +
                             ":\"NAME\" shows instead)";
    const std::vector<std::string> messages = Messages(PlanSlots({level}, true));
    EXPECT_EQ(std::count(messages.begin(), messages.end(), note), c.said ? 1 : 0)
        << c.target << " " << c.source;
    // Only the UMAPINFO lump gives a level's name to the intermission at all.
    EXPECT_EQ(CountOf(PlanSlots({level}, false), "no name of its own"), 0u);
  }
}

TEST(UmapinfoPlan, ASourcesNamePictureShowsWhereItsLevelHasNoName) {
  SourceInfo pictured;
  pictured.umapinfo = Parse("MAP E1M2 { levelpic = \"OWNNAME\" }").document;
  const struct {
    const char* target;
    const char* source;
    const SourceInfo* info;
    bool named;
    bool carried;
  } cases[] = {
      {"E1M3", "E1M2", &kNoInfo, false, true},  {"MAP05", "MAP01", &kNoInfo, false, true},
      {"E1M3", "E1M2", &kNoInfo, true, false},  {"E1M3", "E1M2", &pictured, false, false},
      {"E5M1", "E1M2", &kNoInfo, false, false}, {"E1M2", "E1M2", &kNoInfo, false, false},
  };
  for (const auto& c : cases) {
    PackLevel level = Level(c.target, c.source, kPlain, c.info);
    if (c.named) level.givenName = "Named";
    level.namePicture = PackLevel::NamePicture{"WILV01", "LVPIC"};
    const PackOutcome outcome = PlanSlots({level}, true);
    const Property* levelpic = outcome.umapinfo->entries.at(0).Find("levelpic");
    EXPECT_EQ(outcome.pictures.size(), c.carried ? 1u : 0u) << c.target << " " << c.source;
    EXPECT_EQ(CountOf(outcome, "no name of its own"), 0u) << c.target << " " << c.source;
    if (c.carried) {
      ASSERT_NE(levelpic, nullptr);
      EXPECT_EQ(levelpic->values.at(0).text, "LVPIC");
      EXPECT_EQ(outcome.pictures.at(0), (CarriedPicture{"a.wad", "WILV01", "LVPIC"}));
    }
    // Nothing is carried for a pack without the lump, which alone could name it.
    EXPECT_TRUE(PlanSlots({level}, false).pictures.empty());
  }
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("E1M1")), "WILV00");
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("E4M9")), "WILV38");
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("MAP01")), "CWILV00");
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("MAP32")), "CWILV31");
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("MAP33")), std::nullopt);
  EXPECT_EQ(GameNamePicture(*ParseMapSlot("E5M1")), std::nullopt);
}

TEST(UmapinfoPlan, ASourcesEntriesFollowTheirLevels) {
  SourceInfo source;
  source.umapinfo = Parse(
                        "MAP E1M1 { levelname = \"One\" next = \"E1M2\" nextsecret = \"E1M9\"\n"
                        "  skytexture = \"SKY3\" partime = 90 bossaction = clear }\n"
                        "MAP E1M2 { next = \"E1M7\" exitpic = \"PIC\" endgame = true }\n"
                        "MAP E1M9 { intertext = \"Back\", \"again\" next = \"E1M1\" }\n")
                        .document;
  const PackOutcome outcome =
      PlanSlots({Level("E2M1", "E1M1", kPlain, &source), Level("E2M3", "E1M2", kPlain, &source),
                 Level("E2M5", "E1M9", kPlain, &source)},
                true);
  EXPECT_EQ(Keys(outcome, "E2M1"),
            (Lines{"levelname = \"One\"", "music = \"D_E1M1\"", "next = \"E2M3\"",
                   "nextsecret = \"E2M5\"", "skytexture = \"SKY3\"", "partime = 90",
                   "bossaction = clear"}));
  // E1M7 is not in the pack, and the source ends the game there anyway.
  EXPECT_EQ(Keys(outcome, "E2M3"), (Lines{"music = \"D_E1M2\"", "skytexture = \"SKY1\"",
                                          "exitpic = \"PIC\"", "endgame = true"}));
  EXPECT_EQ(Keys(outcome, "E2M5"),
            (Lines{"music = \"D_E1M9\"", "next = \"E2M1\"", "skytexture = \"SKY1\"",
                   "intertext = \"Back\", \"again\""}));
}

TEST(UmapinfoPlan, AMapinfosNextCountsWhereTheSourceHasNoUmapinfo) {
  SourceInfo source;
  source.mapinfo = {{"MAP01", {"", "", "MAP05", "MAP07"}}};
  const PackOutcome outcome =
      PlanSlots({Level("MAP01", "MAP01", kPlain, &source), Level("MAP02", "MAP05", kPlain, &source),
                 Level("MAP03", "MAP07", kPlain, &source)},
                true);
  EXPECT_EQ(Keys(outcome, "MAP01"),
            (Lines{"music = \"D_RUNNIN\"", "next = \"MAP02\"", "nextsecret = \"MAP03\""}));
}

TEST(UmapinfoPlan, WhatCannotBeWrittenIsLeftOutWithAWarning) {
  SourceInfo source;
  source.umapinfo = Parse("MAP E1M1 { skytexture = \"SKYISTOOLONG\" partime = 1.5 }").document;
  const PackOutcome outcome = PlanSlots({Level("E1M2", "E1M1", kPlain, &source)}, true);
  EXPECT_EQ(Keys(outcome, "E1M2"), (Lines{"music = \"D_E1M1\"", "next = \"E1M3\""}));
  EXPECT_EQ(SkyAside(outcome),
            (Lines{"E1M2 E1M1: UMAPINFO key skytexture left out: \"SKYISTOOLONG\" is longer than "
                   "8 characters",
                   "E1M2 E1M1: UMAPINFO key partime left out: expects a whole number"}));
}

TEST(UmapinfoPlan, LevelsOfTwoSourcesAreToldApart) {
  SourceInfo first;
  first.umapinfo = Parse("MAP E1M1 { next = \"E1M2\" }").document;
  const PackOutcome outcome = PlanSlots({Level("E1M1", "E1M1", kPlain, &first, "a.wad"),
                                         Level("E1M2", "E1M2", kPlain, &kNoInfo, "b.wad"),
                                         Level("E1M3", "E1M2", kPlain, &kNoInfo, "a.wad")},
                                        true);
  EXPECT_EQ(Keys(outcome, "E1M1")[1], "next = \"E1M3\"");
}

// Every music the lump names is a lump of the pack or a track of the game's IWAD.
TEST(UmapinfoPlan, MusicNamesOnlyLumpsThatExist) {
  SourceInfo named;
  named.umapinfo =
      Parse("MAP E1M1 { music = \"D_ALPHA\" } MAP MAP05 { music = \"d_runnin\" }").document;
  const struct {
    const char* target;
    const char* source;
    const SourceInfo* info;
    std::map<std::string, std::string> namedMusic;
    std::optional<std::string> carried;
    const char* music;  // "" for none
    size_t warnings;
  } cases[] = {
      {"E1M5", "E1M1", &named, {{"D_ALPHA", "D_ALPHA"}}, std::nullopt, "D_ALPHA", 0},
      {"E1M5", "E1M1", &named, {{"D_ALPHA", "D_ALPHA1"}}, std::nullopt, "D_ALPHA1", 0},  // a clash
      {"E1M5", "E1M1", &named, {}, std::nullopt, "D_E1M1", 1},      // not carried: its old slot's
      {"MAP02", "MAP05", &named, {}, std::nullopt, "D_RUNNIN", 0},  // the game's own track
      {"MAP01", "E1M1", &kNoInfo, {}, std::nullopt, "", 1},         // D_E1M1 is no Doom II lump
      {"MAP40", "E1M1", &kNoInfo, {}, "D_MAP40", "D_MAP40", 0},     // carried under its own name
      {"MAP40", "MAP03", &kNoInfo, {}, std::nullopt, "D_COUNTD", 0},
      {"E4M1", "E1M1", &kNoInfo, {}, "D_E4M1", "D_E4M1", 0},  // apart from E3M4's D_E3M4
  };
  for (const auto& c : cases) {
    PackLevel level = Level(c.target, c.source, kPlain, c.info);
    level.namedMusic = c.namedMusic;
    level.carriedMusic = c.carried;
    const PackOutcome outcome = PlanSlots({level}, true);
    const MapEntry* entry = outcome.umapinfo->Find(c.target);
    const Property* music = entry->Find("music");
    EXPECT_EQ(music ? music->values[0].text : "", c.music) << c.target << " " << c.source;
    EXPECT_EQ(CountOf(outcome, ": its music "), c.warnings) << c.target << " " << c.source;
  }
  // Without the lump, a slot with no track of its own cannot play the level's.
  EXPECT_EQ(Messages(PlanSlots({Level("E5M1", "E1M1")}, false)),
            Lines{"E5M1 E1M1: its music cannot follow: E5M1 has no track of its own, and only a "
                  "UMAPINFO (--umapinfo) can name one"});
  EXPECT_EQ(PlanSlots({Level("E1M5", "E1M1")}, false).warnings.size(), 0u);
}

// The engines pick the sky by the slot; the lump keeps the level's old slot's.
TEST(UmapinfoPlan, EachLevelKeepsTheSkyOfItsSourceSlot) {
  const struct {
    const char* target;
    const char* source;
    const char* sky;  // written; "" for none
    size_t warnings;  // about the sky, with the lump
  } cases[] = {
      {"E1M1", "E3M1", "SKY3", 0},   {"E3M5", "E3M1", "", 0},       {"E1M1", "E4M2", "SKY4", 0},
      {"E2M1", "E5M1", "SKY1", 0},   {"MAP01", "MAP15", "SKY2", 0}, {"MAP15", "MAP20", "", 0},
      {"MAP21", "MAP11", "SKY1", 0}, {"MAP40", "MAP25", "", 0},     {"MAP12", "MAP40", "SKY3", 0},
      {"MAP01", "E4M1", "", 1},  // Doom II has no SKY4: the slot's shows
      {"E4M1", "MAP25", "SKY3", 0},
  };
  for (const auto& c : cases) {
    const PackOutcome outcome = PlanSlots({Level(c.target, c.source)}, true);
    const Property* sky = outcome.umapinfo->Find(c.target)->Find("skytexture");
    EXPECT_EQ(sky ? sky->values[0].text : "", c.sky) << c.source << " in " << c.target;
    EXPECT_EQ(CountOf(outcome, ": its sky "), c.warnings) << c.source << " in " << c.target;
  }
  EXPECT_EQ(Messages(PlanSlots({Level("MAP01", "MAP15")}, false)),
            Lines{"MAP01 MAP15: its sky SKY2 (of MAP15) is not MAP01's SKY1; only a UMAPINFO "
                  "(--umapinfo) can keep it"});
  // A sky the source's own entry names travels with it, and no warning is needed.
  SourceInfo own;
  own.umapinfo = Parse("MAP MAP15 { skytexture = \"MYSKY\" }").document;
  const PackOutcome written = PlanSlots({Level("MAP01", "MAP15", kPlain, &own)}, true);
  EXPECT_EQ(Keys(written, "MAP01").back(), "skytexture = \"MYSKY\"");
  EXPECT_TRUE(PlanSlots({Level("MAP01", "MAP15", kPlain, &own)}, false).warnings.empty());
}

// --end-after-last: the pack's last level of its game ends the game instead of going on
// to the IWAD's next level; without it the build says where the game goes.
TEST(UmapinfoPlan, ThePacksLastLevelEndsTheGameWhenAsked) {
  std::vector<PackLevel> pack;
  for (const char* map : {"MAP01", "MAP02", "MAP03", "MAP04", "MAP05", "MAP06", "MAP07"})
    pack.push_back(Level(map, map));
  const PackOutcome ended = PlanSlots(pack, true, true);
  EXPECT_EQ(Keys(ended, "MAP07").back(), "endgame = true");
  EXPECT_EQ(ended.umapinfo->Find("MAP07")->Find("next"), nullptr);
  EXPECT_EQ(ended.umapinfo->Find("MAP06")->Find("endgame"), nullptr);
  EXPECT_EQ(CountOf(ended, "the pack's last level"), 0u);
  EXPECT_EQ(SkyAside(ended), Lines{});

  const PackOutcome goesOn = PlanSlots(pack, true);
  EXPECT_EQ(Keys(goesOn, "MAP07").back(), "next = \"MAP08\"");
  EXPECT_EQ(Messages(goesOn),
            Lines{"MAP07 MAP07: the pack's last level: after it the game goes on to the game's own "
                  "MAP08 (--end-after-last ends the game here)"});
  // A last level whose slot ends the game already, or the secret level after it, needs
  // nothing more.
  EXPECT_EQ(CountOf(PlanSlots({Level("E1M8", "E1M8"), Level("E1M9", "E1M9")}, true),
                    "the pack's last level"),
            0u);
  EXPECT_EQ(Keys(PlanSlots({Level("E1M8", "E1M8")}, true, true), "E1M8").back(), "endgame = true");
}

// The episodes of the lump's entries, in the order the menu lists them; "clear" where an
// entry clears the menu.
std::vector<std::string> MenuOf(const PackOutcome& outcome) {
  std::vector<std::string> menu;
  for (const MapEntry& entry : outcome.umapinfo->entries)
    for (const Property& episode : entry.properties) {
      if (episode.key != "episode") continue;
      std::string shown = entry.map;
      for (const umapinfo::Value& value : episode.values) shown += " " + value.text;
      menu.push_back(shown);
    }
  return menu;
}

TEST(UmapinfoPlan, EpisodesNoMenuOffersGetEntries) {
  const PackOutcome outcome = PlanSlots(
      {Level("E1M1", "E1M1"), Level("E5M1", "E1M2"), Level("E5M2", "E1M3"), Level("E6M3", "E1M4")},
      true);
  EXPECT_EQ(Keys(outcome, "E5M1").back(), "episode = \"M_EPI5\", \"Episode 5\", \"5\"");
  EXPECT_EQ(Keys(outcome, "E6M3").back(), "episode = \"M_EPI6\", \"Episode 6\", \"6\"");
  EXPECT_EQ(outcome.umapinfo->Find("E5M2")->Find("episode"), nullptr);
  // The engines would add the entries after the game's own episodes, drawn blank: the
  // first entry clears the menu, and each of the game's episodes gets an entry at its
  // first map, beside the pack's E5 and E6.
  EXPECT_EQ(MenuOf(outcome), (Lines{"E1M1 clear", "E1M1 M_EPI1 Knee-Deep in the Dead k",
                                    "E2M1 M_EPI2 The Shores of Hell t", "E3M1 M_EPI3 Inferno i",
                                    "E4M1 M_EPI4 Thy Flesh Consumed t", "E5M1 M_EPI5 Episode 5 5",
                                    "E6M3 M_EPI6 Episode 6 6"}));
  EXPECT_EQ(Keys(outcome, "E2M1"), Lines{"episode = \"M_EPI2\", \"The Shores of Hell\", \"t\""});
  std::vector<std::string> order;
  for (const MapEntry& entry : outcome.umapinfo->entries) order.push_back(entry.map);
  EXPECT_EQ(order, (Lines{"E1M1", "E2M1", "E3M1", "E4M1", "E5M1", "E5M2", "E6M3"}));
  EXPECT_EQ(CountOf(outcome, "left off"), 0u);
  // A pack of E1M1 and E5M1: E1 to E4 and E5.
  EXPECT_EQ(MenuOf(PlanSlots({Level("E1M1", "E1M1"), Level("E5M1", "E1M2")}, true)),
            (Lines{"E1M1 clear", "E1M1 M_EPI1 Knee-Deep in the Dead k",
                   "E2M1 M_EPI2 The Shores of Hell t", "E3M1 M_EPI3 Inferno i",
                   "E4M1 M_EPI4 Thy Flesh Consumed t", "E5M1 M_EPI5 Episode 5 5"}));

  // Freedoom's IWAD: its episodes keep their own names.
  EXPECT_EQ(MenuOf(PlanSlots({Level("E1M1", "E1M1"), Level("E5M1", "E1M2")}, true, false,
                             GameMenu{4, true})),
            (Lines{"E1M1 clear", "E1M1 M_EPI1 Outpost Outbreak o", "E2M1 M_EPI2 Military Labs m",
                   "E3M1 M_EPI3 Event Horizon e", "E4M1 M_EPI4 Double Impact d",
                   "E5M1 M_EPI5 Episode 5 5"}));

  // The menu holds eight: with the pack's E1 and its five episodes past the game's, the
  // game's E2 and E3 come back and E4 is left off, said.
  std::vector<PackLevel> many{Level("E1M1", "E1M1")};
  for (const char* map : {"E5M1", "E6M1", "E7M1", "E8M1", "E9M1"})
    many.push_back(Level(map, "E1M2"));
  const PackOutcome full = PlanSlots(many, true);
  const std::vector<std::string> menu = MenuOf(full);
  EXPECT_EQ(menu.size(), 9u);  // the clear and eight episodes
  EXPECT_EQ(Lines(menu.begin(), menu.begin() + 4),
            (Lines{"E1M1 clear", "E1M1 M_EPI1 Knee-Deep in the Dead k",
                   "E2M1 M_EPI2 The Shores of Hell t", "E3M1 M_EPI3 Inferno i"}));
  EXPECT_EQ(CountOf(full,
                    "holds eight episodes at most, so the game's episodes at E4M1 are left "
                    "off it"),
            1u);

  // A game whose menu offers three episodes: the fourth is one no menu reaches.
  const std::vector<PackLevel> fourth{Level("E1M1", "E1M1"), Level("E4M1", "E1M2")};
  EXPECT_EQ(MenuOf(PlanSlots(fourth, true, false, GameMenu{3})),
            (Lines{"E1M1 clear", "E1M1 M_EPI1 Knee-Deep in the Dead k",
                   "E2M1 M_EPI2 The Shores of Hell t", "E3M1 M_EPI3 Inferno i",
                   "E4M1 M_EPI4 Episode 4 4"}));
  // A pack within the menu's episodes writes none, and leaves the menu as the game has it.
  EXPECT_EQ(MenuOf(PlanSlots(fourth, true)), Lines{});
  // A clear a source's entry brings would empty the menu the lump lists: only the first
  // entry clears it.
  SourceInfo own;
  own.umapinfo =
      Parse("MAP E1M2 { episode = clear episode = \"MYEPI\", \"Mine\", \"m\" }").document;
  const std::vector<std::string> kept =
      MenuOf(PlanSlots({Level("E1M1", "E1M1"), Level("E5M1", "E1M2", kPlain, &own)}, true));
  EXPECT_EQ(std::count(kept.begin(), kept.end(), "E1M1 clear"), 1);
  EXPECT_EQ(std::count_if(kept.begin(), kept.end(),
                          [](const std::string& line) { return line.ends_with(" clear"); }),
            1);
  EXPECT_NE(std::find(kept.begin(), kept.end(), "E5M1 MYEPI Mine m"), kept.end());
}

}  // namespace
}  // namespace cairnmill::slots
