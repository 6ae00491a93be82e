/*
 * Converts names, error texts, file facts and times between the tool's form and the Windows API's.
 * A path going out passes through NativePath, which widens it first and then rewrites it; one
 * coming back passes through ToolPath, which rewrites it and narrows it last. The two file queries
 * take the tool's paths and call NativePath themselves. Nothing is kept between calls.
 */
#include "platform/windows/wide_names.h"

#include <algorithm>
#include <cwctype>

namespace cairnmill {

namespace {

bool IsDriveLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  // The first call only measures and the second fills. As the length is passed in, no terminating
  // zero is counted, so the string is exactly as long as its text. Empty text has returned already
  // because the API fails on a length of zero.
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(std::max(size, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

std::wstring NativePath(std::string_view path) {
  std::wstring wide = WideFromUtf8(path);
  // "/C:/x" is "C:/x"; "/C:" alone is the drive's root.
  if (wide.size() >= 3 && wide[0] == L'/' && IsDriveLetter(wide[1]) && wide[2] == L':') {
    wide.erase(0, 1);
    // "C:" alone would mean the current directory on that drive, so the root needs its separator.
    if (wide.size() == 2) wide += L'\\';
  }
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::string ToolPath(std::wstring_view nativePath) {
  std::wstring path(nativePath);
  // The API's own long-path prefix is no part of the name.
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    // Eight characters go and two separators come back: "\\?\UNC\server\share" becomes
    // "\\server\share". This prefix is tested first because the shorter one matches it too.
    path = L"\\\\" + path.substr(8);
  } else if (path.starts_with(L"\\\\?\\")) {
    path = path.substr(4);
  }
  std::replace(path.begin(), path.end(), L'\\', L'/');
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
    path[0] = static_cast<wchar_t>(std::towupper(path[0]));
    path.insert(0, 1, L'/');
  }
  // "/C:/x/" loses its last slash here; "/C:/" stops the loop and is cut below, and a lone "/"
  // stays.
  while (path.size() > 1 && path.back() == L'/' && !(path.size() == 4 && path[2] == L':')) {
    path.pop_back();
  }
  // A drive's root is the drive itself, as the tool's paths never end in "/".
  if (path.size() == 4 && path[2] == L':' && path[3] == L'/') path.pop_back();
  return Utf8FromWide(path);
}

std::string WindowsErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0,
      nullptr);
  // The system allocates the buffer, so the text is copied out before LocalFree releases it.
  std::wstring message = size > 0 && text != nullptr ? std::wstring(text, size) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  if (message.empty()) return "system error " + std::to_string(error);
  return Utf8FromWide(message);
}

// Call this straight after the call that failed, since a later API call may replace the thread's
// error code.
std::string LastWindowsError() {
  return WindowsErrorText(GetLastError());
}

std::optional<NativeFileInfo> FileInfoAt(std::string_view path) {
  // Opening with no access reads what a file is without locking anyone out; the backup
  // semantics let a directory be opened too.
  const OwnedHandle file(CreateFileW(NativePath(path).c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  NativeFileInfo found;
  found.attributes = info.dwFileAttributes;
  // Widened before the shift, so a high half of 1 and a low half of 5 give 4294967301.
  found.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  found.written = info.ftLastWriteTime;
  // The index is unique only within its volume, so comparing two files takes the serial number as
  // well.
  found.volumeSerial = info.dwVolumeSerialNumber;
  found.fileIndex = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return found;
}

bool IsReparsePoint(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(NativePath(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::time_t UnixTime(const FILETIME& time) {
  // File times count 100 ns from 1601; 11,644,473,600 seconds lie between the two starts.
  const uint64_t ticks = (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  // 116444736000000000 ticks give 0. The cast comes before the subtraction, so a time before 1970
  // turns negative instead of wrapping round.
  return static_cast<std::time_t>(ticks / 10000000ULL) - std::time_t{11644473600LL};
}

}  // namespace cairnmill
