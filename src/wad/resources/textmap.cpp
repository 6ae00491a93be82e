/*
 * Walks the tokens of a TEXTMAP and hands `key = value` pairs to a visitor, either to collect the
 * names and thing types in use or to copy the text with some names replaced. Both entry points
 * share the walk and the rule for which keys name a texture or a flat, so what is read and what is
 * rewritten stay in step. Tokens are offsets into the caller's bytes, which must stay in place
 * until the walk is over.
 */
#include "wad/resources/textmap.h"

#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/text.h"
#include "wad/textmap_tokens.h"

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

// One token of look-back tells the cases apart: `{` opens a block and `=` an assignment only right
// after an identifier. In `thing { type = 1; }` the visitor gets block "thing", key "type" and
// block number 1.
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
      // UDMF blocks do not nest, so a closing brace leads back to the top level; the block number
      // keeps counting.
      block.clear();
    } else if (token.kind == Kind::kPunctuation && spelled == "=" &&
               previous.kind == Kind::kIdentifier) {
      const std::string key =
          LowerCased(text.substr(previous.begin, previous.end - previous.begin));
      // The value is taken here, so the loop does not look at it as a possible brace or `=`. Text
      // that ends after `=` ends the walk without a visit.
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

// The view shares the memory of `bytes`, so a token's offsets fit both; RewriteTextmapNames relies
// on that.
std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The string's contents as a name: quotes removed, upper case.
std::string StringName(std::string_view text, const Token& token) {
  // The token must be a string with both quotes: `"sky1"` spans six characters, of which the
  // middle four are kept.
  return CanonicalName(text.substr(token.begin + 1, token.end - token.begin - 2));
}

enum class Role { kNone, kTexture, kFlat };

Role RoleOf(const Assignment& assignment) {
  // StringName strips quotes unchecked, so a value without them must not get a role, whatever its
  // key.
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

// A thing block read so far: its type counts once it is spawned at some skill in single
// player (UDMF's skill and mode keys are false unless set).
struct ThingBlock {
  int number = 0;
  std::optional<int> type;
  bool skill = false;
  bool single = false;
  void AddTo(std::set<int>& types) const {
    if (type && skill && single) types.insert(*type);
  }
};

bool IsTrue(std::string_view text, const Token& token) {
  return token.kind == Kind::kIdentifier &&
         LowerCased(text.substr(token.begin, token.end - token.begin)) == "true";
}

}  // namespace

TextmapUsage ReadTextmapUsage(std::span<const uint8_t> bytes) {
  const std::string_view text = AsText(bytes);
  TextmapUsage usage;
  ThingBlock thing;
  ForEachAssignment(text, [&](const Assignment& assignment) {
    if (assignment.block == "thing") {
      // Neighbouring things share the block name, so the number marks where one ends. The finished
      // thing is added before its state is reset; on the first thing this adds nothing, as no type
      // is set yet.
      if (assignment.blockNumber != thing.number) {
        thing.AddTo(usage.thingTypes);
        thing = ThingBlock{};
        thing.number = assignment.blockNumber;
      }
      // The length test comes first, so `key[5]` exists: "skill3" passes, "skill6" and "skill12"
      // do not.
      const bool skillKey = assignment.key.size() == 6 && assignment.key.starts_with("skill") &&
                            assignment.key[5] >= '1' && assignment.key[5] <= '5';
      if (skillKey && IsTrue(text, assignment.value)) thing.skill = true;
      if (assignment.key == "single" && IsTrue(text, assignment.value)) thing.single = true;
    }
    const Role role = RoleOf(assignment);
    if (role != Role::kNone) {
      const std::string name = StringName(text, assignment.value);
      // "-" is how a map says that a surface has no texture.
      if (name != "-" && !name.empty()) {
        (role == Role::kTexture ? usage.textures : usage.flats).insert(name);
      }
    } else if (assignment.block == "thing" && assignment.key == "type" &&
               assignment.value.kind == Kind::kNumber) {
      // The value is copied because atoi needs a terminated string, which a view into the text is
      // not.
      thing.type = std::atoi(std::string(text.substr(assignment.value.begin,
                                                     assignment.value.end - assignment.value.begin))
                                 .c_str());
    } else if (assignment.block.empty() && assignment.key == "namespace" &&
               assignment.value.kind == Kind::kString) {
      const std::string space = LowerCased(StringName(text, assignment.value));
      usage.doomNumbers = space == "doom" || space == "dsda";
    }
  });
  // No later block follows to trigger the add for the last thing.
  thing.AddTo(usage.thingTypes);
  return usage;
}

Bytes RewriteTextmapNames(std::span<const uint8_t> bytes, const Renames& textures,
                          const Renames& flats) {
  const std::string_view text = AsText(bytes);
  Bytes out;
  // Input before this offset is already in `out`, or replaced.
  size_t copied = 0;
  ForEachAssignment(text, [&](const Assignment& assignment) {
    const Role role = RoleOf(assignment);
    if (role == Role::kNone) return;
    const Renames& renames = role == Role::kTexture ? textures : flats;
    const auto found = renames.find(StringName(text, assignment.value));
    if (found == renames.end()) return;
    // The opening quote goes with the text before it, the closing one with the next piece. In
    // `texturefloor = "OLD";` the value spans 15 to 20: bytes 0 to 15 are copied, the new name
    // follows, and copying resumes at 19.
    out.insert(out.end(), bytes.begin() + copied, bytes.begin() + assignment.value.begin + 1);
    out.insert(out.end(), found->second.begin(), found->second.end());
    copied = assignment.value.end - 1;
  });
  // Without a rename `copied` is still 0, and this copies the whole text.
  out.insert(out.end(), bytes.begin() + copied, bytes.end());
  return out;
}

}  // namespace cairnmill::resources
