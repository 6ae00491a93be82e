// Signals while the tool owns the terminal. SIGINT, SIGTERM and SIGHUP only leave a note
// that the next wait for a key acts on, so the terminal is handed back from ordinary code;
// a second one while the first is still pending ends the tool from the handler. SIGWINCH
// and SIGCONT leave notes for the display. Fatal signals hand the terminal back from the handler,
// with what was prepared at start-up, and then take their default action.
#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace cairnmill {

// Records what hands the terminal back from a signal handler: the bytes that reset the
// screen and the terminal modes to restore. Call before InstallSignalHandlers.
void PrepareEmergencyReset(std::string_view resetSequence, const termios* savedModes);
void InstallSignalHandlers();
// Has a stop (Ctrl+Z) write the first bytes before whatever handled it so far (ncurses'
// own handler, which leaves the screen and stops the process) takes over, and the second
// once that returns, when the process goes on. Call once the screen is set up;
// RemoveSignalHandlers puts the earlier handler back.
void InstallStopHandler(std::string_view bytesBeforeStop, std::string_view bytesAfterStop);
// Puts back the handlers that were there before InstallSignalHandlers.
void RemoveSignalHandlers();

// The ending signal that arrived, or 0.
int PendingEndingSignal();
enum class ResizeNote {
  kNone,
  kAsked,         // a SIGWINCH sent by a process: the size may be as it was
  kFromTerminal,  // sent by the kernel as the terminal's size was set: repaint it all
};
// Whether a SIGWINCH came since the last call, and from where.
ResizeNote TakeResizeNote();
// Whether the process was continued (after a stop) since the last call.
bool TakeContinueNote();

// Sleeps until `fd` has input, a handled signal arrives or the timeout passes (none:
// no limit), without missing a signal that comes just before the sleep. Returns whether
// input is waiting.
bool WaitForReadable(int fd, std::optional<std::chrono::milliseconds> timeout);

// Writes the prepared reset and restores the saved modes; async-signal-safe.
void EmergencyReset();

}  // namespace cairnmill
