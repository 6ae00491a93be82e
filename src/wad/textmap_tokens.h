// The tokens of a UDMF TEXTMAP, the one tokenizer of the text map format: identifiers,
// quoted strings (backslash escapes left as written), numbers (a sign or a point may start
// one), and single characters of punctuation; blanks, zero bytes among them, and "//" and
// "/* */" comments lie between. A token is a place in the text, so a reader that rewrites
// a few values copies the rest byte for byte. The resource scan and the level facts both
// read text maps through it.
#pragma once

#include <algorithm>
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
  // Starts reading at `at`, a place between two tokens.
  TextmapTokenizer(std::string_view text, size_t at) : text_(text), at_(at) {}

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

// A text map that comes in pieces (a lump read in blocks), handed to a reader that reads
// as much of what it is given as it can and says how far that is, for good. The text is
// read where it lies in each piece; only what a piece ends within (a block, a token) is
// kept, and the next bytes are added to it, to be read again only once it has doubled, so
// a long block costs its length a few times over however small the pieces are. Once it is
// whole, the rest of the piece is read where it lies again. Nothing is kept longer than
// `longest` bytes.
class TextmapPieces {
 public:
  explicit TextmapPieces(size_t longest) : longest_(longest) {}

  // read(text, last) returns how many bytes of text it has read for good. Returns false
  // when what the pieces ended within has grown past `longest` unread: it is let go.
  template <typename Read>
  bool Add(std::string_view bytes, const Read& read) {
    size_t at = 0;
    while (at < bytes.size()) {
      if (held_.empty()) {
        const std::string_view rest = bytes.substr(at);
        const std::string_view unread = rest.substr(read(rest, false));
        if (unread.size() > longest_) return false;
        held_.assign(unread);
        retry_ = NextRetry();
        return true;
      }
      const size_t before = held_.size();
      const size_t taken = std::min(bytes.size() - at, retry_ > before ? retry_ - before : 1);
      held_.append(bytes.substr(at, taken));
      at += taken;
      if (held_.size() < retry_) return true;
      const size_t done = read(std::string_view(held_), false);
      if (done > before) {
        at -= held_.size() - done;
        held_.clear();
      } else if (held_.size() > longest_) {
        Clear();
        return false;
      } else {
        held_.erase(0, done);
        retry_ = NextRetry();
      }
    }
    return true;
  }
  // The text has ended: what is kept is read for the last time, and let go.
  template <typename Read>
  void End(const Read& read) {
    if (!held_.empty()) read(std::string_view(held_), true);
    Clear();
  }
  void Clear() {
    std::string().swap(held_);
    retry_ = 0;
  }

 private:
  size_t NextRetry() const {
    return std::max(size_t{256}, std::min(2 * held_.size(), longest_ + 1));
  }

  std::string held_;
  size_t retry_ = 0;
  size_t longest_;
};

}  // namespace cairnmill
