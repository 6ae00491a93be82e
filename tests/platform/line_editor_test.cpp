/*
 * Checks the one-line text entry by playing scripted keys into it on a headless console. The keys
 * are queued first and then consumed by ReadEditedLine, which returns the text at Enter. A table
 * compares many key sequences with the returned text; a second test looks at the screen between
 * keys, at the echo, the cursor column and the colours.
 */
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/headless.h"
#include "support/table_cases.h"

namespace cairnmill {
namespace {

struct EditCase {
  const char* what;
  std::function<void(ScriptedKeyboard&)> keys;  // Enter is pressed after them
  std::string expected;
};

// The limit the tests give the editor; any will do.
constexpr size_t kLongest = 39;

std::string Repeat(char c, int n) {
  return std::string(n, c);
}

const EditCase kCases[] = {
    {"plain text", [](ScriptedKeyboard& k) { k.Type("out.wad"); }, "out.wad"},
    {"empty entry", [](ScriptedKeyboard&) {}, ""},
    {"blanks are kept for the caller", [](ScriptedKeyboard& k) { k.Type("  a b  "); }, "  a b  "},
    {"commas and double quotes are ordinary", [](ScriptedKeyboard& k) { k.Type("a,\"b\",c"); },
     "a,\"b\",c"},
    {"backspace removes the character before the cursor",
     [](ScriptedKeyboard& k) { k.Type("abc").Press(ascii::kBackspace).Type("d"); }, "abd"},
    {"backspace at the start does nothing",
     [](ScriptedKeyboard& k) { k.Type("ab").PressExtended(scan::kHome).Press(ascii::kBackspace); },
     "ab"},
    {"left and insert in the middle",
     [](ScriptedKeyboard& k) { k.Type("ac").PressExtended(scan::kLeft).Type("b"); }, "abc"},
    {"left stops at the start, right at the end",
     [](ScriptedKeyboard& k) {
       // The second Left and the second Right have nowhere to go; if either moved the cursor or
       // wrapped, the result would not be "abc".
       k.Type("b").PressExtended(scan::kLeft).PressExtended(scan::kLeft).Type("a");
       k.PressExtended(scan::kRight).PressExtended(scan::kRight).Type("c");
     },
     "abc"},
    {"home and end",
     [](ScriptedKeyboard& k) {
       k.Type("bc").PressExtended(scan::kHome).Type("a").PressExtended(scan::kEnd).Type("d");
     },
     "abcd"},
    {"delete removes the character at the cursor, nothing at the end",
     [](ScriptedKeyboard& k) {
       // The first Delete comes with the cursor behind the 'c' and must remove nothing; the
       // second, after Home, takes the 'a'.
       k.Type("abc").PressExtended(scan::kDelete).PressExtended(scan::kHome);
       k.PressExtended(scan::kDelete);
     },
     "bc"},
    {"keys the editor does not use are ignored",
     [](ScriptedKeyboard& k) {
       k.Type("a").Press(ascii::kEscape).Press(ascii::kTab).Press(3).PressExtended(scan::kF1);
       k.PressExtended(scan::kUp).PressAlt('x').Press(0xB0).Type("b");
     },
     "ab"},
    {"at most 39 characters", [](ScriptedKeyboard& k) { k.Type(Repeat('x', 45)); },
     Repeat('x', 39)},
    {"a full line still edits",
     [](ScriptedKeyboard& k) {
       // The line is full, so the first 'y' is refused. Backspace at the start removes nothing,
       // Delete takes one 'x' and leaves 38, and the second 'y' then fits in front.
       k.Type(Repeat('x', 39)).PressExtended(scan::kHome).Type("y");
       k.Press(ascii::kBackspace).PressExtended(scan::kDelete).Type("y");
     },
     "y" + Repeat('x', 38)},
};

TEST(ReadEditedLineTest, KeysAgainstTheEnteredText) {
  testing::ForEachCase(kCases, [&](const EditCase& c) {
    HeadlessPlatform p;
    c.keys(p.keyboard);
    p.keyboard.Press(ascii::kEnter);
    p.console.MoveCursor(7, 13);
    EXPECT_EQ(ReadEditedLine(p.console, p.keyboard, kLongest), c.expected);
    // Keys left over would mean that the editor returned before it reached Enter.
    EXPECT_TRUE(p.keyboard.Finished());
  });
}

TEST(ReadEditedLineTest, EchoesAtTheCursorInTheCurrentColoursAndBlanksWhatWasRemoved) {
  HeadlessPlatform p;
  p.console.SetColors(2, 4);
  // The '#' signs cover columns 10 to 29, so the entry at column 13 has them on both sides: a cell
  // blanked by the editor can be told from one it never touched.
  p.console.WriteAt(7, 10, std::string(20, '#'));
  p.console.SetColors(15, 0);
  p.console.Locate(7, 13, true);
  // The checks have to run between keys, since the later ones change this text. Four characters
  // from column 13 leave the cursor at 17.
  p.keyboard.Type("abcd").Then([&] {
    EXPECT_EQ(p.TextAt(7, 10, 10), "###abcd###");
    EXPECT_EQ(p.console.CursorColumn(), 17);
  });
  // Delete pulls the rest to the left, so column 16 must be blanked or the old 'd' would stay.
  p.keyboard.PressExtended(scan::kHome).PressExtended(scan::kDelete).Then([&] {
    EXPECT_EQ(p.TextAt(7, 10, 10), "###bcd ###");
    EXPECT_EQ(p.console.CursorColumn(), 13);
  });
  p.keyboard.PressExtended(scan::kRight).Then([&] { EXPECT_EQ(p.console.CursorColumn(), 14); });
  p.keyboard.Press(ascii::kEnter);
  EXPECT_EQ(ReadEditedLine(p.console, p.keyboard, kLongest), "bcd");
  // Column 16 is included although it ends up blank: it was written in the entry's colours, 15 on
  // 0, which is 0x0F. The '#' cells keep 2 on 4, which is 4 * 16 + 2 = 0x42.
  for (int c = 13; c <= 16; ++c) EXPECT_EQ(p.console.AttrAt(7, c), 0x0F) << c;
  EXPECT_EQ(p.console.AttrAt(7, 17), 0x42);  // never written: a text shown there never grew
  EXPECT_TRUE(p.console.CursorVisible());
}

}  // namespace
}  // namespace cairnmill
