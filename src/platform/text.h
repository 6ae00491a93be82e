// Small text helpers every layer shares: fixed-width fields, blanks and case.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace cairnmill {

// The text padded with blanks to at least `width`; a longer text is kept whole.
inline std::string PaddedTo(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

// A text stored into a fixed-width field: cut at the right or padded with blanks.
inline std::string FixedWidth(std::string_view text, size_t width) {
  return PaddedTo(text.substr(0, width), width);
}

inline std::string WithoutTrailingBlanks(std::string_view text) {
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// What a line of a text file counts as blank around its words: spaces and tabs; a
// carriage return too where a file may have DOS line ends.
constexpr std::string_view kSpacesAndTabs = " \t";
constexpr std::string_view kLineBlanks = " \t\r";

// The text without its leading and trailing blanks (spaces unless `blanks` says others).
inline std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " ") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Empty, or blanks only.
inline bool IsBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// ASCII letters only: the DOS names and the WAD lump names know no others.
inline char UpperCased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperCased(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return UpperCased(c); });
  return upper;
}

inline char LowerCased(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerCased(c); });
  return lower;
}

}  // namespace cairnmill
