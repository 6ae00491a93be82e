#include "wad/wad_format.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <optional>
#include <vector>

#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

using testing::EntryBytes;
using testing::HeaderBytes;

// The span only borrows the string's storage, so a temporary argument is good just until the end
// of the full expression that uses it.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WadFormat, RecordsDecodeLittleEndianFieldByField) {
  const std::string header = HeaderBytes("IWAD", 0x01020304, -2);
  const WadHeader decoded = DecodeHeader(Bytes(header).first<12>());
  EXPECT_EQ(decoded.magic, kIwadMagic);
  EXPECT_EQ(decoded.lumpCount, 0x01020304);
  EXPECT_EQ(decoded.directoryOffset, -2);

  const std::string entry = EntryBytes(-1, 0x7FFFFFFF, "BLOCKMAP");
  const WadDirectoryEntry lump = DecodeEntry(Bytes(entry).first<16>());
  EXPECT_EQ(lump.lumpOffset, -1);
  EXPECT_EQ(lump.lumpSize, 0x7FFFFFFF);
  EXPECT_EQ(NameBytes(lump.lumpName), "BLOCKMAP");
}

TEST(WadFormat, EncodingRoundTripsToTheSameBytes) {
  const std::string header = HeaderBytes("PWAD", -123456, 987654321);
  const WadHeaderBytes encodedHeader = EncodeHeader(DecodeHeader(Bytes(header).first<12>()));
  EXPECT_EQ(std::string(encodedHeader.begin(), encodedHeader.end()), header);

  // The explicit length keeps the bytes after the zero, which must survive the round trip too.
  const std::string entry = EntryBytes(12, 0x00ABCDEF, std::string("E1M1\0\xff\x01Z", 8));
  const WadEntryBytes encodedEntry = EncodeEntry(DecodeEntry(Bytes(entry).first<16>()));
  EXPECT_EQ(std::string(encodedEntry.begin(), encodedEntry.end()), entry);
}

// A directory written straight from memory holds the bytes the field-by-field encoding
// gives, entry after entry.
TEST(WadFormat, EntriesAsStoredAreTheEncodedEntriesBackToBack) {
  const std::vector<WadDirectoryEntry> entries = {
      DecodeEntry(Bytes(EntryBytes(-1, 0x7FFFFFFF, "BLOCKMAP")).first<16>()),
      DecodeEntry(Bytes(EntryBytes(12, 0, std::string("E1M1\0\xff\x01Z", 8))).first<16>()),
      DecodeEntry(Bytes(EntryBytes(0x01020304, -123456, "THINGS")).first<16>()),
  };
  std::string encoded;
  for (const WadDirectoryEntry& entry : entries) {
    const WadEntryBytes bytes = EncodeEntry(entry);
    encoded.append(bytes.begin(), bytes.end());
  }
  // An empty optional means this host's memory can't serve as the file form, so there is nothing
  // to compare.
  const std::optional<std::span<const uint8_t>> stored = EntriesAsStored(entries);
  if (!stored) GTEST_SKIP() << "this host encodes each entry instead";
  EXPECT_EQ(std::string(stored->begin(), stored->end()), encoded);
  EXPECT_TRUE(EntriesAsStored({})->empty());
}

// Both encodings of a directory give each entry's bytes back to back, across the blocks
// the field-by-field one is made in (4096 entries each).
TEST(WadFormat, ADirectoryIsItsEntriesBackToBackEitherWay) {
  std::vector<WadDirectoryEntry> entries;
  std::string expected;
  for (int32_t i = 0; i < 4096 * 2 + 3; ++i) {
    const std::string name = "L" + std::to_string(i);
    entries.push_back(WadDirectoryEntry{i * 7 - 5, i ^ 0x5A5A, MakeLumpName(name)});
    expected += EntryBytes(i * 7 - 5, i ^ 0x5A5A, name);
  }
  for (const auto encode : {&EncodeDirectory, &EncodeEachEntry}) {
    std::string encoded;
    encode(entries, [&encoded](std::span<const uint8_t> bytes) {
      encoded.append(bytes.begin(), bytes.end());
    });
    EXPECT_EQ(encoded, expected);
    std::string none;
    encode({},
           [&none](std::span<const uint8_t> bytes) { none.append(bytes.begin(), bytes.end()); });
    EXPECT_TRUE(none.empty());
  }
}

// A WAD made in memory, read back by the tests' own parser: every lump where its entry
// says, names cut at their first zero byte as given, the directory after the lumps.
TEST(WadFormat, APwadInMemoryHoldsItsLumpsInOrder) {
  const std::string things = "thing bytes";
  const std::string textmap = "namespace = \"doom\";";
  const std::vector<MemoryLump> lumps = {
      {MakeLumpName("MAP01"), {}},
      {MakeLumpName("THINGS"), Bytes(things)},
      {MakeLumpName(std::string("LINE\0\0\0\0", 8)), {}},
      {MakeLumpName("TEXTMAP"), Bytes(textmap)},
  };
  const std::optional<std::vector<uint8_t>> wad = EncodePwad(lumps);
  ASSERT_TRUE(wad);
  const std::string bytes(wad->begin(), wad->end());
  const testing::ParsedWad parsed = testing::ParseWad(bytes);
  EXPECT_EQ(parsed.magic, "PWAD");
  ASSERT_EQ(parsed.count, 4);
  EXPECT_EQ(parsed.directoryOffset, 12 + static_cast<int32_t>(things.size() + textmap.size()));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(parsed.directoryOffset) + 4 * 16);
  const struct {
    const char* name;
    int32_t offset;
    std::string data;
  } expected[] = {
      {"MAP01", 12, ""}, {"THINGS", 12, things}, {"LINE", 23, ""}, {"TEXTMAP", 23, textmap}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(parsed.entries[i].name, testing::NameField(expected[i].name)) << i;
    EXPECT_EQ(parsed.entries[i].offset, expected[i].offset) << i;
    EXPECT_EQ(testing::LumpBytes(bytes, parsed.entries[i]), expected[i].data) << i;
  }
  EXPECT_EQ(*EncodePwad({}), (std::vector<uint8_t>{'P', 'W', 'A', 'D', 0, 0, 0, 0, 12, 0, 0, 0}));
}

// Lumps past what a 32-bit offset reaches make no WAD rather than one whose offsets wrap.
// The lumps are address space never touched.
TEST(WadFormat, APwadPastTwoGibibytesIsRefused) {
  constexpr size_t kGibibyte = size_t{1} << 30;
  void* space =
      mmap(nullptr, kGibibyte, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (space == MAP_FAILED) GTEST_SKIP() << "no room for a gibibyte of address space";
  const std::span<const uint8_t> gibibyte(static_cast<const uint8_t*>(space), kGibibyte);
  EXPECT_FALSE(EncodePwad(
      std::vector<MemoryLump>{{MakeLumpName("A"), gibibyte}, {MakeLumpName("B"), gibibyte}}));
  munmap(space, kGibibyte);
}

TEST(WadFormat, PrintableNameStopsAtZeroAndHidesControlBytes) {
  EXPECT_EQ(PrintableName(MakeLumpName(std::string("AB\x01\xff\0Z", 6))), "AB??");
}

// The name as the engines compare it, a byte at a time.
uint64_t SlowLookupKey(const LumpName& name) {
  uint64_t key = 0;
  for (size_t i = 0; i < name.size() && name[i] != '\0'; ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    // Byte i fills bits 8*i and up, so "ab" gives 0x4241. Widening comes before the shift, which
    // reaches 56 bits.
    key |= uint64_t{static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)} << (8 * i);
  }
  return key;
}

TEST(WadFormat, LookupKeysCompareNamesAsTheEnginesDo) {
  // The punctuation pairs differ by 0x20, just as letter cases do, but lie right outside a-z, so
  // folding without a range check would fail here.
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {{"e1m1", "E1M1", true},
               {"UMAPINFO", "umapInfo", true},
               {std::string("AB\0CD", 5), "AB", true},  // up to the first zero byte
               {"`", "@", false},
               {"{", "[", false},
               {"\xe1", "\xc1", false},  // 0xE1 is no letter
               {"STARTAN3", "STARTAN", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(LookupKey(MakeLumpName(c.a)) == LookupKey(MakeLumpName(c.b)), c.same)
        << c.a << " / " << c.b;
  }
  // Every byte value in every place, after a letter and before a zero or a letter.
  for (size_t place = 0; place < 8; ++place) {
    // An int counter can reach 256 and end the loop; a uint8_t would wrap to 0.
    for (int value = 0; value < 256; ++value) {
      for (const char after : {'\0', 'z'}) {
        LumpName name = MakeLumpName("abcdefgh");
        name[place] = static_cast<char>(value);
        // The last place has no following byte, so both passes test the same name there.
        if (place + 1 < 8) name[place + 1] = after;
        ASSERT_EQ(LookupKey(name), SlowLookupKey(name)) << place << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace cairnmill
