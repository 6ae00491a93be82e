// The WAD core's one error vocabulary: inside it, every exception is a WadError (a
// std::exception) or derived from it, and carries a kind; at its edge every operation
// returns a std::optional<WadFailure>, nothing when it succeeded: "no error" is always an
// empty optional, here and in every result that may hold an error. Callers decide by the
// kind and show the reason; no caller compares message text. An error about no one file
// (a resource clash, a bad recipe) has an empty file, and its reason is the whole message.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace cairnmill {

enum class WadErrorKind {
  kCantRead,          // a source that cannot be opened or read (missing, a directory, no access)
  kNotAWad,           // a source that does not start with "IWAD" or "PWAD"
  kDamaged,           // a source whose header, directory or a copied lump does not fit in it
  kLevelMissing,      // a level asked for is not in its source
  kCantWrite,         // the output cannot be written, or its name is an IWAD's
  kOutOfMemory,       // memory ran out (a limit such as ulimit -v)
  kInterrupted,       // the caller asked the work to stop
  kNotAnIwad,         // the pack's IWAD is a WAD but no IWAD
  kResourceClash,     // the resources the levels use cannot be carried as asked
  kResourcesMissing,  // a strict pack lacks what a level needs
  kBadRecipe,         // the recipe itself is wrong: a bad slot file line, options that clash
  kBadImport,         // a file the recipe brings in cannot be read or made into its lump
  kBadMedia,          // a picture or sound that cannot be read, converted or made
  kRuleNotWritten     // the PWAD was committed, but the make rule after it could not be written
  // (the last kind: a test walks the kinds up to it)
};

class WadError : public std::runtime_error {
 public:
  WadError(WadErrorKind kind, std::string file, const std::string& reason)
      : std::runtime_error(reason), kind_(kind), file_(std::move(file)) {}
  WadErrorKind Kind() const { return kind_; }
  const std::string& File() const { return file_; }

 private:
  WadErrorKind kind_;
  std::string file_;
};

// A failure as the core's edge gives it.
struct WadFailure {
  WadErrorKind kind;
  std::string file;    // the file the error is about
  std::string reason;  // why, in a few words

  static WadFailure Of(const WadError& error) { return {error.Kind(), error.File(), error.what()}; }
};

}  // namespace cairnmill
