/*
 * Parses UMAPINFO text into a Document, looks entries up in it and writes it back as text. The
 * parser descends from entries to properties to values, always deciding on one token read ahead.
 * Any syntax error is thrown up to Parse, which returns either a whole document or an error with
 * its position, not a partial result. Map names are stored in upper case, keys and identifiers in
 * lower case, and the lookups rely on that.
 */
#include "wad/umapinfo/umapinfo_document.h"

#include "platform/text.h"
#include "wad/map_name.h"
#include "wad/umapinfo/umapinfo_scanner.h"

namespace cairnmill::umapinfo {

namespace {

// The kind is tested first, so a quoted "{" is not taken for a brace.
bool IsSymbol(const Token& token, char symbol) {
  return token.kind == Token::Kind::kSymbol && token.text[0] == symbol;
}

// Being noreturn lets ValueToken end in a call to this without returning a value.
[[noreturn]] void Fail(const Token& token, std::string message) {
  throw SyntaxError{token.line, token.column, std::move(message)};
}

// One token of look-ahead over the scanner.
class Parser {
 public:
  explicit Parser(std::string_view text) : scanner_(text), current_(scanner_.Next()) {}

  Document ReadAll() {
    umapinfo::Document document;
    while (current_.kind != Token::Kind::kEnd) document.entries.push_back(Entry());
    return document;
  }

 private:
  // Hands out the current token and reads the next, so `current_` is again the first token not yet
  // used.
  Token Take() {
    Token taken = std::move(current_);
    current_ = scanner_.Next();
    return taken;
  }

  // Checks before taking, so that the error points at the token that did not fit.
  Token Expect(Token::Kind kind, const char* what) {
    if (current_.kind != kind) Fail(current_, std::string("expected ") + what);
    return Take();
  }

  void ExpectSymbol(char symbol) {
    if (!IsSymbol(current_, symbol)) Fail(current_, std::string("expected '") + symbol + "'");
    Take();
  }

  MapEntry Entry() {
    const Token map = Expect(Token::Kind::kIdentifier, "MAP");
    if (LowerCased(map.text) != "map") Fail(map, "expected MAP");
    const Token name = Expect(Token::Kind::kIdentifier, "a map name");
    if (!MapName::IsEngineSpelling(name.text)) Fail(name, "not a map name: " + name.text);
    ExpectSymbol('{');
    MapEntry entry{UpperCased(name.text), {}};
    while (!IsSymbol(current_, '}')) {
      // Without this test, a text that ends inside an entry would be reported as lacking a key
      // rather than the closing brace.
      if (current_.kind == Token::Kind::kEnd) Fail(current_, "expected '}'");
      entry.properties.push_back(EntryProperty());
    }
    Take();
    return entry;
  }

  // Needs at least one value; each comma asks for another, so "a = 1, 2, 3" gives one property
  // with three values.
  Property EntryProperty() {
    const Token key = Expect(Token::Kind::kIdentifier, "a key");
    ExpectSymbol('=');
    Property property{LowerCased(key.text), {ValueToken()}};
    while (IsSymbol(current_, ',')) {
      Take();
      property.values.push_back(ValueToken());
    }
    return property;
  }

  Value ValueToken() {
    std::string sign;
    // A sign is allowed only before a number. "-5" is kept as "-5" and "+5" as "5"; numbers stay
    // text, so Write gives back the same digits.
    if (IsSymbol(current_, '-') || IsSymbol(current_, '+')) sign = Take().text;
    if (!sign.empty() && current_.kind != Token::Kind::kNumber) Fail(current_, "expected a number");
    switch (current_.kind) {
      case Token::Kind::kString:
        return Value::String(Take().text);
      case Token::Kind::kNumber:
        return Value{Value::Kind::kNumber, (sign == "-" ? "-" : "") + Take().text};
      case Token::Kind::kIdentifier:
        return Value::Identifier(Take().text);
      default:
        Fail(current_, "expected a value");
    }
  }

  // Must be declared before `current_`: members are initialised in this order, and the first token
  // comes from the scanner.
  Scanner scanner_;
  Token current_;
};

}  // namespace

Value Value::Identifier(std::string text) {
  return {Kind::kIdentifier, LowerCased(text)};
}

// Returns the first property with the key, or null. The comparison is exact, so `key` must be in
// lower case to match a parsed one. The pointer lasts only until `properties` changes.
const Property* MapEntry::Find(std::string_view key) const {
  for (const Property& property : properties)
    if (property.key == key) return &property;
  return nullptr;
}

const MapEntry* Document::Find(std::string_view map) const {
  const std::string wanted = UpperCased(map);
  const MapEntry* found = nullptr;
  // Runs to the end on purpose: when a map has several entries, the last one is returned.
  for (const MapEntry& entry : entries)
    if (entry.map == wanted) found = &entry;
  return found;
}

std::string ParseError::Describe() const {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

// The parser reads its first token while being constructed, so that too has to happen inside the
// try.
ParseOutcome Parse(std::string_view text) {
  try {
    return ParseOutcome{Parser(text).ReadAll(), std::nullopt};
  } catch (const SyntaxError& error) {
    return ParseOutcome{std::nullopt, ParseError{error.line, error.column, error.what()}};
  }
}

std::string Quote(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      // The test below uses the unsigned byte, so bytes from 0x80 up are copied unchanged instead
      // of being taken for control characters. An escape byte 0x1B becomes \x1B.
      quoted += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xF];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Puts a blank line between entries and gives empty text for an empty document. Only strings are
// quoted; numbers and identifiers go out as stored, as in "bossaction = arachnotron, 158, 667".
std::string Write(const Document& document) {
  std::string text;
  for (const MapEntry& entry : document.entries) {
    if (!text.empty()) text += "\n";
    text += "MAP " + entry.map + "\n{\n";
    for (const Property& property : entry.properties) {
      text += "  " + property.key + " =";
      for (size_t i = 0; i < property.values.size(); ++i) {
        const Value& value = property.values[i];
        text += i == 0 ? " " : ", ";
        text += value.kind == Value::Kind::kString ? Quote(value.text) : value.text;
      }
      text += "\n";
    }
    text += "}\n";
  }
  return text;
}

}  // namespace cairnmill::umapinfo
