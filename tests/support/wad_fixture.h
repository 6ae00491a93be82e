// Small WAD files for the builder's tests: written from a list of lumps and read back into
// header and directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"
#include "support/wad_reader.h"
#include "wad/pwad_writer.h"
#include "wad/wad_format.h"

namespace cairnmill::testing {

struct TestLump {
  std::string name;  // up to 8 bytes, padded with zero bytes
  std::string data;
};

// A 16-bit field of a map record (LINEDEFS, THINGS, SECTORS), little-endian.
inline std::string Int16Bytes(int value) {
  const auto bits = static_cast<uint16_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

inline std::string Int32Bytes(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string EntryBytes(int32_t offset, int32_t size, std::string_view name) {
  return Int32Bytes(offset) + Int32Bytes(size) + NameField(name);
}

inline std::string HeaderBytes(std::string_view magic, int32_t count, int32_t directoryOffset) {
  return std::string(magic) + Int32Bytes(count) + Int32Bytes(directoryOffset);
}

// A WAD laid out the usual way: header, lump data back to back, directory at the end.
inline std::string WadBytes(const std::vector<TestLump>& lumps, std::string_view magic = "PWAD") {
  std::string data;
  std::string directory;
  for (const TestLump& lump : lumps) {
    directory += EntryBytes(12 + static_cast<int32_t>(data.size()),
                            static_cast<int32_t>(lump.data.size()), lump.name);
    data += lump.data;
  }
  return HeaderBytes(magic, static_cast<int32_t>(lumps.size()),
                     12 + static_cast<int32_t>(data.size())) +
         data + directory;
}

// A level: its marker, then lumps with data that tells them apart, ending in BLOCKMAP.
inline std::vector<TestLump> Level(std::string_view marker, std::string_view tag,
                                   std::vector<std::string> names = {
                                       "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "BLOCKMAP"}) {
  std::vector<TestLump> lumps{{std::string(marker), ""}};
  int n = 0;
  for (const std::string& name : names) {
    lumps.push_back(
        {name, std::string(tag) + "-" + name + std::string(static_cast<size_t>(n++ * 7), '#')});
  }
  return lumps;
}

inline std::vector<TestLump> Concat(std::vector<std::vector<TestLump>> parts) {
  std::vector<TestLump> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One directory entry of an expected output: a marker (offset 12, size 0) or a lump.
struct ExpectedEntry {
  std::string name;
  std::string data;
  bool marker = false;
};
inline ExpectedEntry Marker(std::string name) {
  return {std::move(name), "", true};
}

// The PWAD the builder must write for these entries, computed independently of it.
inline std::string ExpectedPwad(const std::vector<ExpectedEntry>& entries) {
  std::string data;
  std::string directory;
  for (const ExpectedEntry& entry : entries) {
    if (entry.marker) {
      directory += EntryBytes(12, 0, entry.name);
      continue;
    }
    directory += EntryBytes(12 + static_cast<int32_t>(data.size()),
                            static_cast<int32_t>(entry.data.size()), entry.name);
    data += entry.data;
  }
  const auto count = static_cast<int32_t>(entries.size());
  return HeaderBytes("PWAD", count, 12 + static_cast<int32_t>(data.size())) + data + directory;
}

// A whole test level as the output holds it: the new marker, then every lump that
// follows the source marker.
inline std::vector<ExpectedEntry> Copied(std::string_view targetMarker,
                                         const std::vector<TestLump>& level) {
  std::vector<ExpectedEntry> entries{Marker(NameField(targetMarker))};
  for (size_t i = 1; i < level.size(); ++i) entries.push_back({level[i].name, level[i].data});
  return entries;
}

inline std::vector<ExpectedEntry> Join(std::vector<std::vector<ExpectedEntry>> parts) {
  std::vector<ExpectedEntry> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Keeps what the builder reported, in order.
struct Recorder : BuildObserver {
  void SlotReached(const MapName& target) override { slots.push_back(target.Text()); }
  void EntryExamined(const LumpName& name) override { examined.push_back(PrintableName(name)); }
  void LevelMissing(const MapName& target, const LevelRequest&) override {
    missing.push_back(target.Text());
  }
  void LevelDuplicated(const MapName& target, const LevelRequest&, int copies) override {
    duplicated.push_back(target.Text() + "x" + std::to_string(copies));
  }
  void LumpLeftOut(const MapName& target, const LevelRequest&, const LumpName& lump) override {
    leftOut.push_back(target.Text() + ":" + PrintableName(lump));
  }
  std::vector<std::string> slots, examined, missing, duplicated, leftOut;
};

}  // namespace cairnmill::testing
