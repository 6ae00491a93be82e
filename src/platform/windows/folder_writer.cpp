/*
 * Writes a tree of new files and folders under one root and can undo it. The constructor makes the
 * root or accepts an empty folder; Write makes missing parents through FolderFd, then the file.
 * What they make is noted in made_ with its identity, parents before children. Unless kept_ is
 * set, the destructor has TakeBack walk that list backwards and remove the entries that are still
 * the same ones.
 */
#include "platform/folder_writer.h"

#include "platform/wad_files.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// Opened as the entry itself, never what a link or junction there leads to.
constexpr DWORD kEntryFlags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// "out//" becomes "out", so names can be joined with one slash; a path of slashes alone keeps one.
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  return path;
}

struct Identity {
  uint64_t volume = 0;
  uint64_t index = 0;
};

std::optional<Identity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  // The index comes in two halves: high 1 and low 2 give 4294967298. The high half is widened
  // first, as a 32-bit value cannot be shifted by 32.
  return Identity{info.dwVolumeSerialNumber,
                  (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<Identity> IdentityAt(const std::wstring& path) {
  // An access of 0 asks for no right to the contents, which is enough to read the identity;
  // opening a folder at all needs the backup flag in kEntryFlags.
  const OwnedHandle entry(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, kEntryFlags, nullptr));
  return entry.Valid() ? IdentityOf(entry.Get()) : std::nullopt;
}

bool IsEmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring name = found.cFileName;
    // A folder lists itself and its parent under these two names; the first other name settles the
    // answer.
    if (name != L"." && name != L"..") empty = false;
  } while (empty && FindNextFileW(search, &found));
  FindClose(search);
  return empty;
}

}  // namespace

// On Windows the names are made by path: a folder with CreateDirectoryW, which fails where
// anything is, and a file with CREATE_NEW, which fails where anything is, a link
// included. What was made is told by its volume and file index.
FolderWriter::FolderWriter(const std::string& path, const std::string& shown)
    : shown_(shown), root_(WithoutTrailingSlashes(path)) {
  const std::wstring native = NativePath(root_);
  // Room is made before the folder, so growing the list cannot fail once there is something to
  // note.
  made_.reserve(1);
  if (CreateDirectoryW(native.c_str(), nullptr)) {
    const std::optional<Identity> identity = IdentityAt(native);
    made_.push_back(
        Made{-1, root_, "", true, identity ? identity->volume : 0, identity ? identity->index : 0});
    return;
  }
  const DWORD error = GetLastError();
  // An existing folder passes on to the checks below. It is not added to made_, so TakeBack leaves
  // it in place even when it removes all that was written inside.
  if (error != ERROR_ALREADY_EXISTS)
    throw WriteError("cannot make " + shown_ + ": " + WindowsErrorText(error));
  const DWORD attributes = GetFileAttributesW(native.c_str());
  // A junction or folder link carries the directory attribute too, so the reparse point is tested
  // separately.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    throw WriteError(shown_ + " is no folder (a file or a link): nothing is written there");
  }
  if (!IsEmptyFolder(native)) throw WriteError(shown_ + " is not empty: nothing is written over");
}

FolderWriter::~FolderWriter() {
  if (!kept_) TakeBack();
}

void FolderWriter::Fail(std::string_view relative, int error) const {
  throw WriteError("cannot write " + shown_ + "/" + std::string(relative) + ": " +
                   WindowsErrorText(static_cast<DWORD>(error)));
}

// The result is 0 in each case and stands for no handle; the work is in making the folder. For
// "a/b/c" the call goes down to "a" and then makes "a", "a/b" and "a/b/c". A folder that is there
// but not in folders_ was not made here, and CreateDirectoryW fails on it.
int FolderWriter::FolderFd(std::string_view relative) {
  if (relative.empty()) return 0;
  for (const auto& [name, unused] : folders_) {
    if (name == relative) return 0;
  }
  const size_t slash = relative.rfind('/');
  if (slash != std::string_view::npos) FolderFd(relative.substr(0, slash));
  made_.reserve(made_.size() + 1);
  folders_.reserve(folders_.size() + 1);
  const std::string path = root_ + "/" + std::string(relative);
  const std::wstring native = NativePath(path);
  if (!CreateDirectoryW(native.c_str(), nullptr)) Fail(relative, static_cast<int>(GetLastError()));
  const std::optional<Identity> identity = IdentityAt(native);
  made_.push_back(Made{-1, path, std::string(relative), true, identity ? identity->volume : 0,
                       identity ? identity->index : 0});
  folders_.emplace_back(std::string(relative), 0);
  return 0;
}

void FolderWriter::Write(std::string_view relative, std::span<const uint8_t> bytes) {
  const size_t slash = relative.rfind('/');
  FolderFd(slash == std::string_view::npos ? "" : relative.substr(0, slash));
  Made made{-1, root_ + "/" + std::string(relative), std::string(relative), false, 0, 0};
  made_.reserve(made_.size() + 1);
  // The share mode of 0 keeps others from opening the file while it is written.
  const OwnedHandle file(CreateFileW(NativePath(made.name).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL | kEntryFlags, nullptr));
  if (!file.Valid()) Fail(relative, static_cast<int>(GetLastError()));
  const std::optional<Identity> identity = IdentityOf(file.Get());
  if (!identity) Fail(relative, static_cast<int>(GetLastError()));
  made.device = identity->volume;
  made.inode = identity->index;
  // Noted before the first byte is written, so a file cut short by a failed write is taken back as
  // well.
  made_.push_back(std::move(made));
  for (size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so the bytes go in pieces of at most 1 GiB: 2.5 GiB takes
    // three or more calls. Empty input skips the loop and leaves an empty file.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
      Fail(relative, static_cast<int>(GetLastError()));
    done += written;
  }
}

size_t FolderWriter::TakeBack() noexcept {
  if (takenBack_) return 0;
  takenBack_ = true;
  size_t stayed = 0;
  // Backwards, because a folder can be removed only once it is empty, and its contents were noted
  // after it.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    std::wstring native;
    try {
      native = NativePath(it->name);
    } catch (...) {
      it->stayed = true;
      ++stayed;
      continue;
    }
    // The entry is removed through the handle that was checked, so nothing else can take
    // its name in between.
    const OwnedHandle entry(CreateFileW(native.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, kEntryFlags, nullptr));
    if (!entry.Valid()) {
      const DWORD error = GetLastError();
      // An entry that is already gone did not stay.
      it->stayed = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    } else {
      const std::optional<Identity> identity = IdentityOf(entry.Get());
      FILE_DISPOSITION_INFO remove{TRUE};
      // The tests run in order, and the removal is asked for last: an entry of another identity
      // has taken the name since and is left alone.
      it->stayed =
          !identity || identity->volume != it->device || identity->index != it->inode ||
          !SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &remove, sizeof(remove));
    }
    stayed += it->stayed;
  }
  return stayed;
}

// Paths are relative to the root, which itself appears as an empty string.
std::vector<std::string> FolderWriter::Stayed() const {
  std::vector<std::string> names;
  for (const Made& made : made_) {
    if (made.stayed) names.push_back(made.relative);
  }
  return names;
}

}  // namespace cairnmill
