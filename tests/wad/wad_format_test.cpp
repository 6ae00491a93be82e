/*
 * Checks the WAD record codec against bytes built independently by the fixture helpers. Headers
 * and directory entries are decoded from those strings, encoded again and compared byte for byte,
 * and the in-memory form of a directory is held to the same encoding. The remaining tests cover
 * the magic check, printable names and lookup keys, the last against a plain byte-by-byte
 * reference. The tests share no state, so they can run in any order.
 */
#include "wad/wad_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/wad_fixture.h"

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
  // Four different bytes expose a wrong byte order, and the negative offset shows that the sign
  // survives.
  const std::string header = HeaderBytes("IWAD", 0x01020304, -2);
  const WadHeader decoded = DecodeHeader(Bytes(header).first<12>());
  EXPECT_EQ(std::string(decoded.magic.data(), 4), "IWAD");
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

TEST(WadFormat, MagicIsExactAndCaseSensitive) {
  const struct {
    const char* magic;
    bool wad;
  } cases[] = {{"IWAD", true},  {"PWAD", true},  {"iwad", false},    {"Pwad", false},
               {"XWAD", false}, {"PWA ", false}, {"\0\0\0\0", false}};
  for (const auto& c : cases) {
    // Without the length, the all-zero case would become an empty string, too short for
    // first<4>().
    const std::string magic(c.magic, 4);
    EXPECT_EQ(IsWadMagic(Bytes(magic).first<4>()), c.wad) << magic;
  }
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
