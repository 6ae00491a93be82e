/*
 * Turns a planned build or a WAD's summary into text or JSON and returns it as a string, printing
 * nothing itself. The small helpers each render one piece, a level, a value or an entry, and
 * PlanJson and ListingJson collect the pieces into arrays and set them in one object. Facts that
 * are absent mostly become null, so a script finds the key either way, but a few keys are added
 * only when there is something to say.
 */
#include "cli/plan_report.h"

#include <algorithm>
#include <cstdio>

#include "cli/cli_messages.h"
#include "cli/json_writer.h"
#include "platform/safe_text.h"
#include "wad/wad_names.h"

namespace cairnmill::cli {

namespace {

// The result is cut at 255 characters, so PlanText appends file and level names outside it. The
// values pass through C varargs: strings need c_str(), and integers a cast to the type the format
// names.
std::string Printf(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// The pointer leads into recipe.slots and holds only while that vector is unchanged; null when no
// slot has the target.
const pack::PackSlot* SlotOf(const pack::PackRecipe& recipe, const MapName& target) {
  for (const pack::PackSlot& slot : recipe.slots) {
    if (slot.target == target) return &slot;
  }
  return nullptr;
}

// Nothing both when no slot has the target and when its slot gives no level name; callers can't
// tell the two apart.
std::optional<std::string> LevelNameOf(const pack::PackRecipe& recipe, const MapName& target) {
  const pack::PackSlot* slot = SlotOf(recipe, target);
  return slot == nullptr ? std::nullopt : slot->levelName;
}

std::string LevelJson(const pack::PackRecipe& recipe, const PreviewLevel& level) {
  const std::optional<std::string> name = LevelNameOf(recipe, level.target);
  JsonObject object;
  object.Add("slot", level.target.Text())
      .AddFileName("file", "file_bytes", recipe.Shown(level.request.path))
      .Add("level", level.request.source.Text())
      .Add("format", FormatName(level.format))
      .Add("lumps", int64_t{level.lumpCount})
      .Add("bytes", int64_t{level.dataSize})
      .Add("gl_nodes", level.glNodes)
      .Add("copies", level.copies);
  return name ? object.Add("name", *name).Text() : object.AddJson("name", "null").Text();
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::vector<std::string> items;
  for (const std::string& text : texts) items.push_back(JsonString(text));
  return JsonArray(items);
}

// A lump's name as scripts compare it: up to its first NUL, as the engines read it.
std::string LumpName8(const LumpName& name) {
  // The bytes "MAP01" followed by three NULs give "MAP01". A name that fills its field has no NUL,
  // so find returns npos and substr keeps all of it.
  const std::string_view bytes = NameBytes(name);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

std::string ResourcesJson(const pack::LevelResources& counts) {
  // Counts that failed become null as a whole; ListingJson puts the reason beside them as
  // "resources_error".
  if (counts.error) return "null";
  const auto number = [](size_t count) { return static_cast<int64_t>(count); };
  return JsonObject()
      .Add("textures", number(counts.textures))
      .Add("own_textures", number(counts.ownTextures))
      .Add("flats", number(counts.flats))
      .Add("own_flats", number(counts.ownFlats))
      .Add("patches", number(counts.patches))
      .Add("music", number(counts.music))
      .Text();
}

// A UMAPINFO value: a string as a string, a number as a number, an identifier (clear,
// true, a thing's name) as {"identifier": "..."}.
std::string ValueJson(const pack::ListedValue& value) {
  using Kind = pack::ListedValue::Kind;
  if (value.kind == Kind::kIdentifier) return JsonObject().Add("identifier", value.text).Text();
  if (value.kind == Kind::kNumber) {
    try {
      // Going through stoll drops leading zeros, which JSON forbids: "007" comes out as 7.
      // "99999999999999999999" is past the range of long long, so stoll throws and the value is
      // written as a string.
      return std::to_string(std::stoll(value.text));
    } catch (const std::exception&) {
      // Too long for a number a parser keeps exactly: as text.
    }
  }
  return JsonString(value.text);
}

// Properties are an array of key and values, not an object keyed by name, so their order and any
// repeated key survive.
std::string EntryJson(const pack::ListedEntry& entry, bool held) {
  std::vector<std::string> properties;
  for (const pack::ListedProperty& property : entry.properties) {
    std::vector<std::string> values;
    for (const pack::ListedValue& value : property.values) values.push_back(ValueJson(value));
    std::string list = "[";
    for (size_t i = 0; i < values.size(); ++i) list += (i == 0 ? "" : ", ") + values[i];
    properties.push_back(
        JsonObject().Add("key", property.key).AddJson("values", list + "]").Text());
  }
  std::string list = "[";
  for (size_t i = 0; i < properties.size(); ++i) list += (i == 0 ? "" : ", ") + properties[i];
  return JsonObject()
      .Add("map", entry.map)
      .Add("held", held)
      .AddJson("properties", list + "]")
      .Text();
}

}  // namespace

std::string PlanText(const pack::PackRecipe& recipe, const BuildPreview& preview) {
  std::string text;
  for (const PreviewLevel& level : preview.levels) {
    const std::optional<std::string> name = LevelNameOf(recipe, level.target);
    // Only fields of bounded width go through Printf here; the file's name and the level's name
    // follow by plain appending.
    text += Printf("%-5s %-5s %6lld %-5s %12lld bytes%s  <- %s of ", level.target.Text().c_str(),
                   FormatName(level.format), static_cast<long long>(level.lumpCount),
                   LumpWord(level.lumpCount), static_cast<long long>(level.dataSize),
                   level.glNodes ? "  GL nodes" : "", level.request.source.Text().c_str());
    text += QuotedName(recipe.Shown(level.request.path));
    text += name ? "  " + SlotQuoted(*name) + "\n" : "\n";
    if (!level.rewritten.empty()) {
      std::string lumps;
      for (const std::string& lump : level.rewritten) lumps += (lumps.empty() ? "" : ", ") + lump;
      text += Printf("  rewritten: %s (%lld bytes)\n", lumps.c_str(),
                     static_cast<long long>(level.rewrittenSize));
    }
  }
  for (const PreviewLump& lump : preview.extraLumps) {
    text += Printf("%-11s %19lld bytes\n", PrintableName(lump.name).c_str(),
                   static_cast<long long>(lump.size));
  }
  text += QuotedName(recipe.output.shown);
  text += ": " + Counted(preview.levels.size(), "level") + ", " +
          Counted(preview.extraLumps.size(), "other lump") + ", ";
  text +=
      Printf("%lld entries, %lld bytes (not written)\n", static_cast<long long>(preview.entryCount),
             static_cast<long long>(preview.outputSize));
  return text;
}

// The slot files' names in hex, aligned with "slot_files" (null for a name that is UTF-8);
// nothing when every name is.
std::optional<std::string> SlotFileBytes(const std::vector<std::string>& names) {
  // An empty list counts as all UTF-8 and so gives nothing as well.
  if (std::all_of(names.begin(), names.end(), [](const std::string& n) { return IsUtf8(n); }))
    return std::nullopt;
  std::vector<std::string> items;
  for (const std::string& name : names) {
    // One item for each name, null included, keeps the indexes in step: a UTF-8 name followed by
    // one that isn't gives null, then the hex string.
    items.push_back(IsUtf8(name) ? "null" : JsonString(HexBytes(name)));
  }
  return JsonArray(items);
}

std::string PlanJson(const pack::PackRecipe& recipe, const BuildPreview& preview) {
  std::vector<std::string> levels;
  for (const PreviewLevel& level : preview.levels) levels.push_back(LevelJson(recipe, level));
  std::vector<std::string> lumps;
  for (const PreviewLump& lump : preview.extraLumps) {
    lumps.push_back(
        JsonObject().Add("name", LumpName8(lump.name)).Add("bytes", int64_t{lump.size}).Text());
  }
  JsonObject plan;
  plan.Add("schema", kJsonSchema)
      .AddFileName("output", "output_name_bytes", recipe.output.shown)
      .Add("output_bytes", int64_t{preview.outputSize})
      .Add("entries", int64_t{preview.entryCount})
      .AddJson("slot_files", JsonStrings(recipe.slotFiles));
  // This key and "preview" appear only when they apply, unlike a level's "name", which is null
  // when absent.
  if (const auto bytes = SlotFileBytes(recipe.slotFiles)) plan.AddJson("slot_files_bytes", *bytes);
  plan.AddJson("levels", JsonArray(levels)).AddJson("lumps", JsonArray(lumps));
  if (!recipe.preview.empty()) plan.AddFileName("preview", "preview_name_bytes", recipe.preview);
  // The newline ends the document here; ListingJson returns its object without one.
  return plan.Text() + "\n";
}

std::string CompatibilityJson(const pack::LevelCompatibility& compatibility) {
  JsonObject object;
  object.Add("level", compatibility.level).Add("reason", compatibility.reason);
  if (compatibility.family.empty()) {
    object.AddJson("family", "null");
  } else {
    object.Add("family", compatibility.family);
  }
  return object.Text();
}

std::string ListingJson(const std::string& shownFile, const WadSummary& summary,
                        const pack::ListExtras& extras,
                        const std::vector<pack::LevelResources>& resources,
                        const std::vector<pack::LevelCompatibility>& compatibility) {
  std::vector<std::string> levels;
  for (size_t i = 0; i < summary.levels.size(); ++i) {
    const LevelSummary& level = summary.levels[i];
    // Of several levels with one map name, the one whose copy number equals the count is played:
    // with 3 copies, copy 3. Notes are looked up by map name, which the copies share, so only the
    // played one carries them and the others get an empty array.
    const bool played = level.copy == level.copies;
    const auto notes = extras.underLevel.find(level.map.Text());
    JsonObject object;
    object.Add("map", level.map.Text())
        .Add("format", FormatName(level.format))
        .Add("lumps", int64_t{level.lumpCount})
        .Add("bytes", int64_t{level.dataSize})
        .Add("gl_nodes", level.glNodes)
        .Add("copy", level.copy)
        .Add("copies", level.copies)
        .Add("played", played)
        .AddJson("resources", i < resources.size() ? ResourcesJson(resources[i]) : "null")
        .AddJson("complevel",
                 i < compatibility.size() ? CompatibilityJson(compatibility[i]) : "null")
        .AddJson("notes",
                 played && notes != extras.underLevel.end() ? JsonStrings(notes->second) : "[]");
    // "resources" is null both for a level past the end of the list and for one whose counting
    // failed; this key marks the second case.
    if (i < resources.size() && resources[i].error) {
      object.Add("resources_error", *resources[i].error);
    }
    levels.push_back(object.Text());
  }
  std::vector<std::string> entries;
  for (const pack::ListedEntry& entry : extras.entries) {
    // An entry is held when the WAD has a level whose name matches the entry's map exactly; an
    // entry for a level found elsewhere is still listed, with false.
    const bool held =
        std::any_of(summary.levels.begin(), summary.levels.end(),
                    [&entry](const LevelSummary& level) { return level.map.Text() == entry.map; });
    entries.push_back(EntryJson(entry, held));
  }
  // "umapinfo" is null when entries weren't asked for and an empty array when they were but the
  // file has none.
  return JsonObject()
      .Add("schema", kJsonSchema)
      .AddFileName("file", "file_bytes", shownFile)
      .Add("type", summary.iwad ? "IWAD" : "PWAD")
      .Add("lumps", summary.lumpCount)
      .AddJson("levels", JsonArray(levels))
      .AddJson("notes", JsonStrings(extras.after))
      .AddJson("umapinfo", extras.withEntries ? JsonArray(entries) : "null")
      .Text();
}

}  // namespace cairnmill::cli
