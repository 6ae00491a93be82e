#include "platform/key_decoder.h"

#include <optional>

#include "platform/keyboard.h"

namespace cairnmill {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
// The 8-bit forms of the introducers (C1 controls), sent as themselves or, by a terminal in
// UTF-8, as the characters U+0080 to U+009F (C2 80 to C2 9F).
constexpr uint8_t kC1First = 0x80;
constexpr uint8_t kC1Last = 0x9F;
constexpr uint8_t kC1Lead = 0xC2;
constexpr uint8_t kStringTerminator = 0x9C;
// Each C1 control is ESC and the byte 0x40 less: 9B is ESC [, 8F is ESC O.
constexpr uint8_t kC1ToEscape = 0x40;
constexpr int kMouseReportBytes = 3;       // button, column and row after ESC [ M
constexpr size_t kMaxParameterBytes = 16;  // longer than any key sequence we know

bool IsLetter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsContinuation(uint8_t c) {
  return (c & 0xC0) == 0x80;
}

// The number of continuation bytes a UTF-8 lead byte announces, or 0 when the byte cannot
// start a character of two or more bytes.
int Utf8ContinuationCount(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// The numbers of "1;3" (empty means absent); nullopt when anything else is in there, such
// as the private markers "?" and ">" or intermediate bytes, which no key of ours uses.
std::optional<std::vector<int>> ParseParameters(const std::string& text) {
  std::vector<int> numbers;
  int current = -1;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      current = (current < 0 ? 0 : current) * 10 + (c - '0');
      if (current > 9999) return std::nullopt;
    } else if (c == ';') {
      numbers.push_back(current);
      current = -1;
    } else {
      return std::nullopt;
    }
  }
  if (!text.empty()) numbers.push_back(current);
  return numbers;
}

// xterm's modifier parameter: 1 none, 2 Shift, 3 Alt, 5 Ctrl and their sums plus one.
constexpr int kNoModifier = 1;
constexpr int kShift = 2;
constexpr int kAlt = 3;

// Cursor and editing keys: Shift gives the same key on a PC; other modifiers are not ours.
std::optional<uint8_t> EditingKey(uint8_t scanCode, int modifier) {
  if (modifier == kNoModifier || modifier == kShift) return scanCode;
  return std::nullopt;
}

// F1 to F10 (index 0 to 9): plain, or with Alt.
std::optional<uint8_t> FunctionKey(int index, int modifier) {
  if (modifier == kNoModifier) return static_cast<uint8_t>(scan::kF1 + index);
  if (modifier == kAlt) return static_cast<uint8_t>(scan::kAltF1 + index);
  return std::nullopt;
}

// The key of "CSI number ~" (VT220 style, as xterm, tmux, rxvt and the Linux console send).
std::optional<uint8_t> TildeKey(int number, int modifier) {
  switch (number) {
    case 1:
    case 7:
      return EditingKey(scan::kHome, modifier);
    case 2:
      return EditingKey(scan::kInsert, modifier);
    case 3:
      return EditingKey(scan::kDelete, modifier);
    case 4:
    case 8:
      return EditingKey(scan::kEnd, modifier);
    case 5:
      return EditingKey(scan::kPageUp, modifier);
    case 6:
      return EditingKey(scan::kPageDown, modifier);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return FunctionKey(number - 11, modifier);  // F1-F5
  if (number >= 17 && number <= 21) return FunctionKey(number - 12, modifier);  // F6-F10
  return std::nullopt;
}

// The key of a sequence ending in a letter: "CSI 1;m X" or "SS3 X".
std::optional<uint8_t> LetterKey(uint8_t finalByte, int modifier) {
  switch (finalByte) {
    case 'A':
      return EditingKey(scan::kUp, modifier);
    case 'B':
      return EditingKey(scan::kDown, modifier);
    case 'C':
      return EditingKey(scan::kRight, modifier);
    case 'D':
      return EditingKey(scan::kLeft, modifier);
    case 'H':
      return EditingKey(scan::kHome, modifier);
    case 'F':
      return EditingKey(scan::kEnd, modifier);
    case 'Z':
      return EditingKey(scan::kShiftTab, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(finalByte - 'P', modifier);
    default:
      return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::vector<uint8_t>& out) {
  for (const char c : bytes) FeedByte(static_cast<uint8_t>(c), out);
}

void KeyDecoder::FeedByte(uint8_t byte, std::vector<uint8_t>& out) {
  switch (state_) {
    case State::kGround:
      Ground(byte, out);
      break;
    case State::kEscape:
      Escape(byte, out);
      break;
    case State::kCsi:
    case State::kSs3:
      Sequence(byte, out);
      break;
    case State::kLinuxFunction:
      LinuxFunction(byte, out);
      break;
    case State::kUtf8:
      Utf8(byte, out);
      break;
    case State::kMouse:
      if (--mouseMissing_ == 0) Reset();
      break;
    case State::kString:
    case State::kStringEscape:
      String(byte, out);
      break;
  }
}

bool KeyDecoder::InsideSequence() const {
  switch (state_) {
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFunction:
    case State::kMouse:
    case State::kStringEscape:
      return true;
    case State::kString:
      return !stringMayBeAltP_;
    default:
      return false;
  }
}

void KeyDecoder::Ground(uint8_t byte, std::vector<uint8_t>& out) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    altPrefix_ = false;
  } else if (byte == '\r' || byte == '\n') {
    out.push_back(ascii::kEnter);
  } else if (byte == 0x7F || byte == 0x08) {
    out.push_back(ascii::kBackspace);
  } else if (byte >= 1 && byte <= 26) {
    out.push_back(byte);  // Tab and Ctrl+A to Ctrl+Z
  } else if (byte >= 0x20 && byte < 0x7F) {
    out.push_back(byte);
  } else if (byte >= 0x80) {
    HighByte(byte, out);
  }
  // NUL and 28-31 are dropped: a NUL would read as the start of an extended key.
}

void KeyDecoder::Escape(uint8_t byte, std::vector<uint8_t>& out) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::kCsi : State::kSs3;
    parameters_.clear();
    return;
  }
  if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
    // OSC, DCS, APC and PM strings: a reply from the terminal, never a key.
    state_ = State::kString;
    stringMayBeAltP_ = byte == 'P';
    return;
  }
  if (byte == kEsc) {
    // A third Esc settles the first one as a key of its own.
    if (altPrefix_) out.push_back(ascii::kEscape);
    altPrefix_ = true;
    return;
  }
  if (altPrefix_) out.push_back(ascii::kEscape);
  Reset();
  if (byte == '\t') {
    EmitExtended(scan::kShiftTab, out);  // the Linux console's Shift+Tab
  } else if (IsLetter(byte)) {
    EmitExtended(AltScanCode(static_cast<char>(byte)), out);
  } else if (byte >= 0x80) {
    Ground(byte, out);  // Alt with a non-ASCII character: dropped as that character is
  }
  // Alt with a digit, a sign or a control key is no key of ours.
}

void KeyDecoder::Sequence(uint8_t byte, std::vector<uint8_t>& out) {
  if (state_ == State::kCsi && byte == '[' && parameters_.empty()) {
    state_ = State::kLinuxFunction;
    return;
  }
  if (state_ == State::kCsi && byte == 'M' && parameters_.empty()) {
    state_ = State::kMouse;  // an X10 mouse report: three raw bytes follow
    mouseMissing_ = kMouseReportBytes;
    return;
  }
  if (byte >= 0x20 && byte <= 0x3F) {
    // Keep counting past the limit so an overlong sequence is still dropped whole.
    if (parameters_.size() <= kMaxParameterBytes) parameters_.push_back(static_cast<char>(byte));
    return;
  }
  if (byte >= 0x40 && byte <= 0x7E) {
    FinishSequence(byte, out);
    return;
  }
  // A control or non-ASCII byte cannot be part of a sequence: the sequence was cut off.
  Reset();
  FeedByte(byte, out);
}

void KeyDecoder::LinuxFunction(uint8_t byte, std::vector<uint8_t>& out) {
  const bool alt = altPrefix_;
  Reset();
  if (byte >= 'A' && byte <= 'E') {
    if (const auto key = FunctionKey(byte - 'A', alt ? kAlt : kNoModifier)) EmitExtended(*key, out);
  } else if (byte < 0x20 || byte > 0x7E) {
    FeedByte(byte, out);
  }
}

void KeyDecoder::FinishSequence(uint8_t finalByte, std::vector<uint8_t>& out) {
  const bool ss3 = state_ == State::kSs3;
  const bool alt = altPrefix_;
  const bool overlong = parameters_.size() > kMaxParameterBytes;
  const std::optional<std::vector<int>> numbers = ParseParameters(parameters_);
  Reset();
  if (overlong || !numbers || numbers->size() > 2) return;

  const int first = numbers->empty() ? -1 : (*numbers)[0];
  int modifier = numbers->size() == 2 && (*numbers)[1] >= 0 ? (*numbers)[1] : kNoModifier;
  std::optional<uint8_t> key;
  if (finalByte == '~') {
    if (!ss3 && first >= 0) key = TildeKey(first, modifier == kNoModifier && alt ? kAlt : modifier);
  } else {
    // Old xterms sent the modifier alone after SS3 ("ESC O 3 P").
    if (ss3 && numbers->size() == 1) modifier = first < 0 ? kNoModifier : first;
    const bool firstIsOne = first < 0 || first == 1;
    if (firstIsOne || ss3)
      key = LetterKey(finalByte, modifier == kNoModifier && alt ? kAlt : modifier);
  }
  if (key) EmitExtended(*key, out);
}

void KeyDecoder::C1Control(uint8_t byte, std::vector<uint8_t>& out) {
  // CSI, SS3 and the string introducers begin what their ESC forms begin; any other C1
  // control is no key (in an ASCII locale it is the meta bit on a control character).
  const auto escaped = static_cast<uint8_t>(byte - kC1ToEscape);
  if (escaped == '[' || escaped == 'O' || escaped == ']' || escaped == 'P' || escaped == '_' ||
      escaped == '^') {
    state_ = State::kEscape;
    Escape(escaped, out);
    stringMayBeAltP_ = false;  // 0x90 is DCS itself, never Alt+Shift+P
  }
}

void KeyDecoder::HighByte(uint8_t byte, std::vector<uint8_t>& out) {
  if (byte >= kC1First && byte <= kC1Last) {
    C1Control(byte, out);  // no UTF-8 character and no letter with the meta bit starts so
    return;
  }
  switch (highBytes_) {
    case HighBytes::kMeta:
      EmitMetaLetter(byte, out);
      break;
    case HighBytes::kLocaleCharacters:
      break;
    case HighBytes::kUtf8:
      if (const int continuations = Utf8ContinuationCount(byte)) {
        state_ = State::kUtf8;
        utf8Lead_ = byte;
        utf8Missing_ = continuations;
      } else {
        EmitMetaLetter(byte, out);
      }
      break;
  }
}

void KeyDecoder::Utf8(uint8_t byte, std::vector<uint8_t>& out) {
  const bool onlyLead = utf8Missing_ == Utf8ContinuationCount(utf8Lead_);
  if (utf8Lead_ == kC1Lead && byte >= kC1First && byte <= kC1Last) {
    Reset();
    C1Control(byte, out);  // a C1 control as a terminal in UTF-8 sends it
    return;
  }
  if (IsContinuation(byte)) {
    if (--utf8Missing_ == 0) Reset();  // a whole non-ASCII character: not a key of ours
    return;
  }
  // A lead byte that nothing continues was a letter with the meta bit.
  const uint8_t lead = utf8Lead_;
  Reset();
  if (onlyLead) EmitMetaLetter(lead, out);
  FeedByte(byte, out);
}

void KeyDecoder::String(uint8_t byte, std::vector<uint8_t>& out) {
  stringMayBeAltP_ = false;
  // The 8-bit string terminator, alone or as UTF-8 (C2 9C), ends the string too; in UTF-8
  // a 9C after another lead byte is part of a character of the string.
  const bool afterC1Lead = stringC1Lead_;
  stringC1Lead_ = highBytes_ == HighBytes::kUtf8 && byte == kC1Lead;
  if (byte == kStringTerminator && (highBytes_ != HighBytes::kUtf8 || afterC1Lead)) {
    Reset();
    return;
  }
  if (state_ == State::kStringEscape) {
    Reset();
    if (byte == '\\') return;  // ESC backslash ends the string
    // Any other escape cuts the string off and starts a sequence of its own.
    state_ = State::kEscape;
    Escape(byte, out);
    return;
  }
  if (byte == kBel) {
    Reset();
  } else if (byte == kEsc) {
    state_ = State::kStringEscape;
  }
}

void KeyDecoder::TimeoutPassed(std::vector<uint8_t>& out) {
  const State state = state_;
  const bool alt = altPrefix_;
  const bool onlyLead = state == State::kUtf8 && utf8Missing_ == Utf8ContinuationCount(utf8Lead_);
  const uint8_t lead = utf8Lead_;
  const bool bareSs3 = state == State::kSs3 && parameters_.empty();
  const bool bareDcs = state == State::kString && stringMayBeAltP_;
  Reset();
  switch (state) {
    case State::kEscape:
      if (alt) out.push_back(ascii::kEscape);
      out.push_back(ascii::kEscape);
      break;
    case State::kSs3:
      // ESC O with nothing after it was Alt+Shift+O.
      if (bareSs3) {
        if (alt) out.push_back(ascii::kEscape);
        EmitExtended(AltScanCode('O'), out);
      }
      break;
    case State::kUtf8:
      if (onlyLead) EmitMetaLetter(lead, out);
      break;
    case State::kString:
      // ESC P with nothing after it was Alt+Shift+P.
      if (bareDcs) {
        if (alt) out.push_back(ascii::kEscape);
        EmitExtended(AltScanCode('P'), out);
      }
      break;
    default:
      break;  // a sequence cut off: dropped whole
  }
}

void KeyDecoder::EmitMetaLetter(uint8_t byte, std::vector<uint8_t>& out) {
  const uint8_t letter = byte & 0x7F;
  if (IsLetter(letter)) EmitExtended(AltScanCode(static_cast<char>(letter)), out);
}

void KeyDecoder::EmitExtended(uint8_t scanCode, std::vector<uint8_t>& out) {
  out.push_back(0);
  out.push_back(scanCode);
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  altPrefix_ = false;
  parameters_.clear();
  utf8Lead_ = 0;
  utf8Missing_ = 0;
  mouseMissing_ = 0;
  stringMayBeAltP_ = false;
  stringC1Lead_ = false;
}

}  // namespace cairnmill
