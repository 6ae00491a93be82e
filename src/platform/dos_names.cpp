#include "platform/dos_names.h"

namespace cairnmill {

// First form: blanks dropped and separators unified; no case or alias matching yet.
std::string ResolveDosPath(const std::string& directory, std::string_view name) {
  std::string cleaned;
  for (const char c : name) {
    if (c == ' ') continue;
    cleaned += (c == '\\') ? '/' : c;
  }
  if (!cleaned.empty() && cleaned.front() == '/') return cleaned;
  return directory + "/" + cleaned;
}

}  // namespace cairnmill
