// Small WAD files for the builder's tests: written from a list of lumps, read back into
// header and directory, in a private directory removed after each test.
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

#include "wad/pwad_writer.h"
#include "wad/wad_format.h"

namespace cairnmill::testing {

struct TestLump {
  std::string name;  // up to 8 bytes, padded with zero bytes
  std::string data;
};

inline std::string Int32Bytes(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string NameField(std::string_view name) {
  std::string field(name.substr(0, 8));
  field.resize(8, '\0');
  return field;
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

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every name in a directory, hidden ones included, sorted: tests check that nothing is
// left behind.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh directory per test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cairnmill-wad-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

  std::vector<std::string> Names() const { return FolderNames(path_); }

 private:
  std::string path_;
};

// A WAD's directory read straight from its bytes, independently of the code under test.
struct ParsedEntry {
  int32_t offset = 0;
  int32_t size = 0;
  std::string name;  // all eight bytes
};
struct ParsedWad {
  std::string magic;
  int32_t count = 0;
  int32_t directoryOffset = 0;
  std::vector<ParsedEntry> entries;
};
inline int32_t Int32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return static_cast<int32_t>(value);
}
inline ParsedWad ParseWad(const std::string& bytes) {
  ParsedWad wad{bytes.substr(0, 4), Int32At(bytes, 4), Int32At(bytes, 8), {}};
  for (int32_t i = 0; i < wad.count; ++i) {
    const size_t at = static_cast<size_t>(wad.directoryOffset) + 16 * static_cast<size_t>(i);
    wad.entries.push_back({Int32At(bytes, at), Int32At(bytes, at + 4), bytes.substr(at + 8, 8)});
  }
  return wad;
}

// Keeps what the builder reported, in order.
struct Recorder : BuildObserver {
  void SlotReached(int episode, int mission) override {
    slots.push_back(LevelName(episode, mission));
  }
  void EntryExamined(const LumpName& name) override { examined.push_back(PrintableName(name)); }
  void LevelMissing(int episode, int mission, const LevelRequest&) override {
    missing.push_back(LevelName(episode, mission));
  }
  std::vector<std::string> slots, examined, missing;
};

}  // namespace cairnmill::testing
