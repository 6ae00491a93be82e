// Reading one edited line of text from the keyboard, echoed on the console: the PC's
// line input as the name prompt uses it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace cairnmill {

// Reads keys until Enter and returns the text. The text starts at the cursor and is echoed
// there in the current colours; the cursor's visibility is left as the caller set it.
// Printable characters are inserted at the cursor (commas and double quotes are ordinary);
// Backspace, Delete, Left, Right, Home and End edit; a character that would make the text
// longer than `longest` is dropped, and every other key is ignored.
std::string ReadEditedLine(Console& console, Keyboard& keyboard, size_t longest);

}  // namespace cairnmill
