#include "platform/wad_files.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "platform/fatal_signals.h"
#include "platform/full_io.h"
#include "platform/wad_magic.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// A CRT descriptor that owns the handle, so the shared reads and writes take it.
int DescriptorFor(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opening for writing is the test the system itself applies (the read-only attribute,
// the access lists, a locked file); nothing is changed by it.
bool MayBeWritten(const std::string& path) {
  const OwnedHandle file(CreateFileW(NativePath(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid();
}

// The owner of the entry at `path` itself (a link's own, not its target's) is this user.
bool OwnedByThisUser(const std::string& path) {
  const OwnedHandle entry(
      CreateFileW(NativePath(path).c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry.Valid()) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                      nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool mine = false;
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<uint8_t> user(size);
    if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
      mine = EqualSid(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, owner) != 0;
    }
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return mine;
}

// Where a link or junction that this user made leads, as a path of the tool's.
std::string LinkTarget(const std::string& link) {
  const OwnedHandle target(CreateFileW(NativePath(link).c_str(), 0, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.Valid()) throw WriteError("a link that leads to nothing is not followed");
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(target.Get(), path.data(),
                                           static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED);
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(target.Get(), path.data(), static_cast<DWORD>(path.size()),
                                       FILE_NAME_NORMALIZED);
  }
  if (length == 0 || length >= path.size()) throw WriteError(LastWindowsError());
  path.resize(length);
  return ToolPath(path);
}

std::string TemporarySuffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

// Marks an open file to go when its last handle closes (or clears the mark): a build that
// is killed leaves no temporary file behind.
bool MarkForDeletion(HANDLE file, bool remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove ? TRUE : FALSE;
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) !=
         0;
}

// Renames `from` over `to` through a handle with the rename of POSIX semantics (Windows 10
// and later), which replaces a file others hold open; flushed as a write-through move is.
bool PosixRename(const std::wstring& from, const std::wstring& to) {
  const OwnedHandle file(CreateFileW(from.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return false;
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(to.c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return false;
  std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + length * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = length * sizeof(wchar_t);
  std::memcpy(rename->FileName, full, length * sizeof(wchar_t));
  // FileRenameInfoEx, which mingw-w64's headers declare only for a version number they
  // never reach.
  constexpr auto kRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  if (!SetFileInformationByHandle(file.Get(), kRenameInfoEx, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    return false;
  }
  FlushFileBuffers(file.Get());
  return true;
}

// Replaces `to`, which others hold open (one of the build's own sources), with `from`.
// Where the system cannot rename over an open file (before Windows 10, wine), the open
// file is first renamed aside, which its sharing allows, and goes once it is closed; a
// failure puts it back.
bool RenameReplacingOpenFile(const std::wstring& from, const std::wstring& to) {
  if (PosixRename(from, to)) return true;
  const size_t slash = to.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? L"" : to.substr(0, slash + 1);
  const std::wstring base = slash == std::wstring::npos ? to : to.substr(slash + 1);
  const std::wstring aside =
      folder + L"." + base.substr(0, 64) + L".replaced-" + WideFromUtf8(TemporarySuffix());
  if (!MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    MoveFileExW(aside.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    return false;
  }
  // Gone at once, or as soon as the last reader closes it.
  DeleteFileW(aside.c_str());
  return true;
}

}  // namespace

SourceFile::SourceFile(const std::string& path) {
  const std::wstring native = NativePath(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    throw ReadError("Is a directory");
  }
  // Others may go on reading, writing, renaming or replacing it: a build whose output
  // replaces one of its sources reads the original until then.
  const HANDLE file = CreateFileW(native.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    throw ReadError(WindowsErrorText(error), error == ERROR_TOO_MANY_OPEN_FILES ||
                                                 error == ERROR_NOT_ENOUGH_MEMORY ||
                                                 error == ERROR_OUTOFMEMORY);
  }
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
    CloseHandle(file);
    throw ReadError("not a regular file");
  }
  fd_ = DescriptorFor(file, _O_RDONLY | _O_BINARY);
  if (fd_ < 0) throw ReadError("no file descriptor to spare", true);
  size_ = size.QuadPart;
}

SourceFile::~SourceFile() {
  _close(fd_);
}

size_t SourceFile::ReadAt(int64_t offset, std::span<uint8_t> bytes) const {
  const std::optional<size_t> done = ReadFullAt(fd_, bytes, offset);
  if (!done) throw ReadError(LastWindowsError());
  return *done;
}

std::optional<ExistingFile> InspectExistingFile(const std::string& path) {
  const std::optional<NativeFileInfo> info = FileInfoAt(path);
  if (!info) return std::nullopt;
  ExistingFile existing;
  existing.regular = (info->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                     (info->attributes & FILE_ATTRIBUTE_DEVICE) == 0;
  existing.mode = (info->attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  existing.empty = existing.regular && info->size == 0;
  if (existing.regular) {
    existing.writable = MayBeWritten(path);
    const OwnedHandle file(CreateFileW(NativePath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    existing.readable = file.Valid();
    if (file.Valid()) {
      WadMagic magic{};
      DWORD got = 0;
      const bool read = ReadFile(file.Get(), magic.data(), 4, &got, nullptr) && got == 4;
      const std::optional<WadKind> kind = read ? WadKindOf(magic) : std::nullopt;
      existing.iwad = kind == WadKind::kIwad;
      existing.wad = kind.has_value();
    }
  }
  return existing;
}

bool PathExists(const std::string& path) {
  return FileInfoAt(path).has_value();
}

// A link or junction at the output's name is followed only when this user made it: one
// that another user planted would turn the write to a file of theirs choosing.
std::string ResolveOutputPath(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (!IsReparsePoint(current)) return current;
    if (!OwnedByThisUser(current)) {
      throw WriteError("a link or junction another user made is not followed");
    }
    current = LinkTarget(current);
  }
  throw WriteError("too many levels of links");
}

void OutputFile::UnmapCopyBuffer::operator()(uint8_t* buffer) const {
  VirtualFree(buffer, 0, MEM_RELEASE);
}

namespace {

uint8_t* MapCopyBuffer() {
  void* buffer = VirtualAlloc(nullptr, kCopyBufferSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (buffer == nullptr) throw std::bad_alloc();
  return static_cast<uint8_t*>(buffer);
}

}  // namespace

OutputFile::OutputFile(const std::string& path, TemporaryName)
    : finalPath_(ResolveOutputPath(path)), buffer_(MapCopyBuffer()) {
  // A hidden file beside the output, marked to go with its handle until it is complete.
  // The final name is cut short in it, so a long name still leaves room for the rest.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryPattern() + TemporarySuffix();
    const HANDLE file = CreateFileW(NativePath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      throw WriteError(LastWindowsError());
    }
    MarkForDeletion(file, true);
    fd_ = DescriptorFor(file, _O_RDWR | _O_BINARY);
    if (fd_ < 0) throw WriteError("no file descriptor to spare");
    NameTemporary(name);
    return;
  }
  throw WriteError("no free temporary name beside the output");
}

void OutputFile::NameTemporary(std::string path) {
  temporaryPath_ = std::move(path);
  NoteTemporaryFile(temporaryPath_);
}

std::string OutputFile::TemporaryPattern() const {
  return DirectoryOf(finalPath_) + "/." + BaseNameOf(finalPath_).substr(0, 64) + ".";
}

// Nothing to do here: the temporary file has its name from the start.
void OutputFile::LinkIntoFolder() {}

OutputFile::~OutputFile() {
  if (fd_ >= 0) _close(fd_);
  if (committed_ || temporaryPath_.empty()) return;
  DeleteFileW(NativePath(temporaryPath_).c_str());
  ForgetTemporaryFile(temporaryPath_);
}

void OutputFile::WriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  if (!WriteFullAt(fd_, bytes, offset)) throw WriteError(LastWindowsError());
}

void OutputFile::Flush() {
  WriteAt(flushed_, std::span(buffer_.get(), used_));
  flushed_ += static_cast<int64_t>(used_);
  used_ = 0;
}

// The file system writes back on its own; the flush at the end is what makes it durable.
void OutputFile::StartWriteback() {}

void OutputFile::Commit() {
  Flush();
  const HANDLE file = HandleOf(fd_);
  if (!FlushFileBuffers(file)) throw WriteError(LastWindowsError());
  // The file is complete: it stays when its handle closes.
  if (!MarkForDeletion(file, false)) throw WriteError(LastWindowsError());
  const std::optional<ExistingFile> existing = InspectExistingFile(finalPath_);
  if (_close(fd_) != 0) {
    fd_ = -1;
    throw WriteError(LastWindowsError());
  }
  fd_ = -1;
  // The new file takes the hidden mark off: it is the user's file now.
  const std::wstring temporary = NativePath(temporaryPath_);
  const DWORD readOnly =
      existing && (existing->mode & 0200) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  SetFileAttributesW(temporary.c_str(), readOnly);
  RenameOverFinalName();
}

void OutputFile::RenameOverFinalName() {
  // Ending events wait while the name changes hands, so the rename and forgetting the
  // temporary name go together.
  const SignalsHeldBack held(AsynchronousEndingSignals());
  // Something may have come to the name during the build (an IWAD copied there): the
  // last look is as close to the rename as it can be.
  CheckReplaceable(finalPath_);
  const std::wstring temporary = NativePath(temporaryPath_);
  const std::wstring final = NativePath(finalPath_);
  if (!MoveFileExW(temporary.c_str(), final.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    // A file still open (one of the build's own sources) cannot be replaced the classic
    // way; the rename of POSIX semantics replaces it, and the open file reads as it was.
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
        !RenameReplacingOpenFile(temporary, final)) {
      throw WriteError(WindowsErrorText(error));
    }
  }
  committed_ = true;
  ForgetTemporaryFile(temporaryPath_);
}

}  // namespace cairnmill
