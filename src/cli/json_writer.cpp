/*
 * Builds JSON as plain text, joining strings with no tree in between. JsonString walks its input
 * one UTF-8 sequence at a time and leaves the characters that need it to Escaped; the JsonObject
 * methods end in Member, which joins the pairs. Values handed over as ready JSON go in unchanged,
 * so they must be valid already.
 */
#include "cli/json_writer.h"

#include <cstdio>

#include "platform/safe_text.h"

namespace cairnmill::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::string Escaped(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default:
      break;
  }
  char code[8];
  std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(c));
  return code;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string json = "\"";
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    const char c = bytes.front();
    if (length == 0) {
      json += kReplacement;
      // Only one byte is dropped, so reading resumes right after it.
      bytes.remove_prefix(1);
      continue;
    }
    // JSON would allow 0x7F as it stands; it is escaped as a control character too.
    if (length == 1 &&
        (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) {
      json += Escaped(c);
    } else {
      json += bytes.substr(0, length);
    }
    bytes.remove_prefix(length);
  }
  return json + "\"";
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t length = Utf8SequenceLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string HexBytes(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char pair[3];
    // Without the cast, a byte such as 0xE9 is negative where char is signed and would print as
    // ffffffe9, cut to "ff" by the buffer.
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

JsonObject& JsonObject::AddFileName(std::string_view key, std::string_view bytesKey,
                                    std::string_view name) {
  Add(key, name);
  return IsUtf8(name) ? *this : Add(bytesKey, HexBytes(name));
}

JsonObject& JsonObject::Member(std::string_view key, std::string_view json) {
  // Empty means this is the first pair, which takes no comma. Repeated keys are not looked for.
  if (!members_.empty()) members_ += ", ";
  members_ += JsonString(key) + ": " + std::string(json);
  return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text) {
  return Member(key, JsonString(text));
}

JsonObject& JsonObject::Add(std::string_view key, int64_t number) {
  return Member(key, std::to_string(number));
}

// String literals reach the const char* overload; without it C++ would turn the pointer into a
// bool and pick this one.
JsonObject& JsonObject::Add(std::string_view key, bool flag) {
  return Member(key, flag ? "true" : "false");
}

JsonObject& JsonObject::AddJson(std::string_view key, std::string_view json) {
  return Member(key, json);
}

std::string JsonArray(const std::vector<std::string>& items) {
  if (items.empty()) return "[]";
  std::string json = "[\n";
  for (size_t i = 0; i < items.size(); ++i) {
    json += "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return json + "]";
}

}  // namespace cairnmill::cli
