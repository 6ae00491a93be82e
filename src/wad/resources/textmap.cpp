#include "wad/resources/textmap.h"

#include <cctype>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace cairnmill::resources {

namespace {

enum class Kind { kIdentifier, kString, kNumber, kPunctuation, kEnd };

struct Token {
  Kind kind = Kind::kEnd;
  size_t begin = 0;  // for a string: the opening quote
  size_t end = 0;    // one past the last character (the closing quote)
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Token Next() {
    SkipBlanks();
    if (at_ >= text_.size()) return Token{Kind::kEnd, at_, at_};
    const size_t begin = at_;
    const char c = text_[at_];
    if (c == '"') return String(begin);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (at_ < text_.size() && (std::isalnum(Byte()) || text_[at_] == '_')) ++at_;
      return Token{Kind::kIdentifier, begin, at_};
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
      ++at_;
      while (at_ < text_.size() && (std::isalnum(Byte()) || text_[at_] == '.')) ++at_;
      return Token{Kind::kNumber, begin, at_};
    }
    ++at_;
    return Token{Kind::kPunctuation, begin, at_};
  }

 private:
  unsigned char Byte() const { return static_cast<unsigned char>(text_[at_]); }

  Token String(size_t begin) {
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] == '\\') ++at_;
    }
    if (at_ >= text_.size()) throw ResourceFormatError("TEXTMAP: unterminated string");
    ++at_;
    return Token{Kind::kString, begin, at_};
  }

  void SkipBlanks() {
    while (at_ < text_.size()) {
      if (std::isspace(Byte())) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else if (text_.substr(at_, 2) == "/*") {
        const size_t close = text_.find("*/", at_ + 2);
        if (close == std::string_view::npos)
          throw ResourceFormatError("TEXTMAP: unterminated comment");
        at_ = close + 2;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

// One `key = value;` of the text: the block it sits in ("" at the top), its key in
// lower case, and the value's token.
struct Assignment {
  std::string block;
  std::string key;
  Token value;
  int blockNumber = 0;  // counts the blocks opened, so each thing is told from the next
};

void ForEachAssignment(std::string_view text, const std::function<void(const Assignment&)>& visit) {
  Tokenizer tokens(text);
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
      if (assignment.blockNumber != thing.number) {
        thing.AddTo(usage.thingTypes);
        thing = ThingBlock{};
        thing.number = assignment.blockNumber;
      }
      const bool skillKey = assignment.key.size() == 6 && assignment.key.starts_with("skill") &&
                            assignment.key[5] >= '1' && assignment.key[5] <= '5';
      if (skillKey && IsTrue(text, assignment.value)) thing.skill = true;
      if (assignment.key == "single" && IsTrue(text, assignment.value)) thing.single = true;
    }
    const Role role = RoleOf(assignment);
    if (role != Role::kNone) {
      const std::string name = StringName(text, assignment.value);
      if (name != "-" && !name.empty()) {
        (role == Role::kTexture ? usage.textures : usage.flats).insert(name);
      }
    } else if (assignment.block == "thing" && assignment.key == "type" &&
               assignment.value.kind == Kind::kNumber) {
      thing.type = std::atoi(std::string(text.substr(assignment.value.begin,
                                                     assignment.value.end - assignment.value.begin))
                                 .c_str());
    } else if (assignment.block.empty() && assignment.key == "namespace" &&
               assignment.value.kind == Kind::kString) {
      const std::string space = LowerCased(StringName(text, assignment.value));
      usage.doomNumbers = space == "doom" || space == "dsda";
    }
  });
  thing.AddTo(usage.thingTypes);
  return usage;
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
