/*
 * Plans a pack from the slots that sources were chosen for. The slots are first grouped by file,
 * so each source is read once for all its wanted levels; then the levels are listed in slot order
 * and passed to PlanPack. Problems with a source's map information become notes, and planning goes
 * on without that information.
 */
#include "wad/umapinfo/pack_sources.h"

#include <map>
#include <set>

#include "platform/text.h"
#include "wad/umapinfo/source_info.h"

namespace cairnmill::umapinfo {

PackPlan PlanPackFromSources(const std::vector<SlotSource>& slots, bool writeUmapinfo,
                             SourceTable& sources, bool endAfterLast) {
  ScanProgress quiet;
  std::map<std::string, std::set<std::string>> levelsOfFile;
  for (const SlotSource& slot : slots) levelsOfFile[slot.path].insert(UpperCased(slot.level));
  PackPlan plan;
  std::map<std::string, SourceReading> readings;
  for (const auto& [path, levels] : levelsOfFile) {
    SourceReading& reading = readings[path] =
        ReadSource(sources.Open(path, quiet), levels, writeUmapinfo);
    for (const std::string& damaged : reading.damagedLumps)
      plan.sourceNotes.push_back({path, damaged + "; its map information there is not used"});
    if (!reading.info.umapinfoError.empty())
      plan.sourceNotes.push_back({path, "its UMAPINFO cannot be read (" +
                                            reading.info.umapinfoError +
                                            "); its entries are not used"});
  }
  std::vector<PackLevel> levels;
  for (const SlotSource& slot : slots) {
    const SourceReading& reading = readings.at(slot.path);
    const auto facts = reading.levels.find(UpperCased(slot.level));
    const auto target = ParseMapSlot(slot.target);
    const auto source = ParseMapSlot(slot.level);
    // A slot is left out of the plan, without a note, when its level was not found in the source
    // or either map name does not parse.
    if (facts == reading.levels.end() || !target || !source) continue;
    // Holds a pointer into `readings`, which must therefore outlive the PlanPack call.
    levels.push_back(PackLevel{*target, *source, slot.path, &reading.info, facts->second,
                               slot.givenName, slot.carriedMusic, slot.namedMusic});
  }
  plan.outcome = PlanPack(levels, writeUmapinfo, endAfterLast);
  return plan;
}

}  // namespace cairnmill::umapinfo
