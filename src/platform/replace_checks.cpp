// What an existing file at the output's name must be to be replaced, on every system.
#include "platform/wad_files.h"

namespace cairnmill {

void CheckReplaceable(const std::string& path) {
  const std::optional<ExistingFile> existing = InspectExistingFile(path);
  if (!existing) return;
  if (existing->iwad) throw WriteError("is an IWAD; it is never replaced");
  if (!existing->regular) throw WriteError("not a regular file");
  // A file that cannot be read might be an IWAD: it is left alone.
  if (!existing->readable) throw WriteError("cannot be read to tell it is not an IWAD");
  // Replacing by rename needs only the folder; a file the user may not write (on Windows
  // a read-only one) is theirs to keep.
  if (!existing->writable) throw WriteError("may not be written by this user");
}

void CheckNotForeign(const std::string& path) {
  const std::optional<ExistingFile> existing = InspectExistingFile(path);
  if (!existing || !existing->regular || existing->empty || existing->wad) return;
  if (!existing->readable) return;  // CheckReplaceable refuses it
  throw WriteError("is not a WAD; it is not replaced");
}

}  // namespace cairnmill
