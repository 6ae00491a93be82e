// What the engines read a lump of a given name as, so that a `lump` line puts in what
// its name says. How to add a name: a row in the table of lump_kinds.cpp, and a row in
// the manual's table (cairnmill-build(1), --lump).
#pragma once

#include <string_view>

namespace cairnmill::media {

enum class LumpKind {
  kAny,        // read by no rule here: the file's kind decides, or it goes in as it is
  kPicture,    // a Doom picture: title, help and end screens, menu, status bar, intermission
  kSound,      // DS...: a DMX sound
  kPcSpeaker,  // DP...: a PC speaker sound (format 0)
  kMusic,      // D_...: MUS or MIDI
};

LumpKind KindOfLump(std::string_view name);

// "a picture", "a sound", ...: what the engines read it as, for messages.
const char* KindWords(LumpKind kind);

}  // namespace cairnmill::media
