// DEHACKED patches read as the changes they make and merged: what each change is named
// by, patches of different changes merged into one that holds them all, the same change
// kept once, and the first thing two patches change otherwise named with both sources.
#include "wad/dehacked_patch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cairnmill {
namespace {

const char kBlob[] =
    "Patch File for DeHackEd v3.0\n"
    "# made for the blob\n"
    "Doom version = 21\n"
    "Patch format = 6\n"
    "\n"
    "Thing 12 (Imp)\n"
    "ID # = 20001\n"
    "Hit points = 99\n"
    "\n"
    "Frame 200\r\n"
    "Duration = 4\r\n"
    "\n"
    "Text 6 6\n"
    "E1M1: Blob!!\n"
    "[CODEPTR]\n"
    "FRAME 300 = Scream\n"
    "[STRINGS]\n"
    "HUSTR_E1M1 = Blob Land\n"
    "[PARS]\n"
    "par 1 1 30\n";

std::vector<std::string> Changed(const DehackedPatch& patch) {
  std::vector<std::string> what;
  for (const DehackedChange& change : patch.changes) what.push_back(change.what);
  return what;
}

TEST(DehackedPatch, EachChangeIsNamedByWhatItChanges) {
  const DehackedPatch patch = ReadDehackedPatch(kBlob);
  EXPECT_EQ(Changed(patch),
            (std::vector<std::string>{"Thing 12", "Frame 200", "Text E1M1: ", "[CODEPTR] FRAME 300",
                                      "[STRINGS] HUSTR_E1M1", "[PARS] par 1 1"}));
  EXPECT_EQ(patch.header,
            "Patch File for DeHackEd v3.0\n# made for the blob\nDoom version = 21\nPatch format = "
            "6\n\n");
  EXPECT_EQ(patch.changes[0].text, "Thing 12 (Imp)\nID # = 20001\nHit points = 99\n");
  EXPECT_EQ(patch.changes[2].text, "Text 6 6\nE1M1: Blob!!\n");
}

TEST(DehackedPatch, PatchesOfDifferentChangesMergeAndTheSameChangeClashes) {
  const std::string other =
      "Patch File for DeHackEd v3.0\nDoom version = 21\n\nThing 13 (Demon)\nID # = 20002\n\n"
      "[CODEPTR]\nFRAME 301 = Pain\n[STRINGS]\nHUSTR_E1M1 = Blob Land\n";
  const std::string merged = MergeDehacked({{"a.wad", kBlob}, {"b.wad", other}});
  // What both change alike is held once; a section's lines from both stay in one section.
  EXPECT_EQ(Changed(ReadDehackedPatch(merged)),
            (std::vector<std::string>{"Thing 12", "Frame 200", "Text E1M1: ", "Thing 13",
                                      "[CODEPTR] FRAME 300", "[CODEPTR] FRAME 301",
                                      "[STRINGS] HUSTR_E1M1", "[PARS] par 1 1"}));
  EXPECT_TRUE(merged.starts_with("Patch File for DeHackEd v3.0\n# made for the blob\n"));
  EXPECT_NE(merged.find("Thing 13 (Demon)\nID # = 20002\n\n"), std::string::npos) << merged;

  const struct {
    const char* patch;
    const char* what;
  } clashes[] = {
      {"Thing 12 (Imp)\nID # = 20009\n", "Thing 12"},
      {"Frame 200\nDuration = 8\n", "Frame 200"},
      {"[CODEPTR]\nFRAME 300 = Pain\n", "[CODEPTR] FRAME 300"},
      {"[STRINGS]\nhustr_e1m1 = Other Land\n", "[STRINGS] HUSTR_E1M1"},
      {"Text 6 5\nE1M1: Hut!\n", "Text E1M1: "},
      {"[PARS]\npar 1 1 45\n", "[PARS] par 1 1"},
  };
  for (const auto& c : clashes) {
    try {
      MergeDehacked({{"a.wad", kBlob}, {"b.wad", c.patch}});
      ADD_FAILURE() << c.what << " merged";
    } catch (const DehackedClash& clash) {
      EXPECT_EQ(std::string(clash.what()), std::string("the DEHACKED patches of a.wad and b.wad "
                                                       "both change ") +
                                               c.what +
                                               ", otherwise: a pack can carry only one of them");
    }
  }
  // Alike, whatever the blanks and case of its lines: no clash.
  EXPECT_NO_THROW(MergeDehacked(
      {{"a.wad", kBlob}, {"b.wad", "thing 12 (imp)\n  id # = 20001\nhit points = 99\n"}}));
}

TEST(DehackedPatch, WordsAreTheNamesAPatchMayGive) {
  EXPECT_EQ(DehackedWords("[SPRITES]\nSP00 = BLOB\n[SOUNDS]\nsp01=blobsnd\n"),
            (std::set<std::string>{"BLOB", "BLOBSND", "SP00", "SP01", "SOUNDS", "SPRITES"}));
}

}  // namespace
}  // namespace cairnmill
