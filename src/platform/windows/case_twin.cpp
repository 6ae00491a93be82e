#include "platform/case_twin.h"

#include "platform/text.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

bool SameButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCased(a[i]) != UpperCased(b[i])) return false;
  }
  return true;
}

}  // namespace

// Most Windows folders hold no two names of one spelling in two cases (the name itself
// then opens the file); a folder set to tell cases apart may.
std::optional<std::string> CaseTwinIn(const std::string& folder, std::string_view name,
                                      TwinSearch /*search*/) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileW((NativePath(folder.empty() ? "." : folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> twin;
  do {
    const std::string entry = Utf8FromWide(found.cFileName);
    if (entry.empty() || entry.front() == '.' || entry == name || !SameButForCase(name, entry))
      continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) continue;
    if (!twin || entry < *twin) twin = entry;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return twin;
}

}  // namespace cairnmill
