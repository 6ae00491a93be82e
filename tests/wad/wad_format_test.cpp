#include "wad/wad_format.h"

#include <gtest/gtest.h>

#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using testing::EntryBytes;
using testing::HeaderBytes;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WadFormat, RecordsDecodeLittleEndianFieldByField) {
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

  const std::string entry = EntryBytes(12, 0x00ABCDEF, std::string("E1M1\0\xff\x01Z", 8));
  const WadEntryBytes encodedEntry = EncodeEntry(DecodeEntry(Bytes(entry).first<16>()));
  EXPECT_EQ(std::string(encodedEntry.begin(), encodedEntry.end()), entry);
}

TEST(WadFormat, MagicIsExactAndCaseSensitive) {
  const struct {
    const char* magic;
    bool wad;
  } cases[] = {{"IWAD", true},  {"PWAD", true},  {"iwad", false},    {"Pwad", false},
               {"XWAD", false}, {"PWA ", false}, {"\0\0\0\0", false}};
  for (const auto& c : cases) {
    const std::string magic(c.magic, 4);
    EXPECT_EQ(IsWadMagic(Bytes(magic).first<4>()), c.wad) << magic;
  }
}

TEST(WadFormat, PrintableNameStopsAtZeroAndHidesControlBytes) {
  EXPECT_EQ(PrintableName(MakeLumpName(std::string("AB\x01\xff\0Z", 6))), "AB??");
}

}  // namespace
}  // namespace cairnmill
