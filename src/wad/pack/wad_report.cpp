/*
 * Two kinds of report on a WAD come from here: a check of a pack against its IWAD, and the extra
 * facts a listing shows for each level. The check indexes both files, compares what each level
 * uses with what the two provide together, then adds problems of the pack as a whole to one
 * PackCheck. The listing functions work from the source alone and return rows or lines for the
 * caller to print. WadNeeds is the shared part: the check and the public CompatibilityOf both take
 * a level's compatibility from it, so they agree. Problems found are returned as text, while files
 * that cannot be read surface as exceptions.
 */
#include "wad/pack/wad_report.h"

#include <cstdio>
#include <set>

#include "platform/text.h"
#include "wad/compat_level.h"
#include "wad/music_names.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/resource_pool.h"
#include "wad/resources/vanilla_limits.h"
#include "wad/resources/wad_levels.h"
#include "wad/slots/slot_rules.h"
#include "wad/slots/source_info.h"
#include "wad/source_wad.h"
#include "wad/umapinfo/boss_action_needs.h"
#include "wad/umapinfo/named_lumps.h"

namespace cairnmill::pack {

namespace resources = cairnmill::resources;

namespace {

// Takes a plain flag because its callers learn it from different places: CheckPack from a
// WadIndex, the RequireIwad overloads from the file's header.
void RequireIwadMagic(bool iwad, const std::string& shown) {
  if (!iwad) {
    throw WadError(WadErrorKind::kNotAnIwad, "",
                   shown + " is not an IWAD (--iwad names the game's main file)");
  }
}

// Gives one line per property by writing a document that holds just that property and cutting out
// its body, so the quoting and number forms are those of umapinfo::Write.
std::vector<std::string> EntryLines(const umapinfo::MapEntry& entry) {
  std::vector<std::string> lines;
  for (const umapinfo::Property& property : entry.properties) {
    const std::string text = umapinfo::Write(umapinfo::Document{{{entry.map, {property}}}});
    // The 4 is the length of "{\n  ", the brace, line break and two-space indent before the
    // property. This ties the cut to the layout Write produces: a change to its indent or closing
    // brace must be made here too.
    const size_t start = text.find("{\n  ") + 4;
    lines.push_back("UMAPINFO " + text.substr(start, text.find("\n}") - start));
  }
  return lines;
}

// What one level of a checked pack lacks: the resources neither the game nor the pack
// provides, and with `vanilla` what the original executables cannot take.
std::vector<std::string> LevelProblems(const resources::MissingResources& found,
                                       const resources::LevelUsage& usage, const SourceLevel& level,
                                       const resources::ProvidedResources& provided,
                                       const std::set<int>& dehacked, bool vanilla) {
  // A copy, since the thing types explained in other words are taken out before the rest is
  // described.
  resources::MissingResources missing = found;
  std::vector<int> patched;
  // Sorts the unknown thing types three ways. With `vanilla` and a Doom IWAD, a type that Doom II
  // defines is dropped here even if the patch defines it as well. Otherwise a type from the patch
  // is dropped, and remembered in `patched`. What is left stays in `missing`. Without `vanilla`
  // the first case never applies.
  std::erase_if(missing.thingTypes, [&](int type) {
    const bool doom2 =
        vanilla && provided.game == Game::kDoom && GameDefinesThing(Game::kDoom2, type);
    const bool fromPatch = dehacked.contains(type);
    if (fromPatch && !doom2) patched.push_back(type);
    return doom2 || fromPatch;  // said below, or defined by the pack's patch
  });
  std::vector<std::string> problems;
  if (!missing.Empty()) problems.push_back("missing " + resources::DescribeMissing(missing));
  if (!vanilla) return problems;
  for (std::string& limit : resources::LevelLimitProblems(level, usage, provided.game))
    problems.push_back("vanilla: " + limit);
  // Types that the patch defines are not missing for a port, so they become a problem only under
  // `vanilla`. With 150 and 151 in `patched` the line begins "vanilla: thing types 150, 151 need
  // the pack's DEHACKED".
  if (!patched.empty()) {
    std::string types;
    for (const int type : patched) types += (types.empty() ? "" : ", ") + std::to_string(type);
    problems.push_back("vanilla: thing types " + types +
                       " need the pack's DEHACKED, which the original executables do not "
                       "read (apply it to the executable)");
  }
  return problems;
}

// What the pack's UMAPINFO names that neither the pack nor the IWAD holds, or why the
// lump cannot be read.
std::vector<std::string> UmapinfoProblems(const resources::WadIndex& pack,
                                          const resources::WadIndex& iwad,
                                          const resources::ProvidedResources& provided) {
  // The last UMAPINFO counts when there are several; a pack without one has no problems of this
  // kind.
  const auto lump = pack.FindLast("UMAPINFO");
  if (!lump) return {};
  const Bytes bytes = pack.Read(*lump);
  const umapinfo::ParseOutcome parsed = umapinfo::Parse(std::string(bytes.begin(), bytes.end()));
  // A lump that does not parse becomes a single problem line instead of an exception, so the
  // remaining checks still run.
  if (!parsed.document) return {"UMAPINFO cannot be read: " + parsed.error->Describe()};
  std::vector<std::string> problems;
  const auto hasLump = [&](const std::string& name) {
    return pack.FindLast(name).has_value() || iwad.FindLast(name).has_value();
  };
  // Textures are looked up by name in what the pack and IWAD provide together, not as lumps,
  // because a texture is a definition inside a lump and has no directory entry of its own.
  const auto hasTexture = [&](const std::string& name) { return provided.textures.contains(name); };
  for (const std::string& missing :
       umapinfo::MissingNamedLumps(*parsed.document, hasLump, hasTexture))
    problems.push_back("UMAPINFO: " + missing + " is in neither the pack nor the IWAD");
  return problems;
}

// The view borrows the bytes and must not outlive them. Callers that pass a fresh Read result use
// or copy the text within the same expression.
std::string_view TextOf(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What the levels of a WAD share: its DEHACKED patches, which the ports apply to every
// level, and its UMAPINFO's boss actions.
class WadNeeds {
 public:
  // Raises one need over all DEHACKED lumps, but reads just the last UMAPINFO. If that does not
  // parse, `umapinfo_` stays empty and Of adds nothing for boss actions. The index is kept by
  // reference, so it must outlive this object.
  explicit WadNeeds(const resources::WadIndex& wad) : wad_(wad) {
    for (size_t i = 0; i < wad.Lumps().size(); ++i)
      if (wad.Lumps()[i].name == "DEHACKED")
        patches_.Raise(compat::DehackedNeed(TextOf(wad.Read(i))));
    if (const auto lump = wad.FindLast("UMAPINFO"))
      umapinfo_ = umapinfo::Parse(std::string(TextOf(wad.Read(*lump)))).document;
  }

  // Starts from the level's own map data, then raises that by the patches and by the boss actions
  // of its entry. A patch therefore raises a level that uses nothing from it.
  compat::Need Of(const SourceLevel& level) const {
    compat::Need need = compat::ReadLevelNeed(wad_.Source().Source(), level);
    need.Raise(patches_);
    if (const umapinfo::MapEntry* entry = umapinfo_ ? umapinfo_->Find(level.map.Text()) : nullptr)
      need.Raise(umapinfo::NeedOfBossActions(*entry).need);
    return need;
  }

 private:
  const resources::WadIndex& wad_;
  compat::Need patches_;
  std::optional<umapinfo::Document> umapinfo_;
};

LevelCompatibility CompatibilityOf(const compat::Need& need) {
  return {compat::CompLevelName(need.level), need.reason, need.family};
}

// Each level above vanilla, or outside the levels, with what it needs; the pack's highest
// level; and a COMPLVL lump that says less than a level needs.
void CheckCompatibility(const resources::WadIndex& pack, const std::vector<SourceLevel>& levels,
                        PackCheck& check) {
  const WadNeeds needs(pack);
  compat::Need highest;
  std::vector<std::pair<std::string, compat::Need>> above;
  for (const SourceLevel& level : levels) {
    compat::Need need = needs.Of(level);
    // A level outside the levels is reported but does not count towards the highest, since no
    // COMPLVL value could satisfy it. The reason is read here before the need is moved into
    // `above` below.
    if (!need.OutsideLevels()) highest.Raise(need.level, level.map.Text() + ": " + need.reason);
    if (need.OutsideLevels() || need.level != compat::CompLevel::kVanilla)
      above.emplace_back(level.map.Text(), std::move(need));
  }
  for (const auto& [map, need] : above)
    check.compatibility.push_back(map + ": " + (need.OutsideLevels() ? "" : "complevel ") +
                                  need.Describe());
  check.complevel = compat::CompLevelName(highest.level);
  // The lump is optional, and one naming a higher level than needed is accepted. If MAP03 needs
  // boom for line special 242 and the lump says vanilla, the problem reads "COMPLVL says vanilla,
  // but MAP03: Boom's line special 242 needs boom".
  const auto lump = pack.FindLast("COMPLVL");
  if (!lump) return;
  const std::string said(TrimBlanks(std::string(TextOf(pack.Read(*lump)))));
  const std::optional<compat::CompLevel> named = compat::ParseCompLevel(said);
  if (!named) {
    check.packProblems.push_back("COMPLVL says \"" + said + "\", not vanilla, boom, mbf or mbf21");
  } else if (*named < highest.level) {
    check.packProblems.push_back("COMPLVL says " + said + ", but " + highest.reason + " needs " +
                                 compat::CompLevelName(highest.level));
  }
}

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a kind is added; until handled, such a kind would be listed as a string.
ListedValue::Kind ListedKindOf(umapinfo::Value::Kind kind) {
  switch (kind) {
    case umapinfo::Value::Kind::kNumber:
      return ListedValue::Kind::kNumber;
    case umapinfo::Value::Kind::kIdentifier:
      return ListedValue::Kind::kIdentifier;
    case umapinfo::Value::Kind::kString:
      break;
  }
  return ListedValue::Kind::kString;
}

ListedEntry ListedEntryOf(const umapinfo::MapEntry& entry) {
  ListedEntry listed{entry.map, {}};
  for (const umapinfo::Property& property : entry.properties) {
    // The reference stays valid through the inner loop because `listed.properties` does not grow
    // again until the next property.
    ListedProperty& into = listed.properties.emplace_back(ListedProperty{property.key, {}});
    for (const umapinfo::Value& value : property.values) {
      into.values.push_back(ListedValue{ListedKindOf(value.kind), value.text});
    }
  }
  return listed;
}

}  // namespace

void RequireIwad(const SourceLevels& iwad, const std::string& shown) {
  RequireIwad(iwad.Source(), shown);
}

void RequireIwad(const SourceWad& iwad, const std::string& shown) {
  RequireIwadMagic(iwad.Header().IsIwad(), shown);
}

// `lacking` is called once per problem, so a level with two problems calls it twice but adds one
// to `lackingLevels`. A level whose resources cannot be read ends the whole check with the
// exception, unlike in ResourceCounts.
PackCheck CheckPack(const std::string& path, const std::string& iwadPath,
                    const std::string& iwadShown, bool vanilla,
                    const std::function<void(const std::string&)>& lacking) {
  const resources::WadIndex iwadIndex(iwadPath);
  // Comes before the catalog is built, so a wrong file is reported as not an IWAD rather than by
  // whatever its resources fail on.
  RequireIwadMagic(iwadIndex.Iwad(), iwadShown);
  const resources::ResourceCatalog iwad(iwadIndex);
  const resources::WadIndex pack(path);
  // The pack's catalog is given the IWAD's patch names, so the IWAD's catalog has to be built
  // first.
  const resources::ResourceCatalog packCatalog(pack, &iwad.Pnames());
  const resources::ProvidedResources provided = resources::ProvidedBy(packCatalog, iwad);
  const std::vector<int> numbers = DehackedThingNumbers(pack);
  const std::set<int> dehacked(numbers.begin(), numbers.end());
  const std::vector<SourceLevel> levels = resources::LevelsOf(pack);
  PackCheck check;
  check.levelsChecked = levels.size();
  for (const SourceLevel& level : levels) {
    const resources::LevelUsage usage = resources::ReadLevelUsage(pack, level);
    const std::vector<std::string> problems = LevelProblems(
        resources::FindMissing(usage, provided), usage, level, provided, dehacked, vanilla);
    if (problems.empty()) continue;
    ++check.lackingLevels;
    for (const std::string& problem : problems) {
      check.lacking.push_back(level.map.Text() + ": " + problem);
      // The callback gets a reference into a vector that later problems may reallocate; it must
      // copy the text to keep it.
      lacking(check.lacking.back());
    }
  }
  // This assigns the list, so it has to come before the vanilla limits and the COMPLVL check,
  // which append to it.
  check.packProblems = UmapinfoProblems(pack, iwadIndex, provided);
  if (vanilla) {
    for (std::string& problem : resources::PackLimitProblems(pack))
      check.packProblems.push_back("vanilla: " + problem);
  }
  CheckCompatibility(pack, levels, check);
  return check;
}

// The family comes first: when it is set, `level` describes only the Doom-format parts and would
// mislead if shown alone.
std::string LevelCompatibility::Text() const {
  if (!family.empty()) return family + ": no compatibility level plays it";
  return reason.empty() ? level : level + " (" + reason + ")";
}

std::vector<LevelCompatibility> CompatibilityOf(const std::string& path) {
  const resources::WadIndex wad(path);
  const WadNeeds needs(wad);
  std::vector<LevelCompatibility> found;
  for (const SourceLevel& level : resources::LevelsOf(wad))
    found.push_back(CompatibilityOf(needs.Of(level)));
  return found;
}

std::string LevelResources::Column() const {
  if (error) return "  resources not counted (" + *error + ")";
  // A level that draws with nothing (a test's, a stub) has nothing to say here.
  if (textures == 0 && flats == 0) return "";
  char text[96];
  // The fixed text takes 33 of the 95 characters that fit, leaving about 15 digits for each count;
  // snprintf would cut a longer line rather than overrun the buffer.
  std::snprintf(text, sizeof text, "  %zu textures (%zu own), %zu flats (%zu own)", textures,
                ownTextures, flats, ownFlats);
  return text;
}

std::vector<LevelResources> ResourceCounts(const std::string& path) {
  const resources::WadIndex wad(path);
  const resources::ResourceCatalog catalog(wad);
  std::vector<LevelResources> counted;
  for (const SourceLevel& level : resources::LevelsOf(wad)) {
    LevelResources& row = counted.emplace_back();
    // Set before the usage is read, so a row that ends up with an error still tells whether the
    // WAD holds the level's track. A level name without a track counts as 0.
    const std::optional<std::string> track = MusicLumpFor(level.map.Text());
    row.music = track && catalog.LooseLump(*track) ? 1 : 0;
    resources::LevelUsage usage;
    try {
      usage = resources::ReadLevelUsage(wad, level);
    } catch (const ResourceFormatError& error) {
      // One odd level does not keep the others from being counted.
      row.error = error.what();
      continue;
    }
    const resources::OwnResourceCounts counts = resources::CountOwnResources(usage, catalog);
    row.textures = counts.textures;
    row.ownTextures = counts.ownTextures;
    row.flats = counts.flats;
    row.ownFlats = counts.ownFlats;
    // A set, so a patch shared by several textures, or placed twice in one, counts once. Textures
    // this WAD does not define are not found in its catalog and add no patches.
    std::set<std::string> patches;
    for (const std::string& name : usage.textures) {
      if (const TextureDefinition* texture = catalog.FindTexture(name)) {
        for (const PatchPlacement& placement : texture->patches) patches.insert(placement.patch);
      }
    }
    row.patches = patches.size();
  }
  return counted;
}

ListExtras UmapinfoListing(const std::string& path, const std::vector<std::string>& levels,
                           bool withEntries) {
  ScanProgress quiet;
  return UmapinfoListing(SourceLevels(path, quiet), levels, withEntries);
}

// `levels` should name all the levels the file holds: an entry for any other map is listed
// afterwards as one the file does not hold.
ListExtras UmapinfoListing(const SourceLevels& source, const std::vector<std::string>& levels,
                           bool withEntries) {
  const slots::SourceReading reading =
      slots::ReadSource(source, std::set<std::string>(levels.begin(), levels.end()));
  ListExtras extras;
  // An unreadable UMAPINFO matters only when the entries were asked for, and then the result
  // carries the error alone. Otherwise the notes are still made.
  if (withEntries && reading.info.umapinfoError) {
    extras.error = "cannot read its UMAPINFO: " + *reading.info.umapinfoError;
    return extras;
  }
  std::set<std::string> held;
  for (const std::string& level : levels) {
    const std::string name = UpperCased(level);
    held.insert(name);
    // Creates the key even when no line follows, under the caller's spelling; the lookups use the
    // upper-case name, so "map01" finds the entry for MAP01.
    std::vector<std::string>& lines = extras.underLevel[level];
    const umapinfo::MapEntry* entry =
        reading.info.umapinfo ? reading.info.umapinfo->Find(name) : nullptr;
    if (withEntries && entry != nullptr) lines = EntryLines(*entry);
    const auto slot = ParseMapSlot(name);
    const auto facts = reading.levels.find(name);
    // Notes depend on the slot, so a level whose name is not a map slot gets its entry lines but
    // no notes.
    if (!slot || facts == reading.levels.end()) continue;
    for (const std::string& note : slots::LevelNotes(*slot, facts->second))
      lines.push_back("note: " + note);
  }
  if (!withEntries) return extras;
  extras.withEntries = true;
  if (!reading.hasUmapinfo) extras.after.push_back("no UMAPINFO lump");
  if (!reading.info.umapinfo) return extras;
  // `entries` takes the whole lump, including maps already shown under their level. The loop after
  // it adds text just for the leftovers: with MAP01 held and entries for MAP01 and MAP05, only
  // MAP05 gets a heading and indented lines in `after`.
  for (const umapinfo::MapEntry& entry : reading.info.umapinfo->entries)
    extras.entries.push_back(ListedEntryOf(entry));
  for (const umapinfo::MapEntry& entry : reading.info.umapinfo->entries) {
    if (held.contains(entry.map)) continue;
    extras.after.push_back("UMAPINFO entry for " + entry.map + ", a level the file does not hold:");
    for (const std::string& line : EntryLines(entry)) extras.after.push_back("  " + line);
  }
  return extras;
}

}  // namespace cairnmill::pack
