// A folder filled with new files only, safe where other users may write: the folder is
// made here, or is an empty folder of this user; every subfolder is made with mkdirat
// under its parent's descriptor and every file created with openat(O_CREAT | O_EXCL |
// O_NOFOLLOW) under its folder's, so a link planted meanwhile is never followed and no
// file of anyone else's is ever opened. Until it is kept, everything written can be
// taken back exactly: each name removed only while it still is what was made there.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cairnmill {

class FolderWriter {
 public:
  // Makes `path` (its parent must exist) or takes it when it is an empty folder this user
  // owns. Throws WriteError saying why not; the message names `shown`, the path as the
  // user should read it.
  FolderWriter(const std::string& path, const std::string& shown);
  // Takes back whatever was written, unless kept.
  ~FolderWriter();
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;

  // Writes a new file at `relative` ("sprites/TROOA1.png": plain names, "/" between
  // them), making its folders. Throws WriteError naming the file and the reason.
  void Write(std::string_view relative, std::span<const uint8_t> bytes);

  // What is written stays.
  void Keep() { kept_ = true; }

  // Removes everything written, the last made first, each name only while it still leads
  // to what was made there; the folder itself too when it was made here. It allocates
  // nothing, so it works when memory has run out. Returns how many names had to stay
  // (folders that hold what others put there, names that lead elsewhere now).
  size_t TakeBack() noexcept;
  // Those names, relative to the folder ("" for the folder itself), after TakeBack.
  std::vector<std::string> Stayed() const;

 private:
  struct Made {
    int parent = -1;  // the folder's descriptor the name is under
    std::string name;
    std::string relative;
    bool folder = false;
    uint64_t device = 0;  // with `inode`: what was made, told from what may take its name
    uint64_t inode = 0;
    bool stayed = false;
  };
  // The descriptor of the folder `relative` names, made when it is new.
  int FolderFd(std::string_view relative);
  [[noreturn]] void Fail(std::string_view relative, int error) const;

  std::string shown_;
  std::string root_;   // the folder's path
  int parentFd_ = -1;  // the folder above the root, when the root was made here
  int rootFd_ = -1;
  std::vector<Made> made_;  // the root first (when made here), then in order
  std::vector<std::pair<std::string, int>> folders_;  // the subfolders made, by relative name
  bool kept_ = false;
  bool takenBack_ = false;
};

}  // namespace cairnmill
