#include "platform/safe_text.h"

#include <cstdio>

namespace cairnmill {

namespace {

// How many bytes at the start of `text` print as they are: one ASCII character, or a
// whole UTF-8 sequence that is no C1 control; 0 when the first byte needs an escape.
size_t PrintableLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  const size_t length = Utf8SequenceLength(text);
  // U+0080 to U+009F are the C1 controls.
  if (lead == 0xC2 && length == 2 && static_cast<unsigned char>(text[1]) < 0xA0) return 0;
  return length;
}

// The C escape of a byte that does not print: \n and its kin, else three octal digits.
std::string Escape(unsigned char c) {
  switch (c) {
    case '\a':
      return "\\a";
    case '\b':
      return "\\b";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\v':
      return "\\v";
    case '\f':
      return "\\f";
    case '\r':
      return "\\r";
    default:
      break;
  }
  char octal[8];
  std::snprintf(octal, sizeof octal, "\\%03o", c);
  return octal;
}

bool AllPrintable(std::string_view text) {
  while (!text.empty()) {
    const size_t length = PrintableLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace

size_t Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string QuotedName(std::string_view name) {
  if (AllPrintable(name)) return std::string(name);
  std::string quoted = "'";
  bool inEscapes = false;  // inside $'...'
  while (!name.empty()) {
    const size_t length = PrintableLength(name);
    if (length == 0) {
      quoted += inEscapes ? "" : "'$'";
      inEscapes = true;
      quoted += Escape(static_cast<unsigned char>(name.front()));
      name.remove_prefix(1);
      continue;
    }
    if (inEscapes) quoted += "''";
    inEscapes = false;
    quoted += name.front() == '\'' ? std::string("'\\''") : std::string(name.substr(0, length));
    name.remove_prefix(length);
  }
  return quoted + "'";
}

namespace {

// How many bytes at the start of `text` are printable ASCII: most text is all of it,
// and is taken as one run.
size_t PlainLength(std::string_view text) {
  size_t length = 0;
  while (length < text.size()) {
    const auto c = static_cast<unsigned char>(text[length]);
    if (c < 0x20 || c >= 0x7F) break;
    ++length;
  }
  return length;
}

}  // namespace

std::string SafeText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  while (!text.empty()) {
    const size_t plain = PlainLength(text);
    const size_t length = plain > 0 ? plain : PrintableLength(text);
    if (length == 0) {
      safe += Escape(static_cast<unsigned char>(text.front()));
      text.remove_prefix(1);
    } else {
      safe += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return safe;
}

std::string SlotQuoted(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return SafeText(quoted + "\"");
}

}  // namespace cairnmill
