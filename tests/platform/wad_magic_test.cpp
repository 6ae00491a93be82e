/*
 * Feeds WadKindOf four-byte magics and expects a kind for upper-case IWAD and PWAD alone; a change
 * of case or of one letter gives nullopt.
 */
#include "platform/wad_magic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace cairnmill {
namespace {

TEST(WadMagic, OnlyTheTwoExactMagicsAreWads) {
  const struct {
    const char* magic;
    std::optional<WadKind> kind;
  } cases[] = {{"IWAD", WadKind::kIwad}, {"PWAD", WadKind::kPwad},  {"iwad", std::nullopt},
               {"Pwad", std::nullopt},   {"XWAD", std::nullopt},    {"PWA ", std::nullopt},
               {"IWAP", std::nullopt},   {"\0\0\0\0", std::nullopt}};
  for (const auto& c : cases) {
    // The explicit length keeps the all-zero case at four bytes; from the pointer alone the string
    // would end at the first zero, empty.
    const std::string text(c.magic, 4);
    WadMagic magic{};
    for (size_t i = 0; i < magic.size(); ++i) magic[i] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(WadKindOf(magic), c.kind) << text;
  }
}

}  // namespace
}  // namespace cairnmill
