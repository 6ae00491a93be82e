// The names of levels: ExMy (episode and mission 1 to 9) and MAPxx (01 to 99), as a
// command line writes them and as a source's marker holds them.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "wad/wad_format.h"

namespace cairnmill {

class MapName {
 public:
  MapName() = default;  // E1M1

  static std::optional<MapName> Episodic(int episode, int mission);
  static std::optional<MapName> Numbered(int number);
  // "E0M0", which no marker names: what a request with numbers out of range asks for.
  static MapName NoLevel() { return MapName(0, 0, 0); }
  // "E1M1" to "E9M9" or "MAP01" to "MAP99" in either case, nothing more.
  static std::optional<MapName> Parse(std::string_view text);
  // Whether the engines take `text` for a map's name in UMAPINFO: "E", digits, "M",
  // digits, or "MAP" and digits, in either case and at most eight characters. Wider than
  // Parse (E10M1, MAP100, MAP1), so a map entry no slot holds is still read and kept.
  static bool IsEngineSpelling(std::string_view text);
  // The level a marker starts: its name exactly in upper case, then a zero byte, the end
  // of the eight bytes or any other byte that is not a digit (so E1M10 is not E1M1).
  static std::optional<MapName> OfMarker(const LumpName& marker) {
    if (!MayBeMarker(marker)) return std::nullopt;
    return SpelledByMarker(marker);
  }
  // Asked of every entry of every directory: most are no marker, and tell it at once
  // (ExMy starts with E and a digit, MAPxx with MAP).
  static bool MayBeMarker(const LumpName& marker) {
    if (marker[0] == 'E') return marker[1] >= '0' && marker[1] <= '9';
    return marker[0] == 'M' && marker[1] == 'A' && marker[2] == 'P';
  }

  bool IsEpisodic() const { return numbered_ == 0; }
  int Episode() const { return episode_; }  // 0 for MAPxx
  int Mission() const { return mission_; }  // the xx of MAPxx

  std::string Text() const;
  // Whether `marker` starts this level, by the rule of OfMarker.
  bool NamedBy(const LumpName& marker) const;
  // Whether `marker` is this level's GL nodes marker, "GL_" and the name.
  bool NamesGlMarker(const LumpName& marker) const;
  // The markers the writer gives a level under this name: the text and zero bytes.
  LumpName Marker() const;
  LumpName GlMarker() const;

  // ExMy by episode then mission, then MAP01 up: the order levels are written in.
  friend auto operator<=>(const MapName&, const MapName&) = default;

 private:
  static std::optional<MapName> SpelledByMarker(const LumpName& marker);
  MapName(int numbered, int episode, int mission)
      : numbered_(numbered), episode_(episode), mission_(mission) {}

  int numbered_ = 0;  // first, so ExMy sorts before MAPxx
  int episode_ = 1;
  int mission_ = 1;
};

}  // namespace cairnmill
