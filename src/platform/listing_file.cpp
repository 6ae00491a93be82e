// The private file a listing goes into, on a POSIX file system.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/builtin_dir.h"
#include "platform/full_io.h"

namespace cairnmill {

namespace {

std::string TemporaryDirectory() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return "/tmp";
}

}  // namespace

ListingFile::ListingFile() {
  // A $TMPDIR that is gone or full should not leave the dialog without a listing.
  for (const std::string& folder : {TemporaryDirectory(), std::string("/tmp")}) {
    std::string path = folder + "/.cairnmill-listing-XXXXXX";
    const int descriptor = mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0) continue;
    descriptor_ = descriptor;
    path_ = std::move(path);
    return;
  }
}

ListingFile::~ListingFile() {
  if (descriptor_ < 0) return;
  close(descriptor_);
  unlink(path_.c_str());
}

bool ListingFile::Replace(std::string_view contents) {
  if (descriptor_ < 0 || ftruncate(descriptor_, 0) != 0) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(contents.data());
  return WriteFullAt(descriptor_, {bytes, contents.size()}, 0);
}

std::optional<std::string> ListingFile::ReadBack() const {
  if (path_.empty()) return std::nullopt;
  const int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  std::optional<std::string> text = ReadWhole(descriptor);
  close(descriptor);
  return text;
}

}  // namespace cairnmill
