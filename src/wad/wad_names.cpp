/*
 * Completes names by editing their text alone, without looking at the file system.
 */
#include "wad/wad_names.h"

namespace cairnmill {

std::string RemoveLeadingBlanks(std::string_view name) {
  const size_t start = name.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(name.substr(start));
}

std::string TidyWadName(std::string_view name) {
  std::string tidy = RemoveLeadingBlanks(name);
  if (tidy.find('.') == std::string::npos) tidy += ".WAD";
  return tidy;
}

std::string TidyWadPath(std::string_view path) {
  std::string tidy(path);
  const size_t slash = tidy.rfind('/');
  const size_t lastPart = slash == std::string::npos ? 0 : slash + 1;
  // Dots in directory names do not count: "a.b/c" becomes "a.b/c.WAD". A path ending in "/" has no
  // last part and stays unchanged.
  if (lastPart < tidy.size() && tidy.find('.', lastPart) == std::string::npos) tidy += ".WAD";
  return tidy;
}

}  // namespace cairnmill
