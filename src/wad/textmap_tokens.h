// The tokens of a UDMF TEXTMAP, the one tokenizer of the text map format: identifiers,
// quoted strings (backslash escapes left as written), numbers (a sign or a point may start
// one), and single characters of punctuation; blanks, zero bytes among them, and "//" and
// "/* */" comments lie between. A token is a place in the text, so a reader that rewrites
// a few values copies the rest byte for byte. The resource scan and the level facts both
// read text maps through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

  // Throws TextmapError for an unterminated string or comment. Inline: it is the inner
  // loop of every text map read.
  TextmapToken Next() {
    using Kind = TextmapToken::Kind;
    SkipBlanks();
    if (at_ >= text_.size()) return TextmapToken{Kind::kEnd, at_, at_};
    const size_t begin = at_;
    const uint8_t classes = ClassOf(Byte());
    if (text_[at_] == '"') return String(begin);
    if (classes & kIdentifierStart) return Run(Kind::kIdentifier, kWordPart | kUnderscore);
    if (classes & kNumberStart) return Run(Kind::kNumber, kWordPart | kPoint);
    ++at_;
    return TextmapToken{Kind::kPunctuation, begin, at_};
  }
  // How far into the text the tokens have been read.
  size_t Position() const { return at_; }

 private:
  // What each byte may be, as the "C" locale classes them (kByteClasses).
  enum ByteClass : uint8_t {
    kBlank = 1,  // spaces, tabs, line ends and zero bytes
    kIdentifierStart = 2,
    kWordPart = 4,     // letters and digits
    kNumberStart = 8,  // digits, signs and the point
    kUnderscore = 16,
    kPoint = 32,
    kSlash = 64,
  };
  static const std::array<uint8_t, 256> kByteClasses;
  static uint8_t ClassOf(unsigned char c) { return kByteClasses[c]; }
  unsigned char Byte() const { return static_cast<unsigned char>(text_[at_]); }

  TextmapToken Run(TextmapToken::Kind kind, uint8_t part) {
    const size_t begin = at_;
    for (++at_; at_ < text_.size() && (ClassOf(Byte()) & part) != 0;) ++at_;
    return TextmapToken{kind, begin, at_};
  }
  TextmapToken String(size_t begin);
  void SkipBlanks() {
    while (at_ < text_.size()) {
      const uint8_t classes = ClassOf(Byte());
      if (classes & kBlank) {
        ++at_;
      } else if ((classes & kSlash) == 0 || !SkipComment()) {
        return;
      }
    }
  }
  // At a '/': passes over the comment it starts, if it starts one.
  bool SkipComment();

  std::string_view text_;
  size_t at_ = 0;
};

}  // namespace cairnmill
