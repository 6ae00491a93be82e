#include "platform/paths.h"

#include <cstdio>
#include <vector>

#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

bool IsDrive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// "C:\x\y" as the tool writes it, "/C:/x/y"; "\x" (the current drive's root) as "/x".
std::string ToolFormOf(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (IsDrive(path)) {
    path[0] = static_cast<char>(path[0] & ~0x20);
    if (path.size() > 2 && path[2] != '/') path.insert(2, "/");
    path.insert(0, "/");
  }
  return path;
}

}  // namespace

std::string JoinPath(const std::string& directory, std::string_view part) {
  if (IsDrive(part) || (!part.empty() && IsSeparator(part.front()))) return ToolFormOf(part);
  if (directory.empty() || IsSeparator(directory.back())) return directory + std::string(part);
  return directory + "/" + std::string(part);
}

std::optional<std::string> RootNamedBy(std::string_view firstPart) {
  if (firstPart.size() != 2 || !IsDrive(firstPart)) return std::nullopt;
  return "/" + std::string(1, static_cast<char>(firstPart[0] & ~0x20)) + ":";
}

// The volume's serial number and the file's index name one file whatever the spelling
// (case, 8.3 alias, a link); a name with nothing behind it yet, its folder's full name.
std::string FilePlace(const std::string& path) {
  if (const std::optional<NativeFileInfo> info = FileInfoAt(path)) {
    char place[64];
    std::snprintf(place, sizeof place, "file %08lx:%016llx",
                  static_cast<unsigned long>(info->volumeSerial),
                  static_cast<unsigned long long>(info->fileIndex));
    return place;
  }
  const std::string folder = FolderOf(path);
  const std::wstring native = NativePath(folder.empty() ? "." : folder);
  const DWORD size = GetFullPathNameW(native.c_str(), 0, nullptr, nullptr);
  if (size == 0 || !FileInfoAt(folder.empty() ? "." : folder)) return "";
  std::vector<wchar_t> full(size + 1);
  const DWORD length =
      GetFullPathNameW(native.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return "";
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return "name " + JoinPath(ToolPath(std::wstring_view(full.data(), length)), name);
}

bool IsDirectory(const std::string& path) {
  const std::optional<NativeFileInfo> info = FileInfoAt(path);
  return info && (info->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CanChangeDirectoryTo(const std::string& path) {
  if (!IsDirectory(path)) return false;
  // Listing it is what changing into it would be for.
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((NativePath(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

}  // namespace cairnmill
