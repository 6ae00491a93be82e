// Turns the bytes a terminal sends into the PC keyboard's characters: an ordinary key as
// its character, an extended key as a zero followed by its PC scan code. Knows what
// xterm-compatible terminals, tmux and the Linux console send for the keys the tool uses,
// with ESC [ or its 8-bit form (9B, or C2 9B in UTF-8) alike; whatever else arrives as an
// escape sequence is dropped whole, and so are X10 mouse reports and the strings of
// terminal replies (OSC, DCS, APC, PM).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill {

// How bytes of 128 and above are read.
enum class HighBytes {
  // UTF-8 characters (dropped: the tool reads only ASCII); a byte that cannot belong to
  // one is a letter with the meta bit.
  kUtf8,
  // Every such byte is a letter with the meta bit (an ASCII locale).
  kMeta,
  // Characters of an 8-bit locale such as Latin-1: dropped, never taken for Alt+letter.
  kLocaleCharacters,
};

class KeyDecoder {
 public:
  explicit KeyDecoder(HighBytes highBytes = HighBytes::kUtf8) : highBytes_(highBytes) {}

  // Decodes bytes as they were read; a sequence may be split over several calls. The
  // characters of every completed key are appended to `out`.
  void Feed(std::string_view bytes, std::vector<uint8_t>& out);
  // Whether the bytes so far end inside a sequence, so the caller should wait the Esc
  // delay for more before calling TimeoutPassed.
  bool Pending() const { return state_ != State::kGround; }
  // Whether the bytes so far are more than a lone Esc: a sequence's introducer or more,
  // which a slow link may split, so the caller waits longer than the Esc delay.
  bool InsideSequence() const;
  // Nothing followed within the Esc delay: a lone Esc is the Esc key, a lone meta byte
  // its Alt+letter, a cut-off sequence is dropped.
  void TimeoutPassed(std::vector<uint8_t>& out);

 private:
  enum class State {
    kGround,
    kEscape,         // after ESC
    kCsi,            // after ESC [
    kSs3,            // after ESC O
    kLinuxFunction,  // after ESC [ [
    kUtf8,           // inside a multi-byte UTF-8 character
    kMouse,          // the three bytes of an X10 mouse report (after ESC [ M)
    kString,         // an OSC, DCS, APC or PM string, up to BEL or ESC backslash
    kStringEscape,   // ESC inside such a string
  };

  void FeedByte(uint8_t byte, std::vector<uint8_t>& out);
  void Ground(uint8_t byte, std::vector<uint8_t>& out);
  void Escape(uint8_t byte, std::vector<uint8_t>& out);
  void Sequence(uint8_t byte, std::vector<uint8_t>& out);
  void LinuxFunction(uint8_t byte, std::vector<uint8_t>& out);
  void Utf8(uint8_t byte, std::vector<uint8_t>& out);
  void String(uint8_t byte, std::vector<uint8_t>& out);
  void HighByte(uint8_t byte, std::vector<uint8_t>& out);
  void C1Control(uint8_t byte, std::vector<uint8_t>& out);
  void FinishSequence(uint8_t finalByte, std::vector<uint8_t>& out);
  void EmitMetaLetter(uint8_t byte, std::vector<uint8_t>& out);
  void EmitExtended(uint8_t scanCode, std::vector<uint8_t>& out);
  void Reset();

  HighBytes highBytes_;
  State state_ = State::kGround;
  // ESC ESC: the first Esc may be Alt applied to the sequence the second one starts.
  bool altPrefix_ = false;
  std::string parameters_;  // parameter and intermediate bytes of a CSI or SS3 sequence
  uint8_t utf8Lead_ = 0;
  int utf8Missing_ = 0;
  int mouseMissing_ = 0;
  bool stringMayBeAltP_ = false;  // ESC P with nothing after it yet is Alt+Shift+P
  bool stringC1Lead_ = false;     // inside a string, the byte before was C2
};

}  // namespace cairnmill
