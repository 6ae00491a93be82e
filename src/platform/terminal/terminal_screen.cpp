#include "platform/terminal/terminal_screen.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_options.h"
#include "platform/terminal/terminal_signals.h"

namespace cairnmill {
namespace {

// xterm's metaSendsEscape (1036) and altSendsEscape (1039): Alt+letter then comes as ESC
// and the letter, not as the letter with its top bit set (a non-ASCII character). The
// user's own setting is saved first and put back at the end.
constexpr std::string_view kSaveMetaModes = "\x1b[?1036;1039s";
constexpr std::string_view kSetMetaModes = "\x1b[?1036;1039h";
constexpr std::string_view kRestoreMetaModes = "\x1b[?1036;1039r";

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// What puts the screen right from a signal handler, where ncurses cannot be called:
// plain colours, the cursor shown, the normal screen back.
std::string ResetSequence() {
  return std::string(kRestoreMetaModes) + Capability("sgr0") + Capability("cnorm") +
         Capability("rmcup") + "\r\n";
}

// Ctrl+S and Ctrl+Q are keys here, not flow control, and Ctrl+V and Ctrl+O are not
// special; Ctrl+C and Ctrl+Z keep their signals.
void TakeControlKeys() {
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();  // ncurses puts these modes back after a suspend
}

void OnTerminate() {
  // An exception nobody caught: give the terminal back before the message.
  EmergencyReset();
  if (const std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "cairnmill: %s\n", e.what());
    } catch (...) {
      std::fputs("cairnmill: unexpected error\n", stderr);
    }
  }
  std::abort();
}

}  // namespace

TerminalScreen::TerminalScreen() {
  std::setlocale(LC_ALL, "");
  const std::string codeset = nl_langinfo(CODESET);
  unicode_ = CodesetIsUtf8(codeset);
  highBytes_ = HighBytesOfCodeset(codeset);
  escDelay_ = cairnmill::EscDelay(std::getenv("ESCDELAY"));

  termios saved;
  const bool haveSaved = tcgetattr(STDIN_FILENO, &saved) == 0;
  // Our handlers go in first, so ncurses does not put in its own for these signals.
  PrepareEmergencyReset("", haveSaved ? &saved : nullptr);
  InstallSignalHandlers();
  std::set_terminate(OnTerminate);

  const char* term = std::getenv("TERM");
  const std::string cannotUse =
      std::string("cannot use the terminal type \"") + (term ? term : "") + "\"";
  SCREEN* screen = newterm(nullptr, output_.CursesStream(), stdin);
  if (screen == nullptr) {
    RemoveSignalHandlers();
    throw std::runtime_error(cannotUse);
  }
  set_term(screen);
  // A terminal that cannot move its cursor (such as "dumb") would show a jumble.
  if (Capability("cup").empty()) {
    endwin();
    delscreen(screen);
    RemoveSignalHandlers();
    throw std::runtime_error(cannotUse);
  }
  open_ = true;
  PrepareEmergencyReset(ResetSequence(), haveSaved ? &saved : nullptr);
  output_.SendNow(std::string(kSaveMetaModes) + std::string(kSetMetaModes));
  // The shell gets its own Alt modes back while the tool is stopped, and ours after; the
  // user may have changed them at the shell meanwhile, so they are saved again first and
  // what the tool puts back at the end is the shell's latest. Plain colours too: a frame's
  // colours may still be in force (frame_output.h).
  InstallStopHandler(std::string(kRestoreMetaModes) + Capability("sgr0"),
                     std::string(kSaveMetaModes) + std::string(kSetMetaModes));
  canHideCursor_ = !Capability("civis").empty();

  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // keys are decoded from the bytes, not by ncurses
  intrflush(stdscr, FALSE);
  typeahead(-1);  // a key typed meanwhile must not cut a frame short
  set_escdelay(static_cast<int>(escDelay_.count()));
  TakeControlKeys();

  if (has_colors()) {
    start_color();
    colours_ = COLORS;
    colourClass_ = ColourClassOf(COLORS, tigetflag("RGB") > 0);
    colourPairs_ = COLOR_PAIRS;
    // Pair 0 shows 7 on 0 when there are too few pairs to leave it out.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  }
}

TerminalScreen::~TerminalScreen() {
  Restore();
}

void TerminalScreen::Restore() {
  if (!open_) return;
  open_ = false;
  output_.SettleColours();  // ncurses thinks the colours plain: make them so
  curs_set(1);
  attrset(A_NORMAL);
  refresh();
  endwin();
  std::fflush(stdout);
  output_.SendNow(kRestoreMetaModes);
  RemoveSignalHandlers();
}

void TerminalScreen::Resume() {
  if (!open_) return;
  // Whoever stopped the tool may have put the terminal in its own modes meanwhile.
  reset_prog_mode();
  output_.ForgetColours();  // the stop put plain colours back
  // Set, not saved: after a Ctrl+Z the stop handler saved the shell's anew, and a stop from
  // outside (SIGSTOP) never handed them back, so the saved ones are still the user's.
  output_.SendNow(kSetMetaModes);
  clearok(curscr, TRUE);
}

bool TerminalScreen::SizeDiffersFromShown() const {
  winsize size{};
  if (!open_ || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_row != LINES || size.ws_col != COLS;
}

bool TerminalScreen::ApplyResize() {
  if (!open_) return false;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  if (size.ws_row == LINES && size.ws_col == COLS) return false;
  resize_term(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  return true;
}

int TerminalScreen::Columns() const {
  return open_ ? COLS : 0;
}
int TerminalScreen::Rows() const {
  return open_ ? LINES : 0;
}

}  // namespace cairnmill
