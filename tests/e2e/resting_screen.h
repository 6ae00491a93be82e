// The resting main screen of the real binary in tmux, compared cell by cell with a headless
// run of the same code, for each kind of terminal.
#pragma once

#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "platform/console.h"

namespace cairnmill::e2e {

std::string Binary();

// How the terminal is expected to show the console.
struct Look {
  enum class Glyphs { kUnicode, kAscii, kAlternate };
  Glyphs glyphs = Glyphs::kUnicode;
  bool boldIsBright = false;  // an 8-colour terminal: bright foregrounds come as bold
  // A terminal that erases in the background colour (bce): ncurses clears runs of blanks
  // with erase sequences, and capture-pane does not report the colours of erased cells.
  bool erasedBlanksUnread = false;
  bool monochrome = false;  // no colours at all: only the characters are compared
};

// The resting main screen as the headless platform paints it.
const Console& HeadlessRestingScreen();

// Every cell that differs from the console, as "row,column: ..." lines (at most 20).
std::string Differences(const Screen& screen, const Console& expected, const Look& look);

// Waits until the pane shows the resting screen; fails the test with the differences.
void ExpectRestingScreen(const TmuxSession& session, const Look& look = {});

SessionOptions Tool(std::vector<std::string> environment = {"LC_ALL=C.UTF-8"});

}  // namespace cairnmill::e2e
