// The recipe's import lines as a slot file and the command line write them, and a slot
// file that holds them written back by the interactive tool with them kept.
#include "wad/import_lines.h"

#include <gtest/gtest.h>

#include "support/table_cases.h"
#include "wad/slot_file.h"

namespace cairnmill {
namespace {

using testing::ForEachCase;

// Each row goes through one of the two readers and is then judged by the same checks, so a slot
// file's line and an option are held to one spelling and one written form.
TEST(ImportLines, SlotFileLinesAndOptionsReadAlike) {
  struct Case {
    const char* what;
    std::string line;  // a slot file's line, or "--option value"
    bool isImport;
    // When a line was read this is its whole text; an error is only searched for these words. An
    // empty string is found in any text, so for the rows that are no import it is isImport that
    // tells.
    std::string expected;  // the line as written back, or the error
  };
  const Case cases[] = {
      {"a lump", "lump TITLEPIC = art/title.png", true, "lump TITLEPIC = art/title.png"},
      {"names upper-cased, blanks and tabs around", "flat\tmyflat1   =\t a b.png", true,
       "flat MYFLAT1 = a b.png"},
      {"a texture's patch upper-cased", "texture MyWall = mywall1", true,
       "texture MYWALL = MYWALL1"},
      {"a sky for a slot", "sky e1m1 = sky.png", true, "sky E1M1 = sky.png"},
      {"'=' in the file name", "patch P = a=b.png", true, "patch P = a=b.png"},
      {"an option", "--lump DSPISTOL=sfx/p.wav", true, "lump DSPISTOL = sfx/p.wav"},
      {"an option's texture", "--texture T=P1", true, "texture T = P1"},
      {"a slot line is none", "E1M1=maps.wad", false, ""},
      {"a word without a blank after it is none", "lumpy = x", false, ""},
      {"no '='", "lump TITLEPIC title.png", true, "lump line without '='"},
      {"a name of nine", "lump TITLEPIC9 = x.png", true, "the name TITLEPIC9 is longer than 8"},
      {"no file", "patch P =", true, "patch P needs a file"},
      {"no name", "lump = x.png", true, "lump: no name"},
      {"a sky for no slot", "sky E1M0 = x.png", true, "sky needs a slot (ExMy or MAPxx)"},
      {"an option without '='", "--sky E1M1", true, "--sky needs NAME=FILE"},
      {"another option is none", "--iwad x", false, ""},
      {"a quoted name keeps its case", "lump \"Mixed\" = x.lmp", true, "lump \"Mixed\" = x.lmp"},
      {"a quoted name holds blanks, '=', quotes and any byte", "lump  \"a =\\x1b\\\"\" = f", true,
       "lump \"a =\\x1B\\\"\" = f"},
      {"a quoted name that needs no quotes is written plain", "lump \"TITLEPIC\" = t.png", true,
       "lump TITLEPIC = t.png"},
      {"a quoted name not closed", "lump \"abc = x", true, "is no quoted name"},
      {"an escape the names do not know", "lump \"a\\q\" = x", true, "is no quoted name"},
      {"a quoted name of nine", "lump \"abcdefghi\" = x", true, "is longer than 8"},
      {"a quoted zero byte", "lump \"a\\x00\" = x", true, "holds a zero byte"},
      {"a sprite", "sprite trooa1 = imp.png", true, "sprite TROOA1 = imp.png"},
      {"a texture of several patches", "texture bigdoor 128X96 = door1 0 0 ,door2  64 -8", true,
       "texture BIGDOOR 128x96 = DOOR1 0 0, DOOR2 64 -8"},
      {"an option's texture of several", "--texture BIG 64x64=P 0 0,Q 32 0", true,
       "texture BIG 64x64 = P 0 0, Q 32 0"},
      {"a texture's side of 0", "texture T 0x64 = P 0 0", true, "0x64 is no size"},
      {"a patch without its place", "texture T 64x64 = P 0", true, "expected PATCH X Y"},
      {"a place beyond the format", "texture T 64x64 = P 40000 0", true, "is no pair of numbers"},
      {"an option's quoted name", "--lump \"a=b\"=f.lmp", true, "lump \"a=b\" = f.lmp"},
  };
  ForEachCase(cases, [](const Case& c) {
    ImportLineReading reading;
    if (c.line.starts_with("--")) {
      // Only the first blank splits, so "--texture BIG 64x64=P 0 0,Q 32 0" gives "--texture" and
      // "BIG 64x64=P 0 0,Q 32 0". An option's row must hold a blank: without one, npos + 1 wraps
      // to 0 and the whole row would be passed as the value.
      const size_t blank = c.line.find(' ');
      reading = ParseImportOption(c.line.substr(0, blank), c.line.substr(blank + 1));
    } else {
      // The second argument is the place of the line, as file and line number; errors are matched
      // by a part, so no row has to spell it.
      reading = ParseImportLine(c.line, "pack.txt:1");
    }
    // A faulty import line is still an import: "lump TITLEPIC title.png" gives true and an error,
    // while "lumpy = x" gives false and is left for others to read.
    EXPECT_EQ(reading.isImport, c.isImport);
    if (reading.line) {
      EXPECT_EQ(ImportText(*reading.line), c.expected);
    } else {
      // A row that is no import may carry neither a line nor an error; the empty default lets it
      // pass through the same search.
      const std::string error = reading.error.value_or("");
      EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
  });
}

// Reads a slot file, swaps one of its slots and writes it back, to show that import lines keep
// their place and their blanks while slots change around them.
TEST(ImportLines, ASlotFileKeepsThemWhenItsSlotsAreWrittenBack) {
  const std::string text =
      "output = pack.wad\n"
      "E1M1=a.wad\n"
      "lump TITLEPIC = art/title.png\n"
      "  sky E1M1 = art/sky.png  \n"
      "E1M2=b.wad\n";
  const SlotFileReading reading = ParseSlotFile(text, "pack.txt");
  // Stops the test here when nothing was read, since the lines below look into the file without
  // asking again.
  ASSERT_TRUE(reading.file) << reading.error->Text();
  ASSERT_EQ(reading.file->imports.size(), 2u);
  // Lines count from 1 and every line counts, not only imports: the second import stands on the
  // fourth line.
  EXPECT_EQ(reading.file->imports[1].where, "pack.txt:4");
  // The value loses the blanks around it, though the line is written back below with them.
  EXPECT_EQ(reading.file->imports[1].value, "art/sky.png");
  // The second slot goes, a third comes: the import lines stay as written.
  std::vector<SlotArgument> slots{reading.file->slots[0], *ParseSlot("E1M3=c.wad")};
  // The kept slot stays "E1M1=a.wad" as it was written, while the new one is spelt out with its
  // map, "E1M3=c.wad:E1M3", after the import lines.
  EXPECT_EQ(SlotFileText(*reading.file, slots, reading.file->output),
            "output = pack.wad\nE1M1=a.wad\nlump TITLEPIC = art/title.png\n"
            "  sky E1M1 = art/sky.png  \nE1M3=c.wad:E1M3\n");
  const SlotFileReading wrong = ParseSlotFile("E1M1=a.wad\nflat F = \n", "pack.txt");
  EXPECT_EQ(wrong.error.value().Text(), "pack.txt:2: flat F needs a file");
}

}  // namespace
}  // namespace cairnmill
