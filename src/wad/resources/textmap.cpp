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

// The view shares the memory of `bytes`, so a token's offsets fit both; RewriteTextmapNames relies
// on that.
std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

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

// The keys of a sidedef that name its textures, and of a sector its flats.
bool NamesTexture(std::string_view key) {
  return SameWord(key, "texturetop") || SameWord(key, "texturemiddle") ||
         SameWord(key, "texturebottom");
}
bool NamesFlat(std::string_view key) {
  return SameWord(key, "texturefloor") || SameWord(key, "textureceiling");
}

// A string's contents as a rename looks them up: up to the first zero byte, as
// CanonicalName reads a name; 0 (renamed never) for one longer than a WAD's names.
uint64_t StringKey(std::string_view text, const Token& string) {
  const std::string_view inside = text.substr(string.begin + 1, string.end - string.begin - 2);
  const size_t length = std::min(inside.find('\0'), inside.size());
  if (length > 8) return 0;
  std::array<uint8_t, 8> name{};
  std::copy_n(inside.begin(), length, name.begin());
  return LookupKey(name);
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

template <typename Assign>
size_t TextmapAssignments::Scan(std::string_view text, bool last, const Assign& assign) {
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
          assign(text, previous, value);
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

// Reads the tokens of `text` and says how far it has read for good (as
// TextmapAssignments::Scan).
size_t TextmapUsageReader::Scan(std::string_view text, bool last) {
  return assignments_.Scan(text, last,
                           [this](std::string_view in, const Token& key, const Token& value) {
                             Assign(in, key, value);
                           });
}

void TextmapUsageReader::Assign(std::string_view text, const Token& key, const Token& value) {
  const std::string_view name = key.In(text);
  const std::string& block = assignments_.Block();
  if (block == "thing") {
    if (assignments_.BlockNumber() != thing_.number) {
      EndThing();
      thing_ = ThingBlock{};
      thing_.number = assignments_.BlockNumber();
    }
    const bool skillKey = name.size() == 6 && SameWord(name.substr(0, 5), "skill") &&
                          name[5] >= '1' && name[5] <= '5';
    if (skillKey && IsTrue(text, value)) thing_.skill = true;
    if (SameWord(name, "single") && IsTrue(text, value)) thing_.single = true;
  }
  if (value.kind == Kind::kString) {
    const std::string_view inside = text.substr(value.begin + 1, value.end - value.begin - 2);
    if (block == "sidedef" && NamesTexture(name)) {
      return AddName(usage_.textures, recentTextures_, inside);
    }
    if (block == "sector" && NamesFlat(name)) return AddName(usage_.flats, recentFlats_, inside);
    if (block.empty() && SameWord(name, "namespace")) {
      const std::string space = LowerCased(CanonicalName(inside));
      usage_.doomNumbers = UdmfNamespaceOf(space).doomThings;
    }
  } else if (block == "thing" && value.kind == Kind::kNumber && SameWord(name, "type")) {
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

TextmapRenamer::TextmapRenamer(const Renames& textures, const Renames& flats, const LumpSink& sink)
    : textures_(textures), flats_(flats), out_(sink) {}

void TextmapRenamer::Read(std::span<const uint8_t> bytes) {
  const auto scan = [this](std::string_view text, bool last) { return Scan(text, last); };
  if (!pieces_.Add(AsText(bytes), scan))
    throw ResourceFormatError("TEXTMAP: a string or comment longer than 1 MiB");
}

void TextmapRenamer::End() {
  pieces_.End([this](std::string_view text, bool last) { return Scan(text, last); });
  out_.Flush();
}

// Hands on the bytes of `text` it has read for good, each renamed name in place of the
// old between its quotes.
size_t TextmapRenamer::Scan(std::string_view text, bool last) {
  size_t copied = 0;
  const size_t done =
      assignments_.Scan(text, last, [&](std::string_view in, const Token& key, const Token& value) {
        const RenameKeys* renames = RenamesOf(in, key, value);
        const std::string* to = renames ? renames->Find(StringKey(in, value)) : nullptr;
        if (to == nullptr) return;
        out_.Put(in.substr(copied, value.begin + 1 - copied));
        out_.Put(*to);
        copied = value.end - 1;
      });
  out_.Put(text.substr(copied, done - copied));
  return done;
}

const RenameKeys* TextmapRenamer::RenamesOf(std::string_view text, const Token& key,
                                            const Token& value) const {
  if (value.kind != Kind::kString) return nullptr;
  const std::string& block = assignments_.Block();
  if (block == "sidedef" && NamesTexture(key.In(text))) return &textures_;
  if (block == "sector" && NamesFlat(key.In(text))) return &flats_;
  return nullptr;
}

}  // namespace cairnmill::resources
