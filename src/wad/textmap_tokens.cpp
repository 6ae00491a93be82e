/*
 * Holds the byte class table and the reading of strings and comments for the tokenizer. Next() and
 * SkipBlanks() look a byte up in the table, then call String at a quote or SkipComment at a slash.
 * Both move the shared position at_ past what they read; a string or a block comment that the text
 * ends within throws.
 */
#include "wad/textmap_tokens.h"

namespace cairnmill {

namespace {

constexpr std::array<uint8_t, 256> ByteClasses(uint8_t blank, uint8_t identifierStart,
                                               uint8_t wordPart, uint8_t numberStart,
                                               uint8_t underscore, uint8_t point, uint8_t slash) {
  std::array<uint8_t, 256> classes{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r', '\0'})
    classes[static_cast<uint8_t>(c)] |= blank;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] |= identifierStart | wordPart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= identifierStart | wordPart;
  for (int c = '0'; c <= '9'; ++c) classes[c] |= wordPart | numberStart;
  // '_' has a bit of its own, so it continues an identifier but ends a number: "12_a" is the
  // number 12, then the identifier _a.
  classes['_'] |= identifierStart | underscore;
  for (const char c : {'-', '+', '.'}) classes[static_cast<uint8_t>(c)] |= numberStart;
  classes['.'] |= point;
  classes['/'] |= slash;
  return classes;
}

}  // namespace

const std::array<uint8_t, 256> TextmapTokenizer::kByteClasses =
    ByteClasses(kBlank, kIdentifierStart, kWordPart, kNumberStart, kUnderscore, kPoint, kSlash);

std::string TextmapToken::Unquoted(std::string_view text) const {
  const std::string_view inside = text.substr(begin + 1, end - begin - 2);
  std::string characters;
  for (size_t at = 0; at < inside.size(); ++at) {
    // Only the backslash is dropped: \n gives the letter n, not a line end.
    if (inside[at] == '\\' && at + 1 < inside.size()) ++at;
    characters += inside[at];
  }
  return characters;
}

TextmapToken TextmapTokenizer::String(size_t begin) {
  for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
    // Passes over the escaped byte, so that \" does not close the string. A backslash ending the
    // text leaves at_ one past its size, hence the >= below.
    if (text_[at_] == '\\') ++at_;
  }
  if (at_ >= text_.size()) throw TextmapError("TEXTMAP: unterminated string");
  ++at_;
  return TextmapToken{TextmapToken::Kind::kString, begin, at_};
}

// Zero bytes count as blanks (kBlank): a text map padded with them is read as the engines
// read it.
bool TextmapTokenizer::SkipComment() {
  // On false at_ has not moved, and Next() returns the '/' as punctuation.
  if (at_ + 1 >= text_.size()) return false;
  if (text_[at_ + 1] == '/') {
    const size_t line = text_.find('\n', at_ + 2);
    at_ = line == std::string_view::npos ? text_.size() : line;
    return true;
  }
  if (text_[at_ + 1] != '*') return false;
  const size_t close = text_.find("*/", at_ + 2);
  if (close == std::string_view::npos) throw TextmapError("TEXTMAP: unterminated comment");
  at_ = close + 2;
  return true;
}

}  // namespace cairnmill
