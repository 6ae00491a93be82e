#include "cli/plan_report.h"

#include <algorithm>
#include <cstdio>

#include "cli/json_writer.h"
#include "wad/wad_names.h"

namespace cairnmill::cli {

namespace {

std::string Printf(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

const pack::PackSlot* SlotOf(const pack::PackRecipe& recipe, const MapName& target) {
  for (const pack::PackSlot& slot : recipe.slots) {
    if (slot.target == target) return &slot;
  }
  return nullptr;
}

std::optional<std::string> LevelNameOf(const pack::PackRecipe& recipe, const MapName& target) {
  const pack::PackSlot* slot = SlotOf(recipe, target);
  return slot == nullptr ? std::nullopt : slot->levelName;
}

std::string LevelJson(const pack::PackRecipe& recipe, const PreviewLevel& level) {
  const std::optional<std::string> name = LevelNameOf(recipe, level.target);
  JsonObject object;
  object.Add("slot", level.target.Text())
      .Add("file", recipe.Shown(level.request.path))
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

std::string LumpName8(const LumpName& name) {
  return std::string(NameBytes(name));
}

}  // namespace

std::string PlanText(const pack::PackRecipe& recipe, const BuildPreview& preview) {
  std::string text;
  for (const PreviewLevel& level : preview.levels) {
    const std::optional<std::string> name = LevelNameOf(recipe, level.target);
    text += Printf("%-5s %-5s %6lld lumps %12lld bytes%s  <- %s of ", level.target.Text().c_str(),
                   FormatName(level.format), static_cast<long long>(level.lumpCount),
                   static_cast<long long>(level.dataSize), level.glNodes ? "  GL nodes" : "",
                   level.request.source.Text().c_str());
    text += recipe.Shown(level.request.path);
    text += name ? "  \"" + *name + "\"\n" : "\n";
    if (!level.rewritten.empty()) {
      std::string lumps;
      for (const std::string& lump : level.rewritten) lumps += (lumps.empty() ? "" : ", ") + lump;
      text += Printf("  rewritten in memory: %s (%lld bytes)\n", lumps.c_str(),
                     static_cast<long long>(level.rewrittenSize));
    }
  }
  for (const PreviewLump& lump : preview.extraLumps) {
    text += Printf("%-11s %19lld bytes\n", PrintableName(lump.name).c_str(),
                   static_cast<long long>(lump.size));
  }
  text += recipe.output.shown;
  text += Printf(": %zu levels, %zu other lumps, %lld entries, %lld bytes (not written)\n",
                 preview.levels.size(), preview.extraLumps.size(),
                 static_cast<long long>(preview.entryCount),
                 static_cast<long long>(preview.outputSize));
  return text;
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
      .Add("output", recipe.output.shown)
      .Add("output_bytes", int64_t{preview.outputSize})
      .Add("entries", int64_t{preview.entryCount})
      .AddJson("slot_files", JsonStrings(recipe.slotFiles))
      .AddJson("levels", JsonArray(levels))
      .AddJson("lumps", JsonArray(lumps));
  if (!recipe.preview.empty()) plan.Add("preview", recipe.preview);
  return plan.Text() + "\n";
}

std::string ListingJson(const std::string& shownFile, const WadSummary& summary,
                        const std::map<std::string, std::vector<std::string>>& notesUnder,
                        const std::vector<std::string>& notesAfter,
                        const std::vector<std::string>& resources) {
  std::vector<std::string> levels;
  for (size_t i = 0; i < summary.levels.size(); ++i) {
    const LevelSummary& level = summary.levels[i];
    const std::string column = i < resources.size() ? resources[i] : "";
    const bool played = level.copy == level.copies;
    const auto notes = notesUnder.find(level.map.Text());
    levels.push_back(
        JsonObject()
            .Add("map", level.map.Text())
            .Add("format", FormatName(level.format))
            .Add("lumps", int64_t{level.lumpCount})
            .Add("bytes", int64_t{level.dataSize})
            .Add("gl_nodes", level.glNodes)
            .Add("copy", level.copy)
            .Add("copies", level.copies)
            .Add("played", played)
            .Add("resources", column.substr(std::min(column.find_first_not_of(' '), column.size())))
            .AddJson("notes",
                     played && notes != notesUnder.end() ? JsonStrings(notes->second) : "[]")
            .Text());
  }
  return JsonObject()
      .Add("schema", kJsonSchema)
      .Add("file", shownFile)
      .Add("type", summary.iwad ? "IWAD" : "PWAD")
      .Add("lumps", summary.lumpCount)
      .AddJson("levels", JsonArray(levels))
      .AddJson("notes", JsonStrings(notesAfter))
      .Text();
}

}  // namespace cairnmill::cli
