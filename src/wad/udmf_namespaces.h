// The UDMF namespaces a level's text map may name, and what each says of the numbers in
// it: the one table every reader of a text map asks.
#pragma once

#include <array>
#include <string_view>

#include "wad/level_lumps.h"

namespace cairnmill {

struct UdmfNamespace {
  std::string_view name;  // in lower case
  // The binary format whose line specials it numbers as: ZDoom's family takes Hexen's.
  LevelFormat specials = LevelFormat::kDoom;
  bool doomThings = false;  // things numbered as Doom's and Doom II's
};

inline constexpr std::array kUdmfNamespaces{
    UdmfNamespace{"doom", LevelFormat::kDoom, true},
    UdmfNamespace{"dsda", LevelFormat::kDoom, true},
    UdmfNamespace{"heretic", LevelFormat::kDoom, false},
    UdmfNamespace{"hexen", LevelFormat::kHexen, false},
    UdmfNamespace{"strife", LevelFormat::kDoom, false},
    UdmfNamespace{"vavoom", LevelFormat::kHexen, false},
    UdmfNamespace{"zdoom", LevelFormat::kHexen, false},
};

// What the namespace `name` (in lower case) says. One not in the table, or none, numbers
// line specials as Doom does and its things in a way of its own.
constexpr UdmfNamespace UdmfNamespaceOf(std::string_view name) {
  for (const UdmfNamespace& known : kUdmfNamespaces) {
    if (known.name == name) return known;
  }
  return UdmfNamespace{name};
}

}  // namespace cairnmill
