// The JSON that --list --json and --dry-run --json print: objects built member by member,
// strings escaped so any parser reads them, whatever bytes a file name holds.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill::cli {

// `bytes` as a JSON string: quotes, backslashes and control bytes escaped; bytes that are
// not UTF-8 each become U+FFFD, since JSON text is Unicode.
std::string JsonString(std::string_view bytes);

// Whether `bytes` is UTF-8 throughout, so JsonString gives them back unchanged.
bool IsUtf8(std::string_view bytes);
// The bytes in lower-case hex, two digits each: a file name that is not UTF-8, as a
// script can give it back to the system.
std::string HexBytes(std::string_view bytes);

class JsonObject {
 public:
  JsonObject& Add(std::string_view key, std::string_view text);
  JsonObject& Add(std::string_view key, const char* text) {
    return Add(key, std::string_view(text));
  }
  JsonObject& Add(std::string_view key, int64_t number);
  JsonObject& Add(std::string_view key, int number) { return Add(key, int64_t{number}); }
  JsonObject& Add(std::string_view key, bool flag);
  // A file name under `key`, and when it is not UTF-8 its bytes in hex under `bytesKey`.
  JsonObject& AddFileName(std::string_view key, std::string_view bytesKey, std::string_view name);
  // A member whose value is JSON already (an object or an array).
  JsonObject& AddJson(std::string_view key, std::string_view json);
  std::string Text() const { return "{" + members_ + "}"; }

 private:
  JsonObject& Member(std::string_view key, std::string_view json);
  std::string members_;
};

// The items, JSON each, one to a line.
std::string JsonArray(const std::vector<std::string>& items);

}  // namespace cairnmill::cli
