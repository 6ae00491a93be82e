/*
 * Runs the tool once on a headless platform, keeps the console it painted at rest, and compares a
 * tmux pane with that copy cell by cell. ExpectRestingScreen drives it: it waits on the session
 * and hands the screens to Differences, where an empty string means a match. The Look turns each
 * console code into the character that kind of terminal shows and says which colours count.
 */
#include "e2e/resting_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "platform/cp437.h"
#include "platform/terminal/glyph_map.h"
#include "support/headless.h"

namespace cairnmill::e2e {

std::string Binary() {
  return std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill";
}

namespace {

// The line-drawing character that shows a code where the terminal draws lines from its
// alternate set: single lines for single and double ones, the board for shades.
char32_t AlternateLook(uint8_t code) {
  const std::optional<char> key = AcsKey(code);
  if (!key) return static_cast<char32_t>(cp437::ToAscii(code));
  static const std::string kKeys = "qxlkmjtuwvna0-.+,";
  // Character n here belongs to key n of kKeys, so the two strings change together: 'l' at index 2
  // gives U+250C.
  static const std::u32string kShown =
      U"\u2500\u2502\u250c\u2510\u2514\u2518\u251c\u2524\u252c\u2534\u253c\u2592\u2588\u2191\u2193"
      U"\u2192\u2190";
  return kShown[kKeys.find(*key)];
}

char32_t ExpectedCharacter(uint8_t code, Look::Glyphs glyphs) {
  switch (glyphs) {
    case Look::Glyphs::kUnicode:
      return cp437::ToUnicode(code);
    case Look::Glyphs::kAscii:
      return static_cast<char32_t>(cp437::ToAscii(code));
    case Look::Glyphs::kAlternate:
      return AlternateLook(code);
  }
  return U'?';
}

Console PaintRestingScreen() {
  HeadlessPlatform headless;
  AppState state;
  state.currentDirectory = "/";
  Console resting;
  // The console is copied before Alt-X ends the tool, which arrives here as ProcessExited; the
  // copy outlives the platform.
  headless.keyboard.Then([&] { resting = headless.console; }).PressAlt('x');
  try {
    RunTool(state, headless.platform);
  } catch (const ProcessExited&) {
  }
  return resting;
}

bool IsClockDigit(int row, int column) {
  // The time differs between the two runs, so the characters of these eight cells are not
  // compared, though their colours still are.
  return row == 1 && column >= 72 && column <= 79;
}

}  // namespace

const Console& HeadlessRestingScreen() {
  static const Console resting = PaintRestingScreen();
  return resting;
}

std::string Differences(const Screen& screen, const Console& expected, const Look& look) {
  std::ostringstream out;
  int count = 0;
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const ScreenCell& cell = screen.At(row, column);
      const uint8_t code = expected.CharAt(row, column);
      const uint8_t attribute = expected.AttrAt(row, column);
      const char32_t character = ExpectedCharacter(code, look.glyphs);
      int foreground = cell.foreground;
      // Bold yellow arrives as PC colour 6 and becomes 14 here, to match an attribute such as 0x1E
      // (14 on 1). The default, -1, stays as it is.
      if (look.boldIsBright && cell.bold && foreground >= 0 && foreground < 8) foreground += 8;
      const bool sameCharacter = IsClockDigit(row, column) || cell.character == character;
      // Where bold does not stand for brightness, a bold cell fails the colour comparison even if
      // its colour numbers are right.
      const bool sameBold = look.boldIsBright || !cell.bold;
      const bool unread = look.erasedBlanksUnread && code == ' ' && cell.character == U' ';
      const bool sameColours = look.monochrome || (sameBold && foreground == (attribute & 0x0F) &&
                                                   cell.background == (attribute >> 4));
      if (unread || (sameCharacter && sameColours)) {
        continue;
      }
      // Only the listing stops at 20; the count goes on so that the last line can give the total.
      if (++count <= 20) {
        out << row << "," << column << ": U+" << std::hex << uint32_t(cell.character) << " "
            << std::dec << cell.foreground << (cell.bold ? "b" : "") << " on " << cell.background
            << ", expected U+" << std::hex << uint32_t(character) << " " << std::dec
            << (attribute & 0x0F) << " on " << (attribute >> 4) << "\n";
      }
    }
  }
  if (count > 20) out << "... " << count << " cells in all\n";
  return out.str();
}

void ExpectRestingScreen(const TmuxSession& session, const Look& look) {
  const Console& expected = HeadlessRestingScreen();
  Screen last(session.Columns(), session.Rows());
  const bool shown = session.WaitFor(
      [&](const Screen& screen) { return Differences(screen, expected, look).empty(); },
      kDefaultTimeout, &last);
  EXPECT_TRUE(shown) << Differences(last, expected, look);
}

SessionOptions Tool(std::vector<std::string> environment) {
  SessionOptions options;
  options.command = {Binary()};
  options.environment = std::move(environment);
  return options;
}

}  // namespace cairnmill::e2e
