/*
 * Checks reading, quoting and writing of UMAPINFO text, and which properties may be written at
 * all. Parse gives either a document, made of map entries whose properties each hold a list of
 * values, or an error with its place. What Quote and Write produce goes back through Parse and
 * must give the same values, so the escapes of the two sides have to change together.
 */
#include "wad/umapinfo/umapinfo_document.h"

#include <gtest/gtest.h>

namespace cairnmill::umapinfo {
namespace {

Value S(std::string text) {
  return Value::String(std::move(text));
}
// A number is held as its text, so "-30" and "1.5" are compared as spelled, with no rounding.
Value N(std::string text) {
  return Value{Value::Kind::kNumber, std::move(text)};
}
Value I(std::string text) {
  return Value::Identifier(std::move(text));
}

struct ParseCase {
  const char* text;
  std::vector<MapEntry> expected;
};

// Empty text is a document without entries, not an error. No mark ends a property: a comma after a
// value brings another value, and anything else starts the next key or closes the block, as where
// partime follows "two". The escapes \x41 and \101 are hexadecimal and octal for the same letter,
// A.
TEST(UmapinfoParse, ReadsTheGrammar) {
  const ParseCase cases[] = {
      {"", {}},
      {"MAP E1M1 { }", {{"E1M1", {}}}},
      {"map e1m1 {levelname=\"Hangar\"}", {{"E1M1", {{"levelname", {S("Hangar")}}}}}},
      // Identifiers are case-insensitive; strings keep their case.
      {"Map MAP07 { LevelName = \"Dead Simple\" EndGame = TRUE }",
       {{"MAP07", {{"levelname", {S("Dead Simple")}}, {"endgame", {I("true")}}}}}},
      {"MAP E1M1 { intertext = \"one\",\n  \"two\" partime = -30 }",
       {{"E1M1", {{"intertext", {S("one"), S("two")}}, {"partime", {N("-30")}}}}}},
      {"MAP MAP01 { bossaction = Fatso, 38, 666 }",
       {{"MAP01", {{"bossaction", {I("fatso"), N("38"), N("666")}}}}}},
      // Escapes as the engines undo them.
      {R"(MAP E1M1 { levelname = "a \"q\" b\\c\n\x41\101" })",
       {{"E1M1", {{"levelname", {S("a \"q\" b\\c\nAA")}}}}}},
      {"// comment\nMAP E1M1 /* block\n comment */ { label = clear } MAP E1M2 {}",
       {{"E1M1", {{"label", {I("clear")}}}}, {"E1M2", {}}}},
      {"MAP E1M1 { custom = 1.5, ident, \"s\" }",
       {{"E1M1", {{"custom", {N("1.5"), I("ident"), S("s")}}}}}},
  };
  for (const ParseCase& c : cases) {
    const ParseOutcome outcome = Parse(c.text);
    // The error is looked into only when the check fails, which is when there is no document and
    // an error should be there to describe.
    ASSERT_TRUE(outcome.document) << c.text << ": " << outcome.error->Describe();
    EXPECT_EQ(outcome.document->entries, c.expected) << c.text;
  }
}

struct ErrorCase {
  const char* text;
  int line;
  int column;
  const char* message;
};

// Lines and columns count from 1 and point at the start of what is wrong. An open string is
// reported at its opening quote, column 24, not where the text ends. A missing '}' is reported one
// past the last character: the text has 26, so column 27. For "- x" the place is the x where a
// digit was due, not the minus.
TEST(UmapinfoParse, ReportsWhereTheTextIsWrong) {
  const ErrorCase cases[] = {
      {"MAP E1M1 { levelname = \"open", 1, 24, "unterminated string"},
      {"MAP E1M1 {\n levelname \"x\" }", 2, 12, "expected '='"},
      {"MAP E1M1 { levelname = }", 1, 24, "expected a value"},
      {"MAP E1M1 { levelname = \"x\"", 1, 27, "expected '}'"},
      {"MAPS E1M1 {}", 1, 1, "expected MAP"},
      {"MAP HANGAR {}", 1, 5, "not a map name: HANGAR"},
      {"MAP E1M1 levelname", 1, 10, "expected '{'"},
      {"MAP E1M1 { partime = - x }", 1, 24, "expected a number"},
      {"{}", 1, 1, "expected MAP"},
  };
  for (const ErrorCase& c : cases) {
    const ParseOutcome outcome = Parse(c.text);
    ASSERT_FALSE(outcome.document) << c.text;
    ASSERT_TRUE(outcome.error) << c.text;
    EXPECT_EQ(outcome.error->line, c.line) << c.text;
    EXPECT_EQ(outcome.error->column, c.column) << c.text;
    EXPECT_EQ(outcome.error->message, c.message) << c.text;
  }
}

TEST(UmapinfoWrite, QuotesWhatTheScannerWouldMisread) {
  // The bell case is joined from two literals because C++ would take \x07A as one escape. The
  // parser must instead stop after two hexadecimal digits, or the quoted \x07A would read back as
  // a single character and lose its A.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"two\nlines\ttab", R"("two\nlines\ttab")"},
      {std::string("bell\x07") + "A", R"("bell\x07A")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},  // UTF-8 bytes pass as they are
  };
  for (const auto& [text, quoted] : cases) {
    EXPECT_EQ(Quote(text), quoted);
    // What is written reads back as it was.
    const ParseOutcome back = Parse("MAP E1M1 { levelname = " + quoted + " }");
    // Stops the test here on failure, because the next line indexes into the document unchecked.
    ASSERT_TRUE(back.document) << quoted;
    EXPECT_EQ(back.document->entries[0].properties[0].values[0].text, text);
  }
}

TEST(UmapinfoWrite, RoundTripsEveryKindOfValue) {
  const char* text =
      "MAP E1M1 { levelname = \"A \\\"B\\\"\" label = clear next = \"E1M2\" partime = 120\n"
      "  intertext = \"one\", \"two\" bossaction = BaronOfHell, 38, 666 nointermission = true\n"
      "  episode = \"M_EPI1\", \"Knee\", \"k\" custom = -1.5 }\nMAP E1M2 { }";
  const ParseOutcome first = Parse(text);
  ASSERT_TRUE(first.document);
  const std::string written = Write(*first.document);
  const ParseOutcome second = Parse(written);
  ASSERT_TRUE(second.document) << written << second.error->Describe();
  // Documents are compared, not texts, since the writer sets its own layout and need not give back
  // the spacing of the input.
  EXPECT_EQ(second.document->entries, first.document->entries) << written;
  // Writing what was read back must change nothing more, so a file saved again and again stays the
  // same.
  EXPECT_EQ(Write(*second.document), written);
}

TEST(UmapinfoWrite, WritesOneKeyALine) {
  // Two entries, to show the blank line that goes between them but not after the last.
  Document document{{{"E1M1", {{"levelname", {S("Hangar")}}, {"next", {S("E1M3")}}}},
                     {"E1M3", {{"partime", {N("30")}}}}}};
  EXPECT_EQ(Write(document),
            "MAP E1M1\n{\n  levelname = \"Hangar\"\n  next = \"E1M3\"\n}\n"
            "\nMAP E1M3\n{\n  partime = 30\n}\n");
}

// Inexpressible gives a value when it refuses a property and none when it accepts, hence the
// negation where the cases are checked.
struct ExpressibleCase {
  Property property;
  bool expressible;
};

// Each key has its own rule. Names of lumps are refused past eight characters, as D_LONGNAME and
// M_EPISODE1 are with ten. The word clear suits label, intertext and bossaction but not levelname.
// A bossaction other than clear needs all three values, and partime takes no fraction. A key not
// known, such as somethingnew, passes with mixed values. The string with a zero byte is given its
// length, as it would otherwise end at "a" and be accepted.
TEST(UmapinfoKeys, RefusesWhatTheEnginesWouldReject) {
  const ExpressibleCase cases[] = {
      {{"levelname", {S("Hangar")}}, true},
      {{"levelname", {S(std::string("a\0b", 3))}}, false},
      {{"levelname", {I("clear")}}, false},
      {{"label", {I("clear")}}, true},
      {{"music", {S("D_E1M1")}}, true},
      {{"music", {S("D_LONGNAME")}}, false},
      {{"skytexture", {S("SKY1"), S("SKY2")}}, false},
      {{"next", {S("MAP07")}}, true},
      {{"next", {S("HANGAR")}}, false},
      {{"endgame", {I("true")}}, true},
      {{"endgame", {N("1")}}, false},
      {{"partime", {N("120")}}, true},
      {{"partime", {N("1.5")}}, false},
      {{"intertext", {S("a"), S("b")}}, true},
      {{"intertext", {I("clear")}}, true},
      {{"intertext", {S("a"), N("2")}}, false},
      {{"episode", {S("M_EPI1"), S("Name"), S("n")}}, true},
      {{"episode", {S("M_EPISODE1")}}, false},
      {{"bossaction", {I("cyberdemon"), N("52"), N("0")}}, true},
      {{"bossaction", {I("clear")}}, true},
      {{"bossaction", {I("cyberdemon"), N("52")}}, false},
      {{"somethingnew", {N("3"), I("x")}}, true},
  };
  for (const ExpressibleCase& c : cases) {
    EXPECT_EQ(!Inexpressible(c.property).has_value(), c.expressible) << c.property.key;
  }
}

TEST(UmapinfoDocument, TheLastEntryOfAMapCounts) {
  const ParseOutcome outcome =
      Parse("MAP E1M1 { levelname = \"first\" } MAP e1m1 { levelname = \"second\" }");
  ASSERT_TRUE(outcome.document);
  // The lookup ignores case as well: both entries are for E1M1, and the later one must be found.
  const MapEntry* entry = outcome.document->Find("e1m1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Find("levelname")->values[0].text, "second");
  // A map without an entry gives a null pointer, so callers have to check before using the result.
  EXPECT_EQ(outcome.document->Find("E1M2"), nullptr);
}

}  // namespace
}  // namespace cairnmill::umapinfo
