#include "platform/terminal/look_changes.h"

#include <charconv>
#include <vector>

#include "platform/terminal/frame_pieces.h"

namespace cairnmill {
namespace {

constexpr char kEsc = '\x1b';
constexpr char kShiftOut = '\x0e';
constexpr char kShiftIn = '\x0f';

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::optional<int> Number(std::string_view text) {
  if (text.empty()) return 0;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool InRange(int n, int low, int high) {
  return n >= low && n <= high;
}

// Applies the parameters of one SGR sequence; false when one of them is not understood.
bool ApplySgr(std::string_view parameters, TerminalLook& look) {
  const std::vector<std::string_view> parts = Split(parameters, ';');
  std::optional<TerminalLook::Rendition> rendition = look.rendition;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::optional<int> n = Number(parts[i]);
    if (!n) return false;
    if (*n == 0) {
      rendition = TerminalLook::Rendition{};
      continue;
    }
    if (InRange(*n, 10, 12)) {
      look.font = *n;
      continue;
    }
    // A change to a rendition not known cannot be told from another: the run goes as it is.
    if (!rendition) return false;
    if (*n == 38 || *n == 48) {
      // 38;5;N and 38;2;R;G;B, kept as spelt.
      const size_t count = i + 1 < parts.size() && parts[i + 1] == "5"   ? 3
                           : i + 1 < parts.size() && parts[i + 1] == "2" ? 5
                                                                         : 0;
      if (count == 0 || i + count > parts.size()) return false;
      std::string spelt(parts[i]);
      for (size_t k = 1; k < count; ++k) {
        if (!Number(parts[i + k])) return false;
        spelt.append(";").append(parts[i + k]);
      }
      (*n == 38 ? rendition->foreground : rendition->background) = spelt;
      i += count - 1;
    } else if (InRange(*n, 1, 9)) {
      rendition->flags |= 1u << *n;
    } else if (InRange(*n, 22, 29) && *n != 26) {
      // 22 ends bold and faint; 23 to 29 each end what 3 to 9 begin (25 both blinks).
      const uint32_t ended = *n == 22 ? 0b110u : *n == 25 ? 0b1100000u : 1u << (*n - 20);
      rendition->flags &= ~ended;
    } else if (InRange(*n, 30, 37) || InRange(*n, 90, 97)) {
      rendition->foreground = parts[i];
    } else if (InRange(*n, 40, 47) || InRange(*n, 100, 107)) {
      rendition->background = parts[i];
    } else if (*n == 39 || *n == 49) {
      (*n == 39 ? rendition->foreground : rendition->background).clear();
    } else {
      return false;
    }
  }
  look.rendition = rendition;
  return true;
}

// Applies a piece of look changes (SGR, ESC ( and ESC ), shift out and in); false when
// it holds anything else.
bool ApplyChanges(std::string_view changes, TerminalLook& look) {
  for (size_t at = 0; at < changes.size();) {
    if (changes[at] == kShiftOut || changes[at] == kShiftIn) {
      look.shifted = changes[at] == kShiftOut;
      ++at;
    } else if (changes.substr(at, 2) == "\x1b(" || changes.substr(at, 2) == "\x1b)") {
      if (at + 2 >= changes.size()) return false;
      (changes[at + 1] == '(' ? look.g0 : look.g1) = changes[at + 2];
      at += 3;
    } else if (changes.substr(at, 2) == "\x1b[") {
      const size_t end = changes.find('m', at);
      if (end == std::string_view::npos || !ApplySgr(changes.substr(at + 2, end - at - 2), look))
        return false;
      at = end + 1;
    } else {
      return false;
    }
  }
  return true;
}

// The bytes that take the terminal from one look to another.
std::string Difference(const TerminalLook& from, const TerminalLook& to) {
  std::string bytes;
  if (to.g0 && to.g0 != from.g0) bytes.append("\x1b(").push_back(*to.g0);
  if (to.g1 && to.g1 != from.g1) bytes.append("\x1b)").push_back(*to.g1);
  if (to.font && to.font != from.font) bytes.append("\x1b[" + std::to_string(*to.font) + "m");
  if (to.rendition && to.rendition != from.rendition) {
    const TerminalLook::Rendition& r = *to.rendition;
    std::vector<std::string> parts;
    const bool sameFlags = from.rendition && from.rendition->flags == r.flags;
    if (!sameFlags) {
      parts.push_back("0");
      for (int n = 1; n <= 9; ++n) {
        if (r.flags & (1u << n)) parts.push_back(std::to_string(n));
      }
    }
    if (!sameFlags ? !r.foreground.empty() : r.foreground != from.rendition->foreground)
      parts.push_back(r.foreground.empty() ? "39" : r.foreground);
    if (!sameFlags ? !r.background.empty() : r.background != from.rendition->background)
      parts.push_back(r.background.empty() ? "49" : r.background);
    bytes.append("\x1b[");
    for (size_t i = 0; i < parts.size(); ++i) bytes.append(i ? ";" : "").append(parts[i]);
    bytes.append("m");
  }
  if (to.shifted && to.shifted != from.shifted) bytes.push_back(*to.shifted ? kShiftOut : kShiftIn);
  return bytes;
}

// Whether a neutral piece is cursor moves alone (CR, LF, BS, TAB, CUU to CUP, VPA, HVP),
// which a change of look may pass over: no saved cursor (which holds a look of its own),
// no switch of screens.
bool OnlyMoves(std::string_view piece) {
  for (size_t at = 0; at < piece.size();) {
    if (piece[at] != kEsc) {
      if (piece[at] == '\a') return false;
      ++at;
      continue;
    }
    if (at + 1 >= piece.size() || piece[at + 1] != '[') return false;
    const size_t end = piece.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos ||
        std::string_view("ABCDEFGHdf").find(piece[end]) == std::string_view::npos)
      return false;
    at = end + 1;
  }
  return true;
}

// Whether a piece of neither characters nor look changes leaves the look as it was:
// erasing, repeating, inserting, deleting, scrolling, margins and private modes do; a
// reset, a restored cursor or a switch of screens may not.
bool KeepsLook(std::string_view piece) {
  if (piece.empty() || piece[0] != kEsc) return true;
  if (piece.size() < 3 || piece[1] != '[') return false;
  const bool isPrivate = piece[2] == '?' || piece[2] == '>';
  if (isPrivate) return piece.find("?104") == std::string_view::npos;
  return std::string_view("JKXb@PLMSTr").find(piece.back()) != std::string_view::npos;
}

}  // namespace

std::string ShortenLookChanges(std::string_view frame, TerminalLook& look) {
  const std::vector<Piece> pieces = Pieces(frame);
  auto text = [&](const Piece& piece) {
    return frame.substr(piece.begin, piece.end - piece.begin);
  };
  auto inRun = [&](const Piece& piece) {
    return piece.part == Part::kAttribute ||
           (piece.part == Part::kNeutral && OnlyMoves(text(piece)));
  };
  std::string shown;
  shown.reserve(frame.size());
  for (size_t i = 0; i < pieces.size();) {
    if (!inRun(pieces[i])) {
      shown.append(text(pieces[i]));
      if (pieces[i].part != Part::kPrint && !KeepsLook(text(pieces[i]))) look = {};
      ++i;
      continue;
    }
    // A run of look changes and cursor moves: the difference it makes, where its first
    // change stood, and its moves in their order around it.
    size_t end = i;
    while (end < pieces.size() && inRun(pieces[end])) ++end;
    TerminalLook after = look;
    std::string before, behind;
    bool understood = true, changed = false;
    for (size_t k = i; k < end; ++k) {
      if (pieces[k].part == Part::kNeutral) {
        (changed ? behind : before).append(text(pieces[k]));
      } else {
        understood = understood && ApplyChanges(text(pieces[k]), after);
        changed = true;
      }
    }
    if (understood) {
      shown.append(before).append(Difference(look, after)).append(behind);
      look = after;
    } else {
      shown.append(frame.substr(pieces[i].begin, pieces[end - 1].end - pieces[i].begin));
      look = {};
    }
    i = end;
  }
  return shown;
}

}  // namespace cairnmill
