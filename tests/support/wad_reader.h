// A WAD read straight from its bytes, and its levels found by the rule the builder is
// meant to follow, written again here without any of the builder's code, so that what
// the builder writes is never checked with the code that wrote it. Header-only and free
// of GoogleTest: the fuzz target uses it too.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill::testing {

struct ParsedEntry {
  int32_t offset = 0;
  int32_t size = 0;
  std::string name;  // all eight bytes

  // The name up to its first zero byte.
  std::string Name() const { return name.substr(0, name.find('\0')); }
};
struct ParsedWad {
  std::string magic;
  int32_t count = 0;
  int32_t directoryOffset = 0;
  std::vector<ParsedEntry> entries;
};

// An eight-byte name field: the name, then zero bytes.
inline std::string NameField(std::string_view name) {
  std::string field(name.substr(0, 8));
  field.resize(8, '\0');
  return field;
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return static_cast<int32_t>(value);
}

// Throws std::out_of_range when the directory does not fit in the bytes.
inline ParsedWad ParseWad(const std::string& bytes) {
  ParsedWad wad{bytes.substr(0, 4), Int32At(bytes, 4), Int32At(bytes, 8), {}};
  for (int32_t i = 0; i < wad.count; ++i) {
    const size_t at = static_cast<size_t>(wad.directoryOffset) + 16 * static_cast<size_t>(i);
    wad.entries.push_back(
        {Int32At(bytes, at), Int32At(bytes, at + 4), std::string(bytes.substr(at + 8, 8))});
  }
  return wad;
}

// The bytes of one lump (empty for an empty lump, whatever its offset).
inline std::string LumpBytes(const std::string& wad, const ParsedEntry& entry) {
  if (entry.size == 0) return "";
  return wad.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.size));
}

// Whether an eight-byte name is `text` followed by nothing or by a byte that is no digit.
inline bool NameIs(const std::string& name, std::string_view text) {
  if (name.compare(0, text.size(), text) != 0) return false;
  return name.size() == text.size() || name[text.size()] < '0' || name[text.size()] > '9';
}

// The map name a marker starts ("E1M1", "MAP07"), or nothing.
inline std::string MarkerMap(const std::string& name) {
  const auto digit = [](char c, char low) { return c >= low && c <= '9'; };
  if (name[0] == 'E' && name[2] == 'M' && digit(name[1], '1') && digit(name[3], '1') &&
      NameIs(name, name.substr(0, 4)))
    return name.substr(0, 4);
  if (name.compare(0, 3, "MAP") == 0 && digit(name[3], '0') && digit(name[4], '0') &&
      name.compare(3, 2, "00") != 0 && NameIs(name, name.substr(0, 5)))
    return name.substr(0, 5);
  return "";
}

// A level as entries [marker, end) of the directory.
struct ParsedLevel {
  std::string map;
  size_t marker = 0;
  size_t end = 0;
  std::string format;  // "Doom", "Hexen", "UDMF"
  bool glNodes = false;
  bool complete = true;
  size_t glMarker = 0;  // the entry of the GL nodes marker, when glNodes
};

// The level whose marker is entry `marker`: its map lumps, then its GL nodes.
inline ParsedLevel LevelAt(const ParsedWad& wad, size_t marker) {
  static const std::set<std::string> doom{"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                          "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                          "REJECT", "BLOCKMAP"};
  static const std::set<std::string> gl{"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS"};
  const auto hexen = [](const std::string& n) {
    return n == "BEHAVIOR" || n == "SCRIPTS" ||
           (n.size() == 8 && n.compare(0, 6, "SCRIPT") == 0 && isdigit(n[6]) && isdigit(n[7]));
  };
  const auto& e = wad.entries;
  ParsedLevel level{MarkerMap(e[marker].name), marker, marker + 1, "Doom", false, true};
  size_t& i = level.end;
  std::set<std::string> seen;
  if (i < e.size() && e[i].Name() == "TEXTMAP") {
    level.format = "UDMF";
    size_t j = i + 1;
    while (j < e.size() && e[j].Name() != "ENDMAP" && e[j].Name() != "TEXTMAP" &&
           MarkerMap(e[j].name).empty())
      ++j;
    level.complete = j < e.size() && e[j].Name() == "ENDMAP";
    if (!level.complete) {
      i = j;
      return level;
    }
    seen = {"TEXTMAP", "ENDMAP"};
    i = j + 1;
  } else {
    for (; i < e.size() && (doom.count(e[i].Name()) || hexen(e[i].Name())); ++i) {
      if (!seen.insert(e[i].Name()).second) break;
      if (hexen(e[i].Name())) level.format = "Hexen";
    }
    if (i < e.size() && seen.count(e[i].Name())) return level;
  }
  if (i < e.size() && NameIs(e[i].name, "GL_" + level.map)) {
    level.glNodes = true;
    level.glMarker = i;
    for (++i; i < e.size() && gl.count(e[i].Name()) && seen.insert(e[i].Name()).second; ++i) {
    }
  }
  return level;
}

// Every level in directory order (a level's own entries are never read as markers).
inline std::vector<ParsedLevel> Levels(const ParsedWad& wad) {
  std::vector<ParsedLevel> levels;
  for (size_t i = 0; i < wad.entries.size();) {
    if (MarkerMap(wad.entries[i].name).empty()) {
      ++i;
      continue;
    }
    levels.push_back(LevelAt(wad, i));
    i = levels.back().end;
  }
  return levels;
}

// The copy of `map` that engines play: the last.
inline std::optional<ParsedLevel> LastLevel(const ParsedWad& wad, std::string_view map) {
  std::optional<ParsedLevel> last;
  for (const ParsedLevel& level : Levels(wad))
    if (level.map == map) last = level;
  return last;
}

// One level a pack should hold: `level` of the source, under the name `target`.
struct PackSlot {
  std::string target;
  const std::string* sourceBytes = nullptr;
  const ParsedWad* source = nullptr;
  std::string level;
};

// Nothing when `output` holds exactly these levels in this order, each the source's last
// copy whole (its markers renamed, every other name and every byte the same); otherwise
// what differs first.
inline std::string PackDifference(const std::string& output, const std::vector<PackSlot>& slots) {
  const ParsedWad out = ParseWad(output);
  size_t at = 0;
  for (const PackSlot& slot : slots) {
    const std::optional<ParsedLevel> level = LastLevel(*slot.source, slot.level);
    if (!level || !level->complete) return slot.level + " is not whole in its source";
    for (size_t i = level->marker; i < level->end; ++i, ++at) {
      const ParsedEntry& from = slot.source->entries[i];
      std::string name = from.name;
      if (i == level->marker) name = NameField(slot.target);
      if (level->glNodes && i == level->glMarker) name = NameField("GL_" + slot.target);
      const std::string where = slot.target + " entry " + std::to_string(i - level->marker);
      if (at >= out.entries.size()) return where + ": the output ends early";
      const ParsedEntry& to = out.entries[at];
      if (to.name != name || to.size != from.size) return where + ": " + to.Name() + " for " + name;
      if (LumpBytes(output, to) != LumpBytes(*slot.sourceBytes, from))
        return where + ": bytes differ";
    }
  }
  if (at != out.entries.size()) return "the output holds more entries than its levels";
  if (static_cast<size_t>(out.directoryOffset) + 16 * out.entries.size() != output.size()) {
    return "the directory does not end the file";
  }
  return "";
}

}  // namespace cairnmill::testing
