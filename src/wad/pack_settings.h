// The pack's settings that name no file, in one list both tools carry whole: a setting is a
// field of PackSettingsOf and a line of VisitSettings, which gives it the key a slot file
// spells it with. Reading a slot file or a command line gives GivenSettings (nothing where
// it says nothing); a pack is built from PackSettings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace cairnmill {

template <template <class> class Held>
struct PackSettingsOf {
  Held<bool> withResources{};  // carry the textures, flats and music the levels use
  Held<bool> umapinfo{};       // write a UMAPINFO lump
  Held<bool> renameClashes{};  // a resource two sources define differently is renamed
  Held<bool> strict{};         // fail when a level needs what neither IWAD nor pack has
  Held<bool> endAfterLast{};   // the UMAPINFO ends the game after the pack's last level
  // The compatibility level the pack's COMPLVL lump names: "auto" (the highest its levels
  // need) or one of vanilla, boom, mbf, mbf21, lower case; empty writes no lump.
  Held<std::string> complevel{};

  bool operator==(const PackSettingsOf&) const = default;
};

// Calls visit(key, a's field, b's field) for every setting, in the order a slot file's
// keys are listed; `a` and `b` may hold their settings differently.
template <class A, class B, class Visit>
void VisitSettings(A& a, B& b, Visit&& visit) {
  visit(std::string_view("resources"), a.withResources, b.withResources);
  visit(std::string_view("umapinfo"), a.umapinfo, b.umapinfo);
  visit(std::string_view("rename-clashes"), a.renameClashes, b.renameClashes);
  visit(std::string_view("strict"), a.strict, b.strict);
  visit(std::string_view("end"), a.endAfterLast, b.endAfterLast);
  visit(std::string_view("complevel"), a.complevel, b.complevel);
}

template <class T>
using Plain = T;
using PackSettings = PackSettingsOf<Plain>;
using GivenSettings = PackSettingsOf<std::optional>;

// What was given, as a pack takes it: a flag not given is off, a value not given empty.
inline PackSettings Taken(const GivenSettings& given) {
  PackSettings taken;
  VisitSettings(taken, given, [](std::string_view, auto& to, const auto& from) {
    to = from.value_or(std::remove_reference_t<decltype(to)>{});
  });
  return taken;
}

// Whether `settings` hold a value for the setting `key` names.
inline bool SettingGiven(const GivenSettings& settings, std::string_view key) {
  bool given = false;
  VisitSettings(settings, settings, [&](std::string_view each, const auto& field, const auto&) {
    if (each == key) given = field.has_value();
  });
  return given;
}

}  // namespace cairnmill
