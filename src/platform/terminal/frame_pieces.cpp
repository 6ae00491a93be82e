/*
 * Scans a frame once from left to right, with EscapeAt measuring each escape sequence and CsiPart
 * classing those that begin with ESC [. The pieces adjoin and cover every byte, so joining their
 * texts gives the frame back. No state outlives a call.
 */
#include "platform/terminal/frame_pieces.h"

#include <string_view>
#include <tuple>
#include <utility>

namespace cairnmill {
namespace {

Part CsiPart(std::string_view sequence) {
  const char final = sequence.back();
  const bool isPrivate = sequence.size() > 2 && (sequence[2] == '?' || sequence[2] == '>');
  // A private sequence ending in m, such as ESC [ > 4 ; 1 m, is no SGR and must not pass for a
  // change of look.
  if (final == 'm') return isPrivate ? Part::kOther : Part::kAttribute;
  if (std::string_view("ABCDEFGHdf").find(final) != std::string_view::npos) return Part::kNeutral;
  if ((final == 'h' || final == 'l') && isPrivate) return Part::kNeutral;
  return Part::kOther;
}

// The length of the escape sequence at `at` (0 when it is cut off), and what it does.
std::pair<size_t, Part> EscapeAt(std::string_view frame, size_t at) {
  if (at + 1 >= frame.size()) return {0, Part::kOther};
  const char kind = frame[at + 1];
  if (kind == '[') {
    for (size_t i = at + 2; i < frame.size(); ++i) {
      const auto c = static_cast<unsigned char>(frame[i]);
      // The final byte counts too: ESC [ 3 1 m ends at i = at + 4, giving length 5.
      if (c >= 0x40 && c <= 0x7E) return {i + 1 - at, CsiPart(frame.substr(at, i + 1 - at))};
      if (c < 0x20 || c > 0x3F) break;
    }
    return {0, Part::kOther};
  }
  if (kind == '(' || kind == ')') {
    return at + 2 < frame.size() ? std::pair{size_t{3}, Part::kAttribute}
                                 : std::pair{size_t{0}, Part::kOther};
  }
  if (kind == '7' || kind == '8' || kind == '=' || kind == '>') return {2, Part::kNeutral};
  return {2, Part::kOther};
}

}  // namespace

std::vector<Piece> Pieces(std::string_view frame) {
  std::vector<Piece> pieces;
  for (size_t at = 0; at < frame.size();) {
    const auto c = static_cast<unsigned char>(frame[at]);
    size_t length = 1;
    // Bytes from 0x80 up keep this value, so a UTF-8 character is never split between pieces.
    Part part = Part::kPrint;
    if (c == 0x1B) {
      std::tie(length, part) = EscapeAt(frame, at);
      if (length == 0) {
        // Taking the whole rest also keeps the loop moving, which a length of 0 would not.
        length = frame.size() - at;
        part = Part::kOther;
      }
    } else if (c == '\b' || c == '\r' || c == '\n' || c == '\t' || c == '\a') {
      part = Part::kNeutral;
    } else if (c == 0x0E || c == 0x0F) {
      part = Part::kAttribute;  // shift out, shift in: the line-drawing set
    } else if (c < 0x20 || c == 0x7F) {
      part = Part::kOther;
    }
    // KeepsLook judges a piece by its first and last bytes, so each kOther sequence must stand
    // alone.
    if (!pieces.empty() && pieces.back().part == part && part != Part::kOther) {
      pieces.back().end = at + length;  // runs of one kind count as one
    } else {
      pieces.push_back(Piece{part, at, at + length});
    }
    at += length;
  }
  return pieces;
}

}  // namespace cairnmill
