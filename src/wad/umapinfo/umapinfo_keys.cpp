// What each key the format defines accepts, as the engines' parser checks it; a value it
// would reject makes the whole lump fail to load, so such a key is left out instead.
#include <algorithm>
#include <array>
#include <span>

#include "wad/map_name.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::umapinfo {

namespace {

using Kind = Value::Kind;

// The comparison is exact, which works because the parser stores keys in lower case.
bool Contains(std::span<const std::string_view> keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// One quoted string of any length.
constexpr std::array<std::string_view, 2> kTextKeys{"levelname", "author"};
// One quoted string of at most eight characters, the size of a lump name in a WAD directory.
constexpr std::array<std::string_view, 8> kLumpKeys{"levelpic",      "skytexture", "music",
                                                    "endpic",        "exitpic",    "enterpic",
                                                    "interbackdrop", "intermusic"};
constexpr std::array<std::string_view, 4> kBooleanKeys{"endgame", "endbunny", "endcast",
                                                       "nointermission"};
// One or more quoted strings, or clear.
constexpr std::array<std::string_view, 2> kMultiTextKeys{"intertext", "intertextsecret"};

// Only the bare word counts: a quoted "clear" is a string and does not match. Identifiers are
// already in lower case, so CLEAR in the lump matches too.
bool IsClear(const Property& property) {
  return property.values.size() == 1 && property.values[0].kind == Kind::kIdentifier &&
         property.values[0].text == "clear";
}

// Judges the spelling, not the value: "-12" passes, while "0x10", "1.5", "1e3" and a lone "-" do
// not. No range is checked, however many digits there are.
bool IsInteger(const Value& value) {
  if (value.kind != Kind::kNumber) return false;
  std::string_view digits = value.text;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True for an empty list as well, so callers test for that themselves.
bool AllStrings(const Property& property) {
  return std::all_of(property.values.begin(), property.values.end(),
                     [](const Value& value) { return value.kind == Kind::kString; });
}

// Passing npos as maxLength turns the length limit off, since no string is longer.
std::optional<std::string> SingleString(const Property& property, size_t maxLength) {
  if (property.values.size() != 1 || property.values[0].kind != Kind::kString)
    return "expects one quoted string";
  if (property.values[0].text.size() > maxLength)
    return "\"" + property.values[0].text + "\" is longer than " + std::to_string(maxLength) +
           " characters";
  return std::nullopt;
}

std::optional<std::string> CheckBossAction(const Property& property) {
  if (IsClear(property)) return std::nullopt;
  const std::vector<Value>& values = property.values;
  // The size is tested first, so the three elements exist when their kinds are looked at. The
  // thing type may be any identifier; it is not looked up in a list.
  if (values.size() != 3 || values[0].kind != Kind::kIdentifier || !IsInteger(values[1]) ||
      !IsInteger(values[2]))
    return "expects a thing type, a line special and a tag";
  return std::nullopt;
}

std::optional<std::string> CheckEpisode(const Property& property) {
  if (IsClear(property)) return std::nullopt;
  if (property.values.empty() || property.values.size() > 3 || !AllStrings(property))
    return "expects clear or up to three quoted strings";
  // Only the first string is a patch name and limited in length. The test above has made sure that
  // it exists.
  if (property.values[0].text.size() > 8) return "its patch name is longer than 8 characters";
  return std::nullopt;
}

// Picks the rule by key and returns nothing when the values fit it. A key that matches no rule
// falls through to the last line.
std::optional<std::string> CheckByKey(const Property& property) {
  const std::string& key = property.key;
  if (Contains(kTextKeys, key)) return SingleString(property, std::string::npos);
  if (key == "label")
    return IsClear(property) ? std::nullopt : SingleString(property, std::string::npos);
  if (Contains(kLumpKeys, key)) return SingleString(property, 8);
  if (key == "next" || key == "nextsecret") {
    // Has to come before the map name test, which reads values[0] and needs it to exist and be a
    // string.
    if (auto wrong = SingleString(property, 8)) return wrong;
    if (!MapName::IsEngineSpelling(property.values[0].text))
      return "\"" + property.values[0].text + "\" is not a map name";
    return std::nullopt;
  }
  if (Contains(kBooleanKeys, key)) {
    const bool boolean = property.values.size() == 1 &&
                         property.values[0].kind == Kind::kIdentifier &&
                         (property.values[0].text == "true" || property.values[0].text == "false");
    // The optional is spelled out because the two branches, nullopt and a character array, have no
    // common type otherwise.
    return boolean ? std::nullopt : std::optional<std::string>("expects true or false");
  }
  if (key == "partime") {
    const bool integer = property.values.size() == 1 && IsInteger(property.values[0]);
    return integer ? std::nullopt : std::optional<std::string>("expects a whole number");
  }
  if (Contains(kMultiTextKeys, key)) {
    // Without the test for an empty list, AllStrings would let a property with no values through.
    if (IsClear(property) || (!property.values.empty() && AllStrings(property)))
      return std::nullopt;
    return "expects clear or quoted strings";
  }
  if (key == "episode") return CheckEpisode(property);
  if (key == "bossaction") return CheckBossAction(property);
  // A key not listed here may have values of any kind, but needs at least one: Write would
  // otherwise produce "key =" with nothing after it, which Parse rejects.
  return property.values.empty() ? std::optional<std::string>("has no value") : std::nullopt;
}

}  // namespace

std::optional<std::string> Inexpressible(const Property& property) {
  for (const Value& value : property.values) {
    // The engines keep strings as C strings: a zero byte would cut the value short.
    if (value.text.find('\0') != std::string::npos) return "a value holds a zero byte";
  }
  // Runs after the zero byte test, which thus also covers keys whose values CheckByKey accepts
  // without looking at them.
  return CheckByKey(property);
}

}  // namespace cairnmill::umapinfo
