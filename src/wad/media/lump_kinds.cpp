#include "wad/media/lump_kinds.h"

#include <array>
#include <cctype>

namespace cairnmill::media {

namespace {

struct NameRule {
  std::string_view start;  // the name, or how it starts
  bool whole;              // the name itself, not only its start
  LumpKind kind;
};

// Doom's and Doom II's own names, as their engines look them up.
constexpr std::array kRules = {
    NameRule{"TITLEPIC", true, LumpKind::kPicture}, NameRule{"INTERPIC", true, LumpKind::kPicture},
    NameRule{"CREDIT", true, LumpKind::kPicture},   NameRule{"HELP", true, LumpKind::kPicture},
    NameRule{"HELP1", true, LumpKind::kPicture},    NameRule{"HELP2", true, LumpKind::kPicture},
    NameRule{"VICTORY2", true, LumpKind::kPicture}, NameRule{"BOSSBACK", true, LumpKind::kPicture},
    NameRule{"PFUB1", true, LumpKind::kPicture},    NameRule{"PFUB2", true, LumpKind::kPicture},
    NameRule{"STBAR", true, LumpKind::kPicture},    NameRule{"STARMS", true, LumpKind::kPicture},
    NameRule{"M_", false, LumpKind::kPicture},       // the menu
    NameRule{"WI", false, LumpKind::kPicture},       // the intermission screens
    NameRule{"CWILV", false, LumpKind::kPicture},    // Doom II's level names
    NameRule{"BRDR_", false, LumpKind::kPicture},    // the border round a small view
    NameRule{"AMMNUM", false, LumpKind::kPicture},   // the status bar's ammunition digits
    NameRule{"STT", false, LumpKind::kPicture},      // its large digits, % and -
    NameRule{"STYSNUM", false, LumpKind::kPicture},  // its small yellow digits
    NameRule{"STGNUM", false, LumpKind::kPicture},   // its small grey digits
    NameRule{"STKEYS", false, LumpKind::kPicture},   // its keys
    NameRule{"STF", false, LumpKind::kPicture},      // its faces and their backgrounds
    NameRule{"STCFN", false, LumpKind::kPicture},    // the heads-up font
    NameRule{"STPB", false, LumpKind::kPicture},     // the players' colours
    NameRule{"STDISK", true, LumpKind::kPicture},   NameRule{"STCDROM", true, LumpKind::kPicture},
    NameRule{"DSDHACKED", true, LumpKind::kAny},  // DSDA-Doom's patch text, no sound
    NameRule{"DS", false, LumpKind::kSound},        NameRule{"DP", false, LumpKind::kPcSpeaker},
    NameRule{"D_", false, LumpKind::kMusic},
};

// END0 to END6: the pictures of Doom's bunny ending (ENDOOM, the text screen, is none).
bool IsEndPicture(std::string_view name) {
  return name.size() == 4 && name.starts_with("END") && std::isdigit(uint8_t(name[3]));
}

}  // namespace

LumpKind KindOfLump(std::string_view name) {
  if (IsEndPicture(name)) return LumpKind::kPicture;
  for (const NameRule& rule : kRules) {
    if (rule.whole ? name == rule.start : name.starts_with(rule.start)) return rule.kind;
  }
  return LumpKind::kAny;
}

const char* KindWords(LumpKind kind) {
  switch (kind) {
    case LumpKind::kPicture:
      return "a picture";
    case LumpKind::kSound:
      return "a sound";
    case LumpKind::kPcSpeaker:
      return "a PC speaker sound";
    case LumpKind::kMusic:
      return "music";
    case LumpKind::kAny:
      break;
  }
  return "a lump";
}

}  // namespace cairnmill::media
