#include "wad/resources/textmap.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/text.h"
#include "wad/textmap_tokens.h"
#include "wad/udmf_namespaces.h"

namespace cairnmill::resources {

namespace {

using Kind = TextmapToken::Kind;
using Token = TextmapToken;

// One `key = value;` of the text: the block it sits in ("" at the top), its key in
// lower case, and the value's token.
struct Assignment {
  std::string block;
  std::string key;
  Token value;
  int blockNumber = 0;  // counts the blocks opened, so each thing is told from the next
};

void VisitAssignments(std::string_view text, const std::function<void(const Assignment&)>& visit) {
  TextmapTokenizer tokens(text);
  std::string block;
  int blockNumber = 0;
  Token previous;
  for (Token token = tokens.Next(); token.kind != Kind::kEnd; token = tokens.Next()) {
    const std::string_view spelled = text.substr(token.begin, token.end - token.begin);
    if (token.kind == Kind::kPunctuation && spelled == "{" && previous.kind == Kind::kIdentifier) {
      block = LowerCased(text.substr(previous.begin, previous.end - previous.begin));
      ++blockNumber;
    } else if (token.kind == Kind::kPunctuation && spelled == "}") {
      block.clear();
    } else if (token.kind == Kind::kPunctuation && spelled == "=" &&
               previous.kind == Kind::kIdentifier) {
      const std::string key =
          LowerCased(text.substr(previous.begin, previous.end - previous.begin));
      token = tokens.Next();
      if (token.kind == Kind::kEnd) break;
      visit(Assignment{block, key, token, blockNumber});
    }
    previous = token;
  }
}

// Throws ResourceFormatError for an unterminated string or comment.
void ForEachAssignment(std::string_view text, const std::function<void(const Assignment&)>& visit) {
  try {
    VisitAssignments(text, visit);
  } catch (const TextmapError& error) {
    throw ResourceFormatError(error.what());
  }
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The string's contents as a name: quotes removed, upper case.
std::string StringName(std::string_view text, const Token& token) {
  return CanonicalName(text.substr(token.begin + 1, token.end - token.begin - 2));
}

enum class Role { kNone, kTexture, kFlat };

Role RoleOf(const Assignment& assignment) {
  if (assignment.value.kind != Kind::kString) return Role::kNone;
  if (assignment.block == "sidedef" &&
      (assignment.key == "texturetop" || assignment.key == "texturemiddle" ||
       assignment.key == "texturebottom")) {
    return Role::kTexture;
  }
  if (assignment.block == "sector" &&
      (assignment.key == "texturefloor" || assignment.key == "textureceiling")) {
    return Role::kFlat;
  }
  return Role::kNone;
}

}  // namespace

namespace {

bool SameWord(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (LowerCased(text[i]) != lower[i]) return false;
  return true;
}

bool IsTrue(std::string_view text, const Token& token) {
  return token.kind == Kind::kIdentifier && SameWord(token.In(text), "true");
}

// A number's value as atoi reads it: an optional sign, then the digits up to the first
// byte that is none ("1.5" is 1), held to the range of a long first.
int LeadingInteger(std::string_view number) {
  size_t at = 0;
  const bool negative = !number.empty() && number[0] == '-';
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) ++at;
  constexpr uint64_t kMost = uint64_t{1} << 63;
  uint64_t value = 0;
  for (; at < number.size() && number[at] >= '0' && number[at] <= '9'; ++at)
    value = std::min(kMost, value * 10 + static_cast<uint64_t>(number[at] - '0'));
  const int64_t held = negative ? (value >= kMost ? INT64_MIN : -static_cast<int64_t>(value))
                                : static_cast<int64_t>(std::min(value, kMost - 1));
  return static_cast<int>(held);
}

// A token the text ends with that more text could still change: a word or number that
// may go on, or a '/' that may start a comment.
bool MayGoOn(std::string_view text, const Token& token) {
  if (token.end != text.size()) return false;
  return token.kind == Kind::kIdentifier || token.kind == Kind::kNumber ||
         (token.kind == Kind::kPunctuation && text[token.begin] == '/');
}

}  // namespace

void TextmapUsageReader::Read(std::string_view bytes) {
  const auto scan = [this](std::string_view text, bool last) { return Scan(text, last); };
  if (!pieces_.Add(bytes, scan))
    throw ResourceFormatError("TEXTMAP: a string or comment longer than 1 MiB");
}

void TextmapUsageReader::End() {
  pieces_.End([this](std::string_view text, bool last) { return Scan(text, last); });
}

TextmapUsage TextmapUsageReader::Take() {
  EndThing();
  return std::move(usage_);
}

// Reads the tokens of `text` and says how far it has read for good: unless `last`, it
// stops before a token (or the key of an assignment) that the text may end within, and
// before a word that the next token may need (a block's name, a key).
size_t TextmapUsageReader::Scan(std::string_view text, bool last) {
  TextmapTokenizer tokens(text);
  Token previous{previous_, 0, 0};
  size_t before = 0;  // where the blanks before the token being read start
  const auto stop = [&](size_t at) {
    if (previous.kind == Kind::kIdentifier) {
      previous_ = Kind::kEnd;
      return previous.begin;
    }
    previous_ = previous.kind;
    return at;
  };
  try {
    for (;;) {
      before = tokens.Position();
      Token token = tokens.Next();
      if (token.kind == Kind::kEnd) {
        if (last) return text.size();
        // A comment that goes to the end of the text may go on in the next piece.
        return stop(text.find('/', before) == std::string_view::npos ? text.size() : before);
      }
      if (!last && MayGoOn(text, token)) return stop(token.begin);
      if (token.kind == Kind::kPunctuation) {
        const char c = text[token.begin];
        if (c == '{' && previous.kind == Kind::kIdentifier) {
          block_.assign(previous.In(text));
          for (char& letter : block_) letter = LowerCased(letter);
          ++blockNumber_;
        } else if (c == '}') {
          block_.clear();
        } else if (c == '=' && previous.kind == Kind::kIdentifier) {
          const Token value = tokens.Next();
          if (value.kind == Kind::kEnd) return last ? text.size() : stop(previous.begin);
          if (!last && MayGoOn(text, value)) return stop(previous.begin);
          Assign(text, previous, value);
          token = value;
        }
      }
      previous = token;
    }
  } catch (const TextmapError& error) {
    if (last) throw ResourceFormatError(error.what());
    return stop(before);
  }
}

void TextmapUsageReader::Assign(std::string_view text, const Token& key, const Token& value) {
  const std::string_view name = key.In(text);
  if (block_ == "thing") {
    if (blockNumber_ != thing_.number) {
      EndThing();
      thing_ = ThingBlock{};
      thing_.number = blockNumber_;
    }
    const bool skillKey = name.size() == 6 && SameWord(name.substr(0, 5), "skill") &&
                          name[5] >= '1' && name[5] <= '5';
    if (skillKey && IsTrue(text, value)) thing_.skill = true;
    if (SameWord(name, "single") && IsTrue(text, value)) thing_.single = true;
  }
  if (value.kind == Kind::kString) {
    const std::string_view inside = text.substr(value.begin + 1, value.end - value.begin - 2);
    if (block_ == "sidedef" && (SameWord(name, "texturetop") || SameWord(name, "texturemiddle") ||
                                SameWord(name, "texturebottom"))) {
      return AddName(usage_.textures, recentTextures_, inside);
    }
    if (block_ == "sector" && (SameWord(name, "texturefloor") || SameWord(name, "textureceiling")))
      return AddName(usage_.flats, recentFlats_, inside);
    if (block_.empty() && SameWord(name, "namespace")) {
      const std::string space = LowerCased(CanonicalName(inside));
      usage_.doomNumbers = UdmfNamespaceOf(space).doomThings;
    }
  } else if (block_ == "thing" && value.kind == Kind::kNumber && SameWord(name, "type")) {
    thing_.type = LeadingInteger(value.In(text));
  }
}

// A name as CanonicalName gives it, "-" (no texture) and the empty name left out.
void TextmapUsageReader::AddName(std::set<std::string>& names, std::array<uint64_t, 64>& recent,
                                 std::string_view spelled) {
  uint64_t* seen = nullptr;
  if (spelled.size() <= 8) {
    std::array<uint8_t, 8> bytes{};
    std::copy(spelled.begin(), spelled.end(), bytes.begin());
    const uint64_t key = LookupKey(bytes);
    seen = &recent[(key * 0x9E3779B97F4A7C15) >> 58];
    if (key == 0 || key == '-' || *seen == key) return;
    *seen = key;
  }
  std::string name = CanonicalName(spelled);
  if (name != "-" && !name.empty()) names.insert(std::move(name));
}

void TextmapUsageReader::EndThing() {
  if (thing_.type && thing_.skill && thing_.single) usage_.thingTypes.insert(*thing_.type);
}

TextmapUsage ReadTextmapUsage(std::span<const uint8_t> bytes) {
  TextmapUsageReader reader;
  reader.Read(AsText(bytes));
  reader.End();
  return reader.Take();
}

Bytes RewriteTextmapNames(std::span<const uint8_t> bytes, const Renames& textures,
                          const Renames& flats) {
  const std::string_view text = AsText(bytes);
  Bytes out;
  size_t copied = 0;
  ForEachAssignment(text, [&](const Assignment& assignment) {
    const Role role = RoleOf(assignment);
    if (role == Role::kNone) return;
    const Renames& renames = role == Role::kTexture ? textures : flats;
    const auto found = renames.find(StringName(text, assignment.value));
    if (found == renames.end()) return;
    out.insert(out.end(), bytes.begin() + copied, bytes.begin() + assignment.value.begin + 1);
    out.insert(out.end(), found->second.begin(), found->second.end());
    copied = assignment.value.end - 1;
  });
  out.insert(out.end(), bytes.begin() + copied, bytes.end());
  return out;
}

}  // namespace cairnmill::resources
