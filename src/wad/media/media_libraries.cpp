/*
 * Turns a library that fails to open into a MediaError.
 */
#include "wad/media/media_libraries.h"

#include <string>

namespace cairnmill::media {

LoadedLibrary::LoadedLibrary(const char* soname, const char* use)
    : library_(soname), soname_(soname), use_(use) {
  if (!library_.Opened()) Missing();
}

// Need() ends here too, so a missing function also names the whole library.
void LoadedLibrary::Missing() const {
  throw MediaError(std::string("cannot ") + use_ + " without " + soname_ + ": " + library_.Error());
}

}  // namespace cairnmill::media
