// The tokens of a UMAPINFO lump, as the engines' scanner reads them: identifiers, quoted
// strings with backslash escapes, numbers, single-character symbols; "//" and "/* */"
// comments and white space between them.
#pragma once

#include <string>
#include <string_view>

#include "wad/wad_error.h"

namespace cairnmill::umapinfo {

struct Token {
  enum class Kind { kEnd, kIdentifier, kString, kNumber, kSymbol };
  Kind kind = Kind::kEnd;
  std::string text;  // a string's characters unescaped; a symbol's one character
  int line = 1;
  int column = 1;
};

// Thrown by the scanner and the parser; Parse turns it into a ParseError. Text that cannot
// be read is a damaged lump, as the WAD core's other errors of that kind.
struct SyntaxError : WadError {
  SyntaxError(int atLine, int atColumn, const std::string& message)
      : WadError(WadErrorKind::kDamaged, "", message), line(atLine), column(atColumn) {}
  int line;
  int column;
};

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  Token Next();
  // How far into the text the scanner has read.
  size_t Position() const { return position_; }

 private:
  void SkipBlanksAndComments();
  char At(size_t offset) const {
    return position_ + offset < text_.size() ? text_[position_ + offset] : '\0';
  }
  void Advance();
  std::string ReadWhile(bool (*accepts)(char));
  std::string ReadString(const Token& start);
  char ReadEscape();
  std::string ReadNumber();

  std::string_view text_;
  size_t position_ = 0;
  int line_ = 1;
  int column_ = 1;
};

}  // namespace cairnmill::umapinfo
