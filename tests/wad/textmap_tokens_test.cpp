/*
 * Checks how a text map is cut into tokens and that text which stops inside a string or comment is
 * reported as damage. A token is a kind and a place in the text, so the tests pass the same text
 * again to In() or Unquoted() to get its spelling.
 */
#include "wad/textmap_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace cairnmill {
namespace {

using Kind = TextmapToken::Kind;
using namespace std::string_view_literals;

// A token with its text copied out, so that whole lists can be compared and a token's place does
// not matter.
struct Spelled {
  Kind kind;
  std::string text;
  friend bool operator==(const Spelled&, const Spelled&) = default;
};

// Collects tokens until the end token, which is not part of the list. Damaged text makes Next()
// throw out of here.
std::vector<Spelled> TokensOf(std::string_view text) {
  TextmapTokenizer tokens(text);
  std::vector<Spelled> spelled;
  for (TextmapToken token = tokens.Next(); token.kind != Kind::kEnd; token = tokens.Next())
    spelled.push_back({token.kind, std::string(token.In(text))});
  return spelled;
}

// The text map's tokens as both readers of it see them: places in the text, so a string
// keeps its quotes and escapes, and a sign starts a number.
TEST(TextmapTokens, SplitsTheTextWhereBothReadersNeedIt) {
  struct Case {
    const char* text;
    std::vector<Spelled> tokens;
  };
  const std::vector<Case> cases{
      {"thing{type=-16;x=1.5e3;}",
       {{Kind::kIdentifier, "thing"},
        {Kind::kPunctuation, "{"},
        {Kind::kIdentifier, "type"},
        {Kind::kPunctuation, "="},
        {Kind::kNumber, "-16"},
        {Kind::kPunctuation, ";"},
        {Kind::kIdentifier, "x"},
        {Kind::kPunctuation, "="},
        {Kind::kNumber, "1.5e3"},
        {Kind::kPunctuation, ";"},
        {Kind::kPunctuation, "}"}}},
      {"texturetop = \"A\\\"B } ;\";",
       {{Kind::kIdentifier, "texturetop"},
        {Kind::kPunctuation, "="},
        {Kind::kString, "\"A\\\"B } ;\""},
        {Kind::kPunctuation, ";"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokensOf(c.text), c.tokens) << c.text;
  // Comments, blanks and zero bytes lie between tokens.
  EXPECT_EQ(TokensOf("// line\n/* block\n */ \0\0 user_x"sv),
            (std::vector<Spelled>{{Kind::kIdentifier, "user_x"}}));
  // The token itself spans the outer quotes and the backslash; Unquoted() drops both and keeps the
  // inner quote.
  const std::string_view quoted = "\"zd\\\"oom\"";
  EXPECT_EQ(TextmapTokenizer(quoted).Next().Unquoted(quoted), "zd\"oom");
}

TEST(TextmapTokens, TextEndingInAStringOrCommentIsDamage) {
  // In the second text the last quote is escaped, so the string is still open when the text ends.
  for (const std::string_view text : {"a = \"open", "a = \"open\\\"", "a = 1; /* open"}) {
    TextmapTokenizer tokens(text);
    try {
      // Valid tokens come out before the damage, so the loop has to run on until Next() throws.
      // Reaching the end token means the damage was missed.
      while (tokens.Next().kind != Kind::kEnd) {
      }
      ADD_FAILURE() << text;
    } catch (const TextmapError& error) {
      EXPECT_EQ(error.Kind(), WadErrorKind::kDamaged) << text;
    }
  }
}

}  // namespace
}  // namespace cairnmill
