/*
 * Cuts a text map into tokens in one forward pass: Next skips blanks and comments, then picks the
 * token's kind by its first character. The position is the only state that moves, and tokens hold
 * offsets alone, so they must be read against the same text.
 */
#include "wad/textmap_tokens.h"

#include <cctype>

namespace cairnmill {

std::string TextmapToken::Unquoted(std::string_view text) const {
  // Leaves out both quotes: for "ab" at 0, begin is 0 and end 4, giving two characters from 1.
  const std::string_view inside = text.substr(begin + 1, end - begin - 2);
  std::string characters;
  for (size_t at = 0; at < inside.size(); ++at) {
    if (inside[at] == '\\' && at + 1 < inside.size()) ++at;
    characters += inside[at];
  }
  return characters;
}

TextmapToken TextmapTokenizer::Next() {
  using Kind = TextmapToken::Kind;
  SkipBlanks();
  if (at_ >= text_.size()) return TextmapToken{Kind::kEnd, at_, at_};
  const size_t begin = at_;
  const char c = text_[at_];
  if (c == '"') return String(begin);
  if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
    while (at_ < text_.size() && (std::isalnum(Byte()) || text_[at_] == '_')) ++at_;
    return TextmapToken{Kind::kIdentifier, begin, at_};
  }
  // Taken loosely, with no check of the value: 0x1F is one token, while 1e-5 gives 1e and -5.
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
    ++at_;
    while (at_ < text_.size() && (std::isalnum(Byte()) || text_[at_] == '.')) ++at_;
    return TextmapToken{Kind::kNumber, begin, at_};
  }
  ++at_;
  return TextmapToken{Kind::kPunctuation, begin, at_};
}

TextmapToken TextmapTokenizer::String(size_t begin) {
  for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
    if (text_[at_] == '\\') ++at_;
  }
  // A backslash as the text's last character carries at_ one beyond the size, so equality would
  // not do here.
  if (at_ >= text_.size()) throw TextmapError("TEXTMAP: unterminated string");
  ++at_;
  return TextmapToken{TextmapToken::Kind::kString, begin, at_};
}

// Zero bytes count as blanks: a text map padded with them is read as the engines read it.
void TextmapTokenizer::SkipBlanks() {
  while (at_ < text_.size()) {
    if (std::isspace(Byte()) || text_[at_] == '\0') {
      ++at_;
    } else if (text_.substr(at_, 2) == "//") {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    } else if (text_.substr(at_, 2) == "/*") {
      const size_t close = text_.find("*/", at_ + 2);
      if (close == std::string_view::npos) throw TextmapError("TEXTMAP: unterminated comment");
      at_ = close + 2;
    } else {
      return;
    }
  }
}

}  // namespace cairnmill
