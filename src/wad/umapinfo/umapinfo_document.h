// The UMAPINFO lump (revision 2.2) as data: MAP entries of keys and values, read from the
// lump's text and written back in the grammar the engines' scanner reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill::umapinfo {

struct Value {
  enum class Kind { kString, kNumber, kIdentifier };
  Kind kind = Kind::kString;
  // A string's characters with escapes undone; a number as written (sign included); an
  // identifier in lower case, since the engines compare them without regard to case.
  std::string text;

  static Value String(std::string text) { return {Kind::kString, std::move(text)}; }
  static Value Number(long long number) { return {Kind::kNumber, std::to_string(number)}; }
  static Value Identifier(std::string text);
  friend bool operator==(const Value&, const Value&) = default;
};

struct Property {
  std::string key;  // lower case
  std::vector<Value> values;
  friend bool operator==(const Property&, const Property&) = default;
};

struct MapEntry {
  std::string map;  // upper case: "E1M1", "MAP07"
  std::vector<Property> properties;
  friend bool operator==(const MapEntry&, const MapEntry&) = default;

  const Property* Find(std::string_view key) const;
};

struct Document {
  std::vector<MapEntry> entries;
  // The entry for a map (the last, as engines let a later entry replace an earlier one).
  const MapEntry* Find(std::string_view map) const;
};

struct ParseError {
  int line = 0;
  int column = 0;
  std::string message;
  std::string Describe() const;
};

struct ParseOutcome {
  std::optional<Document> document;
  std::optional<ParseError> error;  // when there is no document
};
ParseOutcome Parse(std::string_view text);

// Why a property cannot be written so that the engines read it back, or nothing when it
// can: a string holding a zero byte, a lump name longer than 8 characters, a map name
// that is not one, values of the wrong kind for a key the format defines.
std::optional<std::string> Inexpressible(const Property& property);

// The lump's text. Properties must be expressible (checked by the caller).
std::string Write(const Document& document);
// A string as a quoted constant: quote, backslash and control characters escaped.
std::string Quote(std::string_view text);

}  // namespace cairnmill::umapinfo
