// Slot files as text: what a line means, what is wrong with one (and where), and the text
// written back, which keeps every line that did not change.
#include "wad/slot_file.h"

#include <gtest/gtest.h>

#include "support/table_cases.h"

namespace cairnmill {
namespace {

using testing::ForEachCase;

MapName Map(std::string_view text) {
  return *MapName::Parse(text);
}

TEST(SlotFileTest, CommentsBlanksOutputAndSlotsInTheCommandLineSyntax) {
  const std::string text =
      "# a pack\n"
      "\n"
      "  output =  pack one.wad \r\n"
      "E1M1=maps/first.wad\n"
      "\t# indented comment\n"
      "e1m2=odd:E1M1:E1M1\n"
      "MAP07=/abs/x.wad:E2M3:\"The \\\"Big\\\" One\"\n"
      "E1M3=a.wad:\"not:MAP01\"";  // no line end after the last line
  const SlotFileReading reading = ParseSlotFile(text, "pack.txt");
  ASSERT_TRUE(reading.file) << reading.error.Text();
  const SlotFile& file = *reading.file;
  EXPECT_EQ(file.output, "pack one.wad");
  ASSERT_EQ(file.slots.size(), 4u);
  EXPECT_EQ(file.slots[0].target, Map("E1M1"));
  EXPECT_EQ(file.slots[0].file, "maps/first.wad");
  EXPECT_EQ(file.slots[0].source, Map("E1M1"));
  EXPECT_EQ(file.slots[1].file, "odd:E1M1");
  EXPECT_EQ(file.slots[1].source, Map("E1M1"));
  EXPECT_EQ(file.slots[2].source, Map("E2M3"));
  EXPECT_EQ(file.slots[2].levelName, "The \"Big\" One");
  EXPECT_EQ(file.slots[3].file, "a.wad");
  EXPECT_EQ(file.slots[3].levelName, "not:MAP01");
  EXPECT_EQ(file.lines.size(), 8u);
}

TEST(SlotFileTest, ErrorsNameTheFileAndTheLine) {
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"not a slot", "E1M1=a.wad\nhello\n",
       "p.txt:2: not a slot: hello (expected SLOT=FILE[:LEVEL][:\"Name\"] or output = FILE)"},
      {"no file", "\n\nE1M1=\n", "p.txt:3: not a slot: E1M1="},
      {"bad target", "E0M1=a.wad\n", "p.txt:1: not a slot: E0M1=a.wad"},
      {"blanks around = and no file (blanks read as on an output line)", "E1M1 = \n",
       "p.txt:1: not a slot: E1M1 ="},
      {"a slot twice, in another case", "E1M1=a.wad\n# x\ne1m1=b.wad\n",
       "p.txt:3: slot E1M1 given more than once (first on line 1)"},
      {"two outputs", "output = a\noutput = b\n", "p.txt:2: output given more than once"},
      {"empty output", "output =\n", "p.txt:1: output needs a file name"},
      {"empty level name", "E1M1=a.wad:\"\"\n", "p.txt:1: empty level name"},
      {"a zero byte", std::string("E1M1=a\0.wad\n", 12), "p.txt:1: holds a zero byte"},
  };
  ForEachCase(cases, [](const auto& c) {
    const SlotFileReading reading = ParseSlotFile(c.text, "p.txt");
    EXPECT_FALSE(reading.file);
    EXPECT_EQ(reading.error.Text().substr(0, c.error.size()), c.error);
  });
}

TEST(SlotFileTest, WrittenBackUnchangedLinesKeepTheirText) {
  const std::string original =
      "# pack\r\n"
      "output=old.wad\n"
      "  E1M1=a.wad  \n"
      "E1M2=b.wad:E1M5:\"Name\"\n"
      "\n"
      "MAP01=c.wad:MAP30\n"
      "E1M3=gone.wad\n";
  const SlotFile file = *ParseSlotFile(original, "p").file;
  // Unchanged: byte for byte, line ends aside.
  std::string same = original;
  same.erase(same.find('\r'), 1);
  EXPECT_EQ(SlotFileText(file, file.slots, file.output), same);

  std::vector<SlotArgument> slots = file.slots;
  slots[1].file = "new.wad";                     // E1M2 changed: written anew, name and all
  slots.erase(slots.begin() + 3);                // E1M3 no longer given
  slots.push_back(*ParseSlot("E3M9=late.wad"));  // new: after the last line
  EXPECT_EQ(SlotFileText(file, slots, std::string("out.wad")),
            "# pack\n"
            "output = out.wad\n"
            "  E1M1=a.wad  \n"
            "E1M2=new.wad:E1M5:\"Name\"\n"
            "\n"
            "MAP01=c.wad:MAP30\n"
            "E3M9=late.wad:E3M9\n");
  // An output where the file had none goes first.
  const SlotFile bare = *ParseSlotFile("E1M1=a.wad\n", "p").file;
  EXPECT_EQ(SlotFileText(bare, bare.slots, std::string("o.wad")), "output = o.wad\nE1M1=a.wad\n");
}

TEST(SlotFileTest, SlotTextReadsBackAsTheSameSlot) {
  for (const char* text :
       {"E1M1=a.wad", "MAP07=dir:with:colons.wad:E2M2", "E9M9=x:MAP01:MAP01",
        "E1M1=a.wad:E1M1:\"quote \\\" and backslash \\\\ \"", "E2M2=:\"odd\":E1M1"}) {
    SCOPED_TRACE(text);
    const std::optional<SlotArgument> slot = ParseSlot(text);
    ASSERT_TRUE(slot);
    const std::optional<SlotArgument> again = ParseSlot(SlotText(*slot));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->target, slot->target);
    EXPECT_EQ(again->file, slot->file);
    EXPECT_EQ(again->source, slot->source);
    EXPECT_EQ(again->levelName, slot->levelName);
  }
  EXPECT_EQ(ParseSlot("E1M1=a.wad:E1M1:\"quote \\\" and backslash \\\\ \"")->levelName,
            "quote \" and backslash \\ ");
}

}  // namespace
}  // namespace cairnmill
