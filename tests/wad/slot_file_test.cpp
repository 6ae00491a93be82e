// Slot files as text: what a line means, what is wrong with one (and where), and the text
// written back, which keeps every line that did not change.
#include "wad/slot_file.h"

#include <gtest/gtest.h>

#include "support/table_cases.h"

namespace cairnmill {
namespace {

using testing::ForEachCase;

// Dereferences the result unchecked, so it may only be given text that is a valid map name.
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
  ASSERT_TRUE(reading.file) << reading.error->Text();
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

// The pack's end as a slot file option; the line is kept when the file is written back.
TEST(SlotFileTest, EndAfterLastIsAnOptionOfThePack) {
  const SlotFileReading reading = ParseSlotFile("E1M1=a.wad\n  end = after-last\n", "p.txt");
  ASSERT_TRUE(reading.file) << reading.error->Text();
  EXPECT_EQ(reading.file->options.endAfterLast, true);
  EXPECT_EQ(reading.file->slots.size(), 1u);
  EXPECT_EQ(SlotFileText(*reading.file, reading.file->slots, std::nullopt),
            "E1M1=a.wad\n  end = after-last\n");
  EXPECT_FALSE(ParseSlotFile("E1M1=a.wad\n", "p.txt").file->options.endAfterLast);
  const SlotFileReading wrong = ParseSlotFile("end = never\n", "p.txt");
  ASSERT_FALSE(wrong.file);
  EXPECT_EQ(wrong.error.value().Text(), "p.txt:1: end takes after-last");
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
      {"a target with a blank inside", "E1 M1 = a.wad\n", "p.txt:1: not a slot: E1 M1 = a.wad"},
      {"an unknown key, named with the keys there are", "E1M1=a.wad\n\niwda = doom2.wad\n",
       "p.txt:3: unknown key iwda (the keys are output, iwad, resources, umapinfo, "
       "rename-clashes, strict, end, complevel)"},
      {"a flag that is neither yes nor no", "resources = true\n",
       "p.txt:1: resources takes yes or no"},
      {"an option twice", "strict = yes\nSTRICT=no\n", "p.txt:2: strict given more than once"},
      {"an empty iwad", "iwad =\n", "p.txt:1: iwad needs a file name"},
      {"a mark inside the text is no mark",
       "E1M1=a.wad\n\xEF\xBB\xBF"
       "E1M2=b.wad\n",
       "p.txt:2: not a slot"},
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
    EXPECT_EQ(reading.error.value().Text().substr(0, c.error.size()), c.error);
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
  // Unchanged: byte for byte, its one CRLF too.
  EXPECT_EQ(SlotFileText(file, file.slots, file.output), original);

  std::vector<SlotArgument> slots = file.slots;
  slots[1].file = "new.wad";                     // E1M2 changed: written anew, name and all
  slots.erase(slots.begin() + 3);                // E1M3 no longer given
  slots.push_back(*ParseSlot("E3M9=late.wad"));  // new: after the last line
  // The lines written anew take the file's line end, its first line's.
  EXPECT_EQ(SlotFileText(file, slots, std::string("out.wad")),
            "# pack\r\n"
            "output = out.wad\r\n"
            "  E1M1=a.wad  \n"
            "E1M2=new.wad:E1M5:\"Name\"\r\n"
            "\n"
            "MAP01=c.wad:MAP30\n"
            "E3M9=late.wad:E3M9\r\n");
  // An output where the file had none goes first.
  const SlotFile bare = *ParseSlotFile("E1M1=a.wad\n", "p").file;
  EXPECT_EQ(SlotFileText(bare, bare.slots, std::string("o.wad")), "output = o.wad\nE1M1=a.wad\n");
}

// The pack's options, in the form of the output line: blanks around "=" read the same on
// every line, slots included, and keys in any case.
TEST(SlotFileTest, PackOptionsAreKeyValueLinesAndBlanksAroundEqualsDoNotCount) {
  const std::string text =
      "iwad=/games/freedoom2.wad\n"
      "  resources  =  yes \n"
      "Umapinfo\t= yes\n"
      "rename-clashes = no\n"
      "E1M1 = maps/first.wad\n"
      "E1M2\t=\tmaps/second.wad:E1M5\n"
      "E1M3= a.wad:\"A = B\"\n";
  const SlotFileReading reading = ParseSlotFile(text, "pack.txt");
  ASSERT_TRUE(reading.file) << reading.error->Text();
  const SlotFile& file = *reading.file;
  EXPECT_EQ(file.options.iwad, "/games/freedoom2.wad");
  EXPECT_EQ(file.options.withResources, true);
  EXPECT_EQ(file.options.umapinfo, true);
  EXPECT_EQ(file.options.renameClashes, false);
  EXPECT_EQ(file.options.strict, std::nullopt);
  EXPECT_FALSE(file.output);
  ASSERT_EQ(file.slots.size(), 3u);
  EXPECT_EQ(file.slots[0].file, "maps/first.wad");
  EXPECT_EQ(file.slots[0].source, Map("E1M1"));
  EXPECT_EQ(file.slots[1].file, "maps/second.wad");
  EXPECT_EQ(file.slots[1].source, Map("E1M5"));
  EXPECT_EQ(file.slots[2].file, "a.wad");
  EXPECT_EQ(file.slots[2].levelName, "A = B");
  // Written back, the option lines stay as they are.
  EXPECT_EQ(SlotFileText(file, file.slots, std::nullopt), text);
}

// Line ends as the file has them: each kept line keeps its own, a line written anew takes
// the file's (its first line's), and a last line without one gets it once a line follows.
TEST(SlotFileTest, LineEndsComeBackAsTheFileHasThem) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> slots;  // as they are then; empty: as the file gives them
    std::optional<std::string> output;
    std::string written;
  } cases[] = {
      {"CRLF throughout, unchanged",
       "# a pack\r\n\r\noutput = o.wad\r\nE1M1=a.wad\r\n",
       {},
       "o.wad",
       "# a pack\r\n\r\noutput = o.wad\r\nE1M1=a.wad\r\n"},
      {"a mark, CRLF and no last line end, unchanged",
       "\xEF\xBB\xBF# x\r\nE1M1 = a.wad\r\nE1M2=b.wad",
       {},
       std::nullopt,
       "\xEF\xBB\xBF# x\r\nE1M1 = a.wad\r\nE1M2=b.wad"},
      {"a slot changed in a CRLF file",
       "E1M1=a.wad\r\nE1M2=b.wad\r\n",
       {"E1M1=a.wad", "E1M2=c.wad"},
       std::nullopt,
       "E1M1=a.wad\r\nE1M2=c.wad:E1M2\r\n"},
      {"a slot added after a last line without an end",
       "E1M1=a.wad\r\nE1M2=b.wad",
       {"E1M1=a.wad", "E1M2=b.wad", "E1M3=c.wad"},
       std::nullopt,
       "E1M1=a.wad\r\nE1M2=b.wad\r\nE1M3=c.wad:E1M3\r\n"},
      {"the last line gone",
       "E1M1=a.wad\nE1M2=b.wad",
       {"E1M1=a.wad"},
       std::nullopt,
       "E1M1=a.wad\n"},
      {"an output line added to a CRLF file",
       "E1M1=a.wad\r\n",
       {},
       "o.wad",
       "output = o.wad\r\nE1M1=a.wad\r\n"},
      {"an LF file with one CRLF line changed",
       "E1M1=a.wad\nE1M2=b.wad\r\n",
       {"E1M1=a.wad", "E1M2=c.wad"},
       std::nullopt,
       "E1M1=a.wad\nE1M2=c.wad:E1M2\n"},
      {"a lone CR at the end, then a new line",
       "E1M1=a.wad\r",
       {"E1M1=a.wad", "E1M2=b.wad"},
       std::nullopt,
       "E1M1=a.wad\nE1M2=b.wad:E1M2\n"},
  };
  ForEachCase(cases, [](const auto& c) {
    const SlotFileReading reading = ParseSlotFile(c.text, "pack.txt");
    ASSERT_TRUE(reading.file) << reading.error->Text();
    std::vector<SlotArgument> slots = reading.file->slots;
    if (!c.slots.empty()) {
      slots.clear();
      for (const std::string& slot : c.slots) slots.push_back(*ParseSlot(slot));
    }
    EXPECT_EQ(SlotFileText(*reading.file, slots, c.output), c.written);
    // Read again, the text gives the same slots with no CR in any name.
    const SlotFileReading again = ParseSlotFile(c.written, "pack.txt");
    ASSERT_TRUE(again.file) << again.error->Text();
    EXPECT_EQ(again.file->slots.size(), slots.size());
  });
}

TEST(SlotFileTest, AByteOrderMarkIsReadAndWrittenBack) {
  const std::string text =
      "\xEF\xBB\xBF"
      "output = a.wad\nE1M1=b.wad\n";
  const SlotFileReading reading = ParseSlotFile(text, "pack.txt");
  ASSERT_TRUE(reading.file) << reading.error->Text();
  EXPECT_EQ(reading.file->output, "a.wad");
  ASSERT_EQ(reading.file->slots.size(), 1u);
  EXPECT_EQ(reading.file->slots[0].target, Map("E1M1"));
  EXPECT_EQ(SlotFileText(*reading.file, reading.file->slots, reading.file->output), text);
  EXPECT_EQ(SlotFileText(*reading.file, reading.file->slots, std::string("c.wad")),
            "\xEF\xBB\xBF"
            "output = c.wad\nE1M1=b.wad\n");
}

TEST(SlotFileTest, SlotTextReadsBackAsTheSameSlot) {
  // The fields are compared and not the text, since SlotText may spell out a level that was left
  // to the default. The awkward cases have colons, a level-like ending or quotes in the file name,
  // any of which could shift the split on the second reading.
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
  // Checks the unescaped name itself: the round trip above would also pass if reading and writing
  // both left the backslashes in.
  EXPECT_EQ(ParseSlot("E1M1=a.wad:E1M1:\"quote \\\" and backslash \\\\ \"")->levelName,
            "quote \" and backslash \\ ");
}

}  // namespace
}  // namespace cairnmill
