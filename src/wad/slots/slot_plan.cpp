#include "wad/slots/slot_plan.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/text.h"
#include "wad/thing_types.h"

namespace cairnmill::slots {

using umapinfo::Inexpressible;
using umapinfo::MapEntry;
using umapinfo::MapInfoLevel;
using umapinfo::Property;
using umapinfo::Value;

namespace {

// Keys the plan works out itself; every other key of the source's entry is carried.
constexpr std::array<std::string_view, 4> kPlannedKeys{"levelname", "music", "next", "nextsecret"};

std::optional<std::string> SingleText(const MapEntry* entry, std::string_view key) {
  if (entry == nullptr) return std::nullopt;
  const Property* property = entry->Find(key);
  if (property == nullptr || property->values.empty()) return std::nullopt;
  return property->values[0].text;
}

bool IsTrue(const MapEntry* entry, std::string_view key) {
  return SingleText(entry, key) == "true";
}

// A source entry that ends the game itself leads nowhere next.
bool SourceEndsGame(const MapEntry* entry) {
  return IsTrue(entry, "endgame") || IsTrue(entry, "endbunny") || IsTrue(entry, "endcast") ||
         SingleText(entry, "endpic").has_value();
}

class EntryBuilder {
 public:
  EntryBuilder(const PackLevel& level, const PackSlots& slots, PackOutcome& outcome, bool endsGame)
      : level_(level),
        slots_(slots),
        outcome_(outcome),
        source_(SourceEntryOf(level)),
        endsGame_(endsGame) {}

  MapEntry Build() {
    const std::optional<std::string> name = LevelName();
    AddText("levelname", name);
    if (!name) ShowOwnNamePicture();
    AddText("music", Music());
    next_ = Next();
    if (next_) AddText("next", SlotName(*next_));
    nextSecret_ = NextSecret();
    if (nextSecret_) AddText("nextsecret", SlotName(*nextSecret_));
    if (source_ == nullptr || source_->Find("skytexture") == nullptr) AddText("skytexture", Sky());
    CarrySourceKeys();
    AddBossActions();
    if (endsGame_ && !SourceEndsGame(source_) && entry_.Find("endgame") == nullptr)
      Add(Property{"endgame", {Value::Identifier("true")}});
    AddEpisode();
    return entry_;
  }
  const std::optional<MapSlot>& WrittenNext() const { return next_; }
  const std::optional<MapSlot>& WrittenNextSecret() const { return nextSecret_; }

 private:
  void Warn(std::string message) {
    outcome_.warnings.push_back(
        SlotWarning{level_.target, level_.file, level_.source, std::move(message)});
  }

  void Add(Property property) {
    if (const auto reason = Inexpressible(property)) {
      Warn("UMAPINFO key " + property.key + " left out: " + *reason);
      return;
    }
    entry_.properties.push_back(std::move(property));
  }

  void AddText(std::string key, const std::optional<std::string>& text) {
    if (text) Add(Property{std::move(key), {Value::String(*text)}});
  }

  // The name the user gives wins; otherwise the source's own, from its UMAPINFO, its
  // MAPINFO or its DEHACKED, in that order.
  std::optional<std::string> LevelName() {
    if (level_.givenName) return level_.givenName;
    std::optional<std::string> name = SingleText(source_, "levelname");
    if (!name && level_.info != nullptr) {
      const MapInfoLevel* mapinfo = SourceMapInfo();
      if (mapinfo != nullptr && !mapinfo->name.empty()) name = mapinfo->name;
      const auto dehacked = level_.info->dehackedNames.find(SlotName(level_.source));
      if (!name && dehacked != level_.info->dehackedNames.end()) name = dehacked->second;
    }
    return name;
  }

  // The engines draw the entry's levelname on the intermission; without one (and without
  // a picture of the source's own) they show the game's picture of the slot's name, the
  // name of the level the game has there. The source's picture of the level's name, when
  // it holds one, is carried and shown instead.
  void ShowOwnNamePicture() {
    if (level_.target == level_.source || SingleText(source_, "levelpic")) return;
    const MapSlot& slot = level_.target;
    if (!GameNamePicture(slot)) return;
    if (const auto& picture = level_.namePicture) {
      AddText("levelpic", picture->packLump);
      outcome_.pictures.push_back(
          CarriedPicture{level_.file, picture->sourceLump, picture->packLump});
      return;
    }
    Warn("it has no name of its own, so the intermission shows the game's name picture of " +
         SlotName(slot) + " (a name given as " + SlotName(slot) + ":\"NAME\" shows instead)");
  }

  // A track that plays: one the pack carries, or one of the game's IWAD. The source's
  // own choice comes first, then the track of the level's old slot.
  std::optional<std::string> Music() {
    std::optional<std::string> named = SingleText(source_, "music");
    const MapInfoLevel* mapinfo = SourceMapInfo();
    if (!named && mapinfo != nullptr && !mapinfo->music.empty()) named = mapinfo->music;
    if (named) {
      const std::string lump = UpperCased(*named);
      if (const auto carried = level_.namedMusic.find(lump); carried != level_.namedMusic.end())
        return carried->second;
      if (IsGameTrack(lump, level_.target.doom2)) return lump;
      Warn("its music " + lump + " is neither carried nor a track of the game, and is left out" +
           CarryHint());
    }
    // The level's own track, carried under the new slot's lump, plays from there.
    if (level_.carriedMusic) return level_.carriedMusic;
    const std::string music = DefaultMusic(level_.source);
    if (music.empty()) return std::nullopt;
    if (level_.source.doom2 != level_.target.doom2) {
      Warn("its music " + music + " is no track of " + (level_.target.doom2 ? "Doom II" : "Doom") +
           ", so the slot's own plays" + CarryHint());
      return std::nullopt;
    }
    return music;
  }

  // The sky of the level's old slot, where the new slot's is another.
  std::optional<std::string> Sky() {
    const std::string own = DefaultSky(level_.source);
    if (own == DefaultSky(level_.target)) return std::nullopt;
    if (!IsGameSky(own, level_.target.doom2)) {
      Warn("its sky " + own + " is no texture of " + (level_.target.doom2 ? "Doom II" : "Doom") +
           ", so " + SlotName(level_.target) + "'s " + DefaultSky(level_.target) + " shows");
      return std::nullopt;
    }
    return own;
  }

  // What would bring a source's track along, when the build does not carry them already.
  std::string CarryHint() const {
    return level_.musicCarried ? "" : " (--with-resources carries a track its source holds)";
  }

  const MapInfoLevel* SourceMapInfo() const {
    if (level_.info == nullptr) return nullptr;
    const auto found = level_.info->mapinfo.find(SlotName(level_.source));
    return found == level_.info->mapinfo.end() ? nullptr : &found->second;
  }

  // The source's own choice (its UMAPINFO's, else its MAPINFO's) when it points into the
  // pack, else the pack's order.
  std::optional<MapSlot> SourceChoice(std::string_view key) const {
    auto named = SingleText(source_, key);
    const MapInfoLevel* mapinfo = SourceMapInfo();
    if (!named && mapinfo != nullptr) {
      const std::string& text = key == "next" ? mapinfo->next : mapinfo->secretNext;
      if (!text.empty()) named = text;
    }
    const auto slot = named ? ParseMapSlot(*named) : std::nullopt;
    return slot ? slots_.NewSlotOf(level_.file, *slot) : std::nullopt;
  }

  std::optional<MapSlot> Next() const {
    if (SourceEndsGame(source_) || endsGame_) return std::nullopt;
    if (auto chosen = SourceChoice("next")) return chosen;
    const Destination exit = NormalExitOf(level_.target);
    // An episode's or the game's end stays where the slot puts it, unless the source
    // lifts it (endgame = false).
    const bool ends =
        exit.kind == Destination::Kind::kEndsEpisode || exit.kind == Destination::Kind::kEndsGame;
    if (ends && SingleText(source_, "endgame") != "false") return std::nullopt;
    std::optional<MapSlot> next;
    if (IsSecretSlot(level_.target) && exit.kind == Destination::Kind::kSlot)
      next = slots_.NextInOrder(exit.slot, true);
    else
      next = slots_.NextInOrder(level_.target, false);
    // Past the pack's last level, where the slot's own exit leads. An entry without a next
    // does not mean that: the engines then take the next number (E1M9 to E1M10, MAP31
    // to MAP32), which no game has after a secret level.
    if (!next && exit.kind == Destination::Kind::kSlot) next = exit.slot;
    return next;
  }

  std::optional<MapSlot> NextSecret() const {
    if (auto chosen = SourceChoice("nextsecret")) return chosen;
    const Destination secret = SecretExitOf(level_.target);
    if (secret.kind == Destination::Kind::kSlot && slots_.Filled(secret.slot)) return secret.slot;
    return std::nullopt;
  }

  void CarrySourceKeys() {
    if (source_ == nullptr) return;
    for (const Property& property : source_->properties) {
      if (std::find(kPlannedKeys.begin(), kPlannedKeys.end(), property.key) == kPlannedKeys.end())
        Add(property);
    }
  }

  // A bossaction replaces all of the slot's own rules, so every rule the level needs is
  // written once one is missing; a level that needs none but would gain some gets
  // `bossaction = clear`.
  void AddBossActions() {
    if (MissingBossRules(level_).empty()) {
      if (!GainedBossRules(level_).empty())
        Add(Property{"bossaction", {Value::Identifier("clear")}});
      return;
    }
    for (const BossRule& rule : NeededBossRules(level_)) {
      Add(Property{
          "bossaction",
          {Value::Identifier(std::string(rule.thingClass)),
           Value::Number(EffectLineSpecial(rule.effect)), Value::Number(EffectTag(rule.effect))}});
    }
  }

  // The first level of an episode no menu offers (E5 and after, E4 in a game of three)
  // gets an entry there.
  void AddEpisode() {
    if (source_ != nullptr && source_->Find("episode") != nullptr) return;
    const auto starts = slots_.UnlistedEpisodeStarts();
    if (std::find(starts.begin(), starts.end(), level_.target) == starts.end()) return;
    const std::string title = "Episode " + std::to_string(level_.target.episode);
    // The menu draws the name where the game has no such picture.
    Add(Property{
        "episode",
        {Value::String("M_EPI" + std::to_string(level_.target.episode)), Value::String(title),
         Value::String(std::to_string(level_.target.episode % 10))}});
  }

  const PackLevel& level_;
  const PackSlots& slots_;
  PackOutcome& outcome_;
  const MapEntry* source_;
  bool endsGame_;
  MapEntry entry_{SlotName(level_.target), {}};
  std::optional<MapSlot> next_;
  std::optional<MapSlot> nextSecret_;
};

// Where the game goes after the pack's last level when its entry does not end it there.
// Said with a lump only, which could end it: without one every pack goes on alike.
std::optional<std::string> AfterTheLast(const PackLevel& level, const PackSlots& slots,
                                        const EntryBuilder* entry) {
  if (entry == nullptr || slots.LastOfGame(level.target.doom2) != level.target) return std::nullopt;
  const std::optional<MapSlot> next = entry->WrittenNext();
  if (!next || slots.Filled(*next)) return std::nullopt;
  return "the pack's last level: after it the game goes on to the game's own " + SlotName(*next) +
         " (--end-after-last ends the game here)";
}

// The thing numbers the level places that only its source's DEHACKED defines: the pack
// does not carry the patch, so without it the engines spawn nothing there.
std::optional<std::string> DehackedThingsProblem(const PackLevel& level) {
  if (level.info == nullptr || level.info->dehackedThings.empty() || level.patchCarried)
    return std::nullopt;
  const auto game = level.target.doom2 ? Game::kDoom2 : Game::kDoom;
  std::string types;
  for (const auto& [type, count] : level.facts.thingCounts.Types()) {
    if (GameDefinesThing(game, type) || !level.info->dehackedThings.contains(type)) continue;
    types += (types.empty() ? "" : ", ") + std::to_string(type);
  }
  if (types.empty()) return std::nullopt;
  return "thing types " + types +
         " are defined only by its source's DEHACKED, which is not in the pack: load that "
         "patch with the pack, or the engines leave those things out";
}

void WarnAboutSlot(const PackLevel& level, const PackSlots& slots, const EntryBuilder* entry,
                   PackOutcome& outcome) {
  const auto warn = [&](std::string message) {
    outcome.warnings.push_back(
        SlotWarning{level.target, level.file, level.source, std::move(message)});
  };
  // Said whether or not the lump is written: only engines that read UMAPINFO follow it.
  const std::string given = entry ? "; its UMAPINFO entry gives it as a bossaction" : "";
  const std::string cleared = entry ? "; its UMAPINFO entry clears it (bossaction = clear)" : "";
  for (const BossRule& rule : MissingBossRules(level))
    warn("its ending needs " + DescribeBossRule(rule, level.source) + ", which " +
         SlotName(level.target) + " does not have" + given);
  for (const BossRule& rule : GainedBossRules(level))
    warn(DescribeBossRule(rule, level.target) + " acts on it here, which " +
         SlotName(level.source) + " does not have" + cleared);
  const std::optional<MapSlot> none;
  if (auto problem = SecretExitProblem(level, slots, entry ? entry->WrittenNextSecret() : none))
    warn(*problem);
  if (auto problem = WayBackProblem(level, slots, entry ? entry->WrittenNext() : none))
    warn(*problem);
  if (auto note = EndingNote(level)) warn(*note);
  if (auto after = AfterTheLast(level, slots, entry)) warn(*after);
  if (auto things = DehackedThingsProblem(level)) warn(*things);
  // The engines pick the sky by slot; only a UMAPINFO gives a level another.
  const std::string sky = DefaultSky(level.source);
  const MapEntry* own = SourceEntryOf(level);
  if (entry == nullptr && sky != DefaultSky(level.target) &&
      (own == nullptr || own->Find("skytexture") == nullptr))
    warn("its sky " + sky + " (of " + SlotName(level.source) + ") is not " +
         SlotName(level.target) + "'s " + DefaultSky(level.target) +
         "; only a UMAPINFO (--umapinfo) can keep it");
  // Only a UMAPINFO names a track for a slot that has none of its own.
  if (entry == nullptr && DefaultMusic(level.target).empty() && !DefaultMusic(level.source).empty())
    warn("its music cannot follow: " + SlotName(level.target) +
         " has no track of its own, and only a UMAPINFO (--umapinfo) can name one");
}

}  // namespace

std::optional<std::string> GameNamePicture(const MapSlot& slot) {
  const auto digit = [](int value) { return static_cast<char>('0' + value); };
  if (slot.doom2) {
    if (slot.map < 1 || slot.map > 32) return std::nullopt;
    return std::string("CWILV") + digit((slot.map - 1) / 10) + digit((slot.map - 1) % 10);
  }
  if (slot.episode < 1 || slot.episode > 4 || slot.map < 1 || slot.map > 9) return std::nullopt;
  return std::string("WILV") + digit(slot.episode - 1) + digit(slot.map - 1);
}

const MapEntry* SourceEntryOf(const PackLevel& level) {
  if (level.info == nullptr || !level.info->umapinfo) return nullptr;
  return level.info->umapinfo->Find(SlotName(level.source));
}

PackSlots::PackSlots(const std::vector<PackLevel>& levels, int menuEpisodes)
    : menuEpisodes_(menuEpisodes) {
  for (const PackLevel& level : levels) {
    filled_.insert(level.target);
    bySource_[{level.file, level.source}] = level.target;
  }
}

std::optional<MapSlot> PackSlots::NewSlotOf(const std::string& file, const MapSlot& source) const {
  const auto found = bySource_.find({file, source});
  if (found == bySource_.end()) return std::nullopt;
  return found->second;
}

std::optional<MapSlot> PackSlots::NextInOrder(const MapSlot& slot, bool inclusive) const {
  for (const MapSlot& candidate : filled_) {
    const bool after = inclusive ? candidate >= slot : candidate > slot;
    if (after && candidate.doom2 == slot.doom2 && !IsSecretSlot(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<MapSlot> PackSlots::LastOfGame(bool doom2) const {
  std::optional<MapSlot> last;
  std::optional<MapSlot> lastSecret;
  for (const MapSlot& slot : filled_) {
    if (slot.doom2 != doom2) continue;
    (IsSecretSlot(slot) ? lastSecret : last) = slot;
  }
  return last ? last : lastSecret;
}

std::vector<MapSlot> PackSlots::UnlistedEpisodeStarts() const {
  std::vector<MapSlot> starts;
  for (const MapSlot& slot : filled_) {
    if (slot.doom2 || slot.episode <= menuEpisodes_) continue;
    if (starts.empty() || starts.back().episode != slot.episode) starts.push_back(slot);
  }
  return starts;
}

// The names of the game's own episodes, Doom's and Freedoom's: dsda-doom and woof draw an
// entry's name, not its picture, where the picture is the IWAD's and the UMAPINFO a PWAD's.
constexpr std::array<std::string_view, 4> kDoomEpisodes{
    "Knee-Deep in the Dead", "The Shores of Hell", "Inferno", "Thy Flesh Consumed"};
constexpr std::array<std::string_view, 4> kFreedoomEpisodes{"Outpost Outbreak", "Military Labs",
                                                            "Event Horizon", "Double Impact"};

// The episodes a New Game menu holds: dsda-doom and woof take no more entries, and the
// UMAPINFO format allows no more.
constexpr int kMenuRoom = 8;

bool ClearsEpisodes(const Property& property) {
  return property.key == "episode" && property.values.size() == 1 &&
         property.values[0].kind == Value::Kind::kIdentifier && property.values[0].text == "clear";
}

bool NamesEpisode(const MapEntry& entry) {
  return std::any_of(entry.properties.begin(), entry.properties.end(),
                     [](const Property& p) { return p.key == "episode" && !ClearsEpisodes(p); });
}

// The engines add a Doom UMAPINFO's episode entries after the game's own, whose IWAD
// pictures they then leave undrawn: the menu would show the pack's entries below blank
// rows that still start the game's episodes, and the pack's past the eighth not at all.
// So the lump's first episode entry is preceded by `episode = clear`, and the entries
// after it list the whole menu; a clear a source's entry brought would empty it again.
void ClearTheGamesEpisodes(umapinfo::Document& document) {
  for (MapEntry& entry : document.entries) std::erase_if(entry.properties, ClearsEpisodes);
  for (MapEntry& entry : document.entries) {
    const auto first = std::find_if(entry.properties.begin(), entry.properties.end(),
                                    [](const Property& p) { return p.key == "episode"; });
    if (first == entry.properties.end()) continue;
    entry.properties.insert(first, Property{"episode", {Value::Identifier("clear")}});
    return;
  }
}

// Every episode the game's menu offers, once any entry names an episode: each at its
// first map (ExM1), in order among the entries; the pack's own entry there takes it. The
// menu holds eight: the game's episodes the pack fills come first, then the others in
// order; those left off are given back.
std::vector<int> OfferEveryEpisode(umapinfo::Document& document, const GameMenu& menu) {
  const auto named = std::count_if(document.entries.begin(), document.entries.end(), NamesEpisode);
  if (named == 0) return {};
  std::set<int> filled;
  for (const MapEntry& entry : document.entries) {
    const auto slot = ParseMapSlot(entry.map);
    if (!slot || slot->doom2) return {};  // Doom II's menu has no episodes of the game's own
    filled.insert(slot->episode);
  }
  const auto entryAt = [&](const MapSlot& start) {
    return std::find_if(
        document.entries.begin(), document.entries.end(),
        [&](const MapEntry& entry) { return ParseMapSlot(entry.map).value() >= start; });
  };
  std::vector<int> wanted;
  for (int episode = 1; episode <= menu.episodes; ++episode) {
    const auto at = entryAt(MapSlot{false, episode, 1});
    if (at == document.entries.end() || at->map != SlotName(MapSlot{false, episode, 1}) ||
        !NamesEpisode(*at))
      wanted.push_back(episode);
  }
  std::stable_partition(wanted.begin(), wanted.end(),
                        [&](int episode) { return filled.contains(episode); });
  const size_t room = static_cast<size_t>(std::max<std::ptrdiff_t>(0, kMenuRoom - named));
  std::vector<int> left(wanted.begin() + static_cast<std::ptrdiff_t>(std::min(room, wanted.size())),
                        wanted.end());
  wanted.resize(std::min(room, wanted.size()));
  std::sort(wanted.begin(), wanted.end());
  std::sort(left.begin(), left.end());
  for (auto episode = wanted.rbegin(); episode != wanted.rend(); ++episode) {
    const MapSlot start{false, *episode, 1};
    const auto at = entryAt(start);
    const std::string_view name =
        (menu.freedoom ? kFreedoomEpisodes : kDoomEpisodes)[static_cast<size_t>(*episode - 1)];
    Property offered{
        "episode",
        {Value::String("M_EPI" + std::to_string(*episode)), Value::String(std::string(name)),
         Value::String(std::string(1, LowerCased(name[0])))}};
    if (at != document.entries.end() && at->map == SlotName(start)) {
      at->properties.push_back(std::move(offered));
    } else {
      document.entries.insert(at, MapEntry{SlotName(start), {std::move(offered)}});
    }
  }
  ClearTheGamesEpisodes(document);
  return left;
}

PackOutcome PlanSlots(const std::vector<PackLevel>& levels, bool writeUmapinfo, bool endAfterLast,
                      GameMenu menu) {
  std::vector<const PackLevel*> ordered;
  for (const PackLevel& level : levels) ordered.push_back(&level);
  std::sort(ordered.begin(), ordered.end(),
            [](const PackLevel* a, const PackLevel* b) { return a->target < b->target; });
  const PackSlots slots(levels, menu.episodes);
  PackOutcome outcome;
  if (writeUmapinfo) outcome.umapinfo.emplace();
  for (const PackLevel* level : ordered) {
    if (!writeUmapinfo) {
      WarnAboutSlot(*level, slots, nullptr, outcome);
      continue;
    }
    const bool last = endAfterLast && slots.LastOfGame(level->target.doom2) == level->target;
    EntryBuilder builder(*level, slots, outcome, last);
    outcome.umapinfo->entries.push_back(builder.Build());
    WarnAboutSlot(*level, slots, &builder, outcome);
  }
  if (!writeUmapinfo || ordered.empty()) return outcome;
  const std::vector<int> left = OfferEveryEpisode(*outcome.umapinfo, menu);
  if (!left.empty()) {
    std::string episodes;
    for (const int episode : left)
      episodes += (episodes.empty() ? "" : ", ") + SlotName(MapSlot{false, episode, 1});
    const PackLevel& first = *ordered.front();
    outcome.warnings.push_back(
        SlotWarning{first.target, first.file, first.source,
                    "the New Game menu holds eight episodes at most, so the game's episodes at " +
                        episodes + " are left off it"});
  }
  return outcome;
}

}  // namespace cairnmill::slots
