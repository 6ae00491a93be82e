// The tokens of a UDMF TEXTMAP, the one tokenizer of the text map format: identifiers,
// quoted strings (backslash escapes left as written), numbers (a sign or a point may start
// one), and single characters of punctuation; blanks, zero bytes among them, and "//" and
// "/* */" comments lie between. A token is a place in the text, so a reader that rewrites
// a few values copies the rest byte for byte. The resource scan and the level facts both
// read text maps through it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "wad/wad_error.h"

namespace cairnmill {

// A string or comment that the text ends within.
struct TextmapError : WadError {
  explicit TextmapError(const std::string& reason) : WadError(WadErrorKind::kDamaged, "", reason) {}
};

struct TextmapToken {
  enum class Kind { kIdentifier, kString, kNumber, kPunctuation, kEnd };
  Kind kind = Kind::kEnd;
  size_t begin = 0;  // for a string: the opening quote
  size_t end = 0;    // one past the last character (the closing quote)

  std::string_view In(std::string_view text) const { return text.substr(begin, end - begin); }
  // A string's characters between its quotes, each escaped one as itself.
  std::string Unquoted(std::string_view text) const;
};

class TextmapTokenizer {
 public:
  explicit TextmapTokenizer(std::string_view text) : text_(text) {}

  // Throws TextmapError for an unterminated string or comment.
  TextmapToken Next();
  // How far into the text the tokens have been read.
  size_t Position() const { return at_; }

 private:
  unsigned char Byte() const { return static_cast<unsigned char>(text_[at_]); }
  TextmapToken String(size_t begin);
  void SkipBlanks();

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace cairnmill
