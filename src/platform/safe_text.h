// Names and messages as they reach a terminal: a file or lump name from a slot file may
// hold ESC, BEL or a line break, which must not act on the terminal or split a line.
// --json output is the exception: JSON escapes them itself.
#pragma once

#include <string>
#include <string_view>

namespace cairnmill {

// `name` as it stands when every byte prints; otherwise quoted as coreutils quotes a file
// name in its messages ("shell-escape"): 'tab'$'\t''here.wad', a quote as '\'', and each
// control byte, C1 control and byte that is not UTF-8 as $'\n', $'\033', $'\351'.
std::string QuotedName(std::string_view name);

// `text` with every byte that would not print shown as its C escape (\n, \033), for the
// parts of a message that are not quoted names; printable text stays as it is.
std::string SafeText(std::string_view text);

// A quoted level name as a slot gives it: "Big \"One\"", with its control bytes escaped.
std::string SlotQuoted(std::string_view name);

// The length of the well-formed UTF-8 sequence at the start of `bytes` (1 for ASCII), or
// 0: no overlong forms, no surrogates, nothing above U+10FFFF.
size_t Utf8SequenceLength(std::string_view bytes);

}  // namespace cairnmill
