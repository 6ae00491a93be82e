#include "wad/textmap_masks.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "wad/textmap_tokens.h"

namespace cairnmill {
namespace {

using namespace std::string_view_literals;

bool SameChunk(const TextmapChunk& a, const TextmapChunk& b) {
  return a.blank == b.blank && a.word == b.word && a.wordStart == b.wordStart &&
         a.semicolon == b.semicolon && a.equals == b.equals && a.close == b.close &&
         a.open == b.open && a.quote == b.quote && a.newline == b.newline && a.awkward == b.awkward;
}

// Every byte value, at every place in a chunk: the classes found 16 or 32 at a time are
// the ones found one by one, and a blank or a word byte is one to the tokenizer too.
TEST(TextmapMasks, ClassEveryByteAsTheTokenizerDoes) {
  std::string text;
  for (int round = 0; round < 3; ++round)
    for (int c = 0; c < 256; ++c) text += static_cast<char>((c * 7 + round) & 0xFF);
  for (const auto width : {TextmapMasks::Width::kWidest, TextmapMasks::Width::k16}) {
    TextmapMasks masks(text, width);
    for (size_t index = 0; index < masks.Chunks(); ++index) {
      const std::string_view bytes = std::string_view(text).substr(64 * index, 64);
      EXPECT_TRUE(SameChunk(masks.Chunk(index), ClassBytes(bytes))) << index;
    }
  }
  // The tokenizer's first token of `text`, or nothing for damage (an open string).
  const auto firstToken = [](const std::string& text) -> std::optional<TextmapToken> {
    try {
      return TextmapTokenizer(text).Next();
    } catch (const TextmapError&) {
      return std::nullopt;
    }
  };
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    const TextmapChunk chunk = ClassBytes(one);
    const std::optional<TextmapToken> after = firstToken(one + "b");
    EXPECT_EQ(chunk.blank == 1, after && after->begin == 1) << c;
    const std::optional<TextmapToken> around = firstToken("a" + one + "b");
    EXPECT_EQ(chunk.word == 1, around && around->end == 3) << c;
    const std::optional<TextmapToken> alone = firstToken(one);
    EXPECT_EQ(chunk.wordStart == 1, alone && alone->kind == TextmapToken::Kind::kIdentifier) << c;
  }
}

TEST(TextmapMasks, FindTheNextByteInOrOutOfAClassAcrossChunks) {
  const std::string text = std::string(130, ' ') + "x" + std::string(70, ' ');
  TextmapMasks masks(text);
  EXPECT_EQ(masks.NextNotIn(&TextmapChunk::blank, 0), 130u);
  EXPECT_EQ(masks.NextNotIn(&TextmapChunk::blank, 131), text.size());
  EXPECT_EQ(masks.NextIn(&TextmapChunk::word, 5), 130u);
  EXPECT_EQ(masks.NextIn(&TextmapChunk::newline, 0), text.size());
  EXPECT_EQ(masks.NextIn(&TextmapChunk::blank, text.size()), text.size());
  EXPECT_TRUE(masks.In(&TextmapChunk::wordStart, 130));
}

// What a body holds, read token by token as a text map's reader reads it: the keys up to
// a '}' in a key's place, each followed by '=', each value up to a ';'. nullopt where the
// text ends first or a key has no '='.
struct Body {
  size_t end = 0;
  bool assigned = false;
  std::string value;  // the tokens of the wanted key's last value, run together
  friend bool operator==(const Body&, const Body&) = default;
};
std::string TextOf(std::string_view text, const TextmapToken& token) {
  return token.kind == TextmapToken::Kind::kString ? token.Unquoted(text)
                                                   : std::string(token.In(text));
}
std::optional<Body> ReadBody(std::string_view text, size_t open, std::string_view wanted) {
  using Kind = TextmapToken::Kind;
  TextmapTokenizer tokens(text, open);
  Body body;
  try {
    for (;;) {
      const TextmapToken key = tokens.Next();
      if (key.kind == Kind::kEnd) return std::nullopt;
      if (TextOf(text, key) == "}") {
        body.end = key.end;
        return body;
      }
      if (TextOf(text, tokens.Next()) != "=") return std::nullopt;
      const bool counts = !wanted.empty() && LowerCased(TextOf(text, key)) == wanted;
      std::string value;
      for (TextmapToken token = tokens.Next();
           token.kind != Kind::kPunctuation || text[token.begin] != ';'; token = tokens.Next()) {
        if (token.kind == Kind::kEnd) return std::nullopt;
        value += TextOf(text, token);
      }
      if (counts) {
        body.assigned = true;
        body.value = value;
      }
    }
  } catch (const TextmapError&) {
    return std::nullopt;
  }
}

// The scan says what the token by token reading says, or that it cannot tell.
void ExpectAgreement(std::string_view text, size_t open, std::string_view wanted, bool plain) {
  TextmapMasks masks(text);
  const PlainBody scanned = ScanPlainBody(masks, open, wanted);
  const std::optional<Body> read = ReadBody(text, open, wanted);
  if (plain) {
    EXPECT_NE(scanned.end, 0u) << text.substr(open);
  }
  if (scanned.end == 0) return;
  ASSERT_TRUE(read) << text.substr(open);
  EXPECT_EQ((Body{scanned.end, scanned.assigned, std::string(scanned.value)}), *read)
      << text.substr(open);
}

// Each body at every place in two chunks, so that keys, values, strings and the closing
// '}' fall across the edges of the 64-byte steps.
TEST(TextmapMasks, APlainBodyIsReadAsTokenByTokenAtEveryPlace) {
  struct Case {
    std::string body;
    std::string_view wanted;
    bool plain;  // the scan can tell
  };
  const Case cases[] = {
      {"\nx = 0.000;\ny = 0.000;\n}\n\nvertex // 1\n{ x = 1; }", "", true},
      {"}", "", true},
      {std::string("  \t\r\n\0\v\f}", 9), "", true},
      {"v1=0;v2=1;special=11;sidefront=0;}", "special", true},
      {"special = 11; SPECIAL = 51; specials = 3; }", "special", true},
      {"type = -16; x = 1.5e3; type=+3;}", "type", true},
      {"id = 1.5; }", "id", true},
      {"texturemiddle = \"STAR;TAN}3\"; sector = 0; }", "", true},
      {"a = \"" + std::string(100, ';') + "\"; b = \"}\"; }", "", true},
      {"comment = a } b; _user_x = 1; }", "", true},
      {"comment = a } b { c = d; _user_x = 1; }", "", false},
      {"x = {}; }", "", false},
      {"x = { type = 5; }", "type", false},
      {"x = 1;;}", "", false},
      {"x y = 1; }", "", false},
      {"1x = 1; }", "", false},
      {"x = 1 // ; }\n; }", "", false},
      {"x = 1 /* ; } */; }", "", false},
      {"x = \"a\\\"b;\"; }", "", false},
      {"\"}\" ", "", false},
      {"type = \"3004\"; }", "type", false},
      {"type = ; }", "type", false},
      {"type = 1 2; }", "type", false},
      {"x = 1; ", "", false},
      {"x = 1", "", false},
      {"x = \"open; }", "", false},
      {"x = 1; y", "", false},
  };
  for (const Case& c : cases) {
    for (size_t place = 0; place < 130; ++place) {
      const std::string text = std::string(place, ' ') + "{" + c.body;
      ExpectAgreement(text, place + 1, c.wanted, c.plain);
      // An odd quote before it (as in a comment): the body is read from its '{' alone.
      ExpectAgreement("\"" + text, place + 2, c.wanted, c.plain);
    }
  }
}

// What lies before a block's '{', read from the masks where it is plain, is what the
// tokenizer reads: the one token before the '{' is the name, the rest blanks and comments.
TEST(TextmapMasks, APlainHeaderIsReadAsTokenByTokenAtEveryPlace) {
  struct Case {
    std::string header;
    std::string name;  // empty: not plain
  };
  const Case cases[] = {
      {"\n\nvertex // 0\n", "vertex"},
      {"thing", "thing"},
      {std::string("\0\0 \tthing\r\n", 10), "thing"},
      {"// a comment, / and { in it\n  _user_block  ", "_user_block"},
      {"linedef//\n", "linedef"},
      {"", ""},
      {"  ", ""},
      {"1thing ", ""},
      {"thing x ", ""},
      {"th// split\ning ", ""},
      {"/* block */ thing ", ""},
      {"thing // one\n// two\n", ""},
      {"thing / ", ""},
      {"thing /x\n", ""},
      {"x\\\\\n", ""},
      {"x/\\\n", ""},
      {"/\nthing ", ""},
      {"thing // a\n/", ""},
      {"thing // no line end", ""},
      {"\"thing\" ", ""},
      {std::string(70, ' ') + "thing ", ""},  // further than 64 bytes
  };
  for (const Case& c : cases) {
    for (size_t place = 0; place < 130; ++place) {
      const std::string text = std::string(place, ';') + c.header + "{ }";
      TextmapMasks masks(text);
      const size_t open = place + c.header.size();
      size_t name = 0;
      size_t nameEnd = 0;
      const bool plain = PlainHeader(masks, place, open, name, nameEnd);
      EXPECT_EQ(plain, !c.name.empty()) << c.header << " at " << place;
      if (!plain) continue;
      EXPECT_EQ(text.substr(name, nameEnd - name), c.name) << place;
      TextmapTokenizer tokens(text, place);
      const TextmapToken token = tokens.Next();
      EXPECT_EQ((std::pair{token.begin, token.end}), (std::pair{name, nameEnd})) << place;
      EXPECT_EQ(tokens.Next().begin, open) << c.header << " at " << place;
    }
  }
}

// Bodies made at random from pieces of text maps, damaged ones among them.
TEST(TextmapMasks, ARandomBodyIsReadAsTokenByTokenOrLeftToIt) {
  const std::vector<std::string_view> pieces{
      "x",       "type", "Type", " ",   "\n", "\0"sv, "=",  "=", ";", ";", "}", "{",  "\"",
      "\"a;}\"", "1",    "-2",   "1.5", "_",  "/",    "\\", "+", "a", "b", "0", "  ", ";\n"};
  std::mt19937 random(33);
  size_t plain = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text(random() % 70, ' ');
    text += '{';
    const size_t open = text.size();
    for (size_t count = random() % 40; count > 0; --count) text += pieces[random() % pieces.size()];
    if (random() % 2 == 0) text += "x = 1; type = 2; }";
    const PlainBody scanned = [&] {
      TextmapMasks masks(text);
      return ScanPlainBody(masks, open, "type");
    }();
    if (scanned.end != 0) ++plain;
    ExpectAgreement(text, open, "type", false);
  }
  EXPECT_GT(plain, 100u);  // the scan could tell often enough for this to test it
}

}  // namespace
}  // namespace cairnmill
