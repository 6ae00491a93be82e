// A small UMAPINFO reader of the tests' own, apart from the program's: each MAP entry's
// keys with their values as written (strings without quotes, escapes undone). Enough
// to check what a pack's lump names; a malformed lump reads as no entries.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace cairnmill::testing {

using UmapinfoEntry = std::multimap<std::string, std::vector<std::string>>;  // key, values

inline std::map<std::string, UmapinfoEntry> ReadUmapinfo(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) i = text.size();
    } else if (c == '"') {
      std::string value;
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
        value += text[i];
      }
      ++i;
      tokens.push_back("\"" + value);  // marked as a string
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
      size_t end = i;
      while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) ||
                                   text[end] == '_' || text[end] == '-'))
        ++end;
      tokens.push_back(text.substr(i, end - i));
      i = end;
    } else {
      tokens.push_back(std::string(1, c));
      ++i;
    }
  }
  std::map<std::string, UmapinfoEntry> entries;
  const auto plain = [](std::string token) {
    if (!token.empty() && token[0] == '"') return token.substr(1);
    for (char& c : token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return token;
  };
  for (size_t i = 0; i + 2 < tokens.size();) {
    if (plain(tokens[i]) != "MAP" || tokens[i + 2] != "{") return {};
    UmapinfoEntry& entry = entries[plain(tokens[i + 1])];
    for (i += 3; i < tokens.size() && tokens[i] != "}";) {
      if (i + 2 >= tokens.size() || tokens[i + 1] != "=") return {};
      std::string key = plain(tokens[i]);
      std::vector<std::string> values{plain(tokens[i + 2])};
      for (i += 3; i + 1 < tokens.size() && tokens[i] == ",";) {
        values.push_back(plain(tokens[i + 1]));
        i += 2;
      }
      entry.emplace(std::move(key), std::move(values));
    }
    ++i;
  }
  return entries;
}

}  // namespace cairnmill::testing
