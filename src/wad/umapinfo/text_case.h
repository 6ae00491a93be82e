// Case folding for the names the map-information formats compare without regard to case.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace cairnmill::umapinfo {

inline std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

inline std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace cairnmill::umapinfo
