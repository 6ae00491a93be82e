/*
 * Splits the text into tokens, one for each call of Next, which skips blanks and comments, notes
 * the position and picks a reader by the first character. Every step forward goes through Advance,
 * which keeps line and column right for error messages. At gives a zero byte past the end, so
 * loops that must tell the end from a real zero byte compare position_ with the text's size. Once
 * the text is used up, Next returns an end token on each call.
 */
#include "wad/umapinfo/umapinfo_scanner.h"

namespace cairnmill::umapinfo {

namespace {

bool IsIdentifierStart(char c) {
  return c == '_' || c == '$' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The engines' scanner lets "/" and "\" go on an identifier, as in lump paths.
bool IsIdentifierPart(char c) {
  return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '/' || c == '\\';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
// Deliberately wide: digits, dots, "x" and hexadecimal letters in any order make one token, and
// the form is not checked here. The letters also cover the "e" of an exponent.
bool IsNumberPart(char c) {
  return IsDigit(c) || c == '.' || c == 'x' || c == 'X' || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Needs position_ to be inside the text, since it reads the character without the bound test that
// At makes. Columns count bytes.
void Scanner::Advance() {
  if (text_[position_] == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  ++position_;
}

void Scanner::SkipBlanksAndComments() {
  while (position_ < text_.size()) {
    const char c = At(0);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') {
      Advance();
    } else if (c == '/' && At(1) == '/') {
      while (position_ < text_.size() && At(0) != '\n') Advance();
    } else if (c == '/' && At(1) == '*') {
      Advance();
      Advance();
      while (position_ < text_.size() && !(At(0) == '*' && At(1) == '/')) Advance();
      // A block comment that is never closed runs to the end of the text without an error.
      if (position_ < text_.size()) {
        Advance();
        Advance();
      }
    } else {
      return;
    }
  }
}

std::string Scanner::ReadWhile(bool (*accepts)(char)) {
  std::string text;
  while (position_ < text_.size() && accepts(At(0))) {
    text += At(0);
    Advance();
  }
  return text;
}

// Starts on the character after the backslash, which ReadString has made sure exists.
char Scanner::ReadEscape() {
  const char c = At(0);
  Advance();
  switch (c) {
    case 'a':
      return '\a';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'v':
      return '\v';
    case 'x':
    case 'X': {
      int value = 0;
      // Takes at most two digits, so \x41B gives "A" (4 * 16 + 1 = 65) and then a plain "B".
      for (int i = 0; i < 2 && HexDigit(At(0)) >= 0; ++i) {
        value = value * 16 + HexDigit(At(0));
        Advance();
      }
      return static_cast<char>(value);
    }
    default:
      break;
  }
  if (c >= '0' && c <= '7') {
    int value = c - '0';
    // Up to three octal digits with the first: \101 is 64 + 0 + 1 = 65, "A". The cast keeps the
    // low eight bits of larger values, so \777 (511) becomes 255.
    for (int i = 0; i < 2 && At(0) >= '0' && At(0) <= '7'; ++i) {
      value = value * 8 + (At(0) - '0');
      Advance();
    }
    return static_cast<char>(value);
  }
  // Any other character stands for itself, which is how an escaped quote or backslash is undone.
  return c;
}

std::string Scanner::ReadString(const Token& start) {
  Advance();  // the opening quote
  std::string text;
  while (position_ < text_.size() && At(0) != '"') {
    if (At(0) != '\\') {
      text += At(0);
      Advance();
      continue;
    }
    Advance();
    if (position_ >= text_.size()) break;
    if (At(0) == '\n') {  // a backslash before a line break joins the lines
      Advance();
      continue;
    }
    text += ReadEscape();
  }
  // Reports where the string opened, as the end of the text says little about which quote is
  // unmatched.
  if (position_ >= text_.size()) throw SyntaxError{start.line, start.column, "unterminated string"};
  Advance();  // the closing quote
  return text;
}

std::string Scanner::ReadNumber() {
  // For "1e-3" this stops after "1e", and the step below adds the sign and the "3".
  std::string text = ReadWhile(IsNumberPart);
  // An exponent's sign: "1e-3".
  if ((At(0) == '-' || At(0) == '+') && !text.empty() &&
      (text.back() == 'e' || text.back() == 'E')) {
    text += At(0);
    Advance();
    text += ReadWhile(IsNumberPart);
  }
  return text;
}

Token Scanner::Next() {
  SkipBlanksAndComments();
  Token token;
  token.line = line_;
  token.column = column_;
  if (position_ >= text_.size()) return token;
  const char c = At(0);
  if (IsIdentifierStart(c)) {
    token.kind = Token::Kind::kIdentifier;
    token.text = ReadWhile(IsIdentifierPart);
  } else if (c == '"') {
    token.kind = Token::Kind::kString;
    token.text = ReadString(token);
  } else if (IsDigit(c) || (c == '.' && IsDigit(At(1)))) {
    token.kind = Token::Kind::kNumber;
    token.text = ReadNumber();
  } else {
    token.kind = Token::Kind::kSymbol;
    // Whatever starts no other token becomes a symbol, a leading sign included; the parser decides
    // whether it fits.
    token.text = std::string(1, c);
    Advance();
  }
  return token;
}

}  // namespace cairnmill::umapinfo
