// Names that reach the terminal: a control byte in a file or lump name never acts on it.
// File names are quoted as coreutils quotes them (checked against ls itself), on stderr
// and stdout alike; JSON keeps the raw text, which it escapes its own way.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

class ShownNamesTest : public ::testing::Test {
 protected:
  ProgramResult Tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir.Path(), {}, 30});
  }
  // How ls writes the name of a file in the folder (its shell-escape style).
  std::string AsLsQuotes(const std::string& name) {
    const ProgramResult ls = RunProgram({"/bin/ls", "--quoting-style=shell-escape", "-d", name},
                                        ProgramOptions{dir.Path(), {"LC_ALL=C.UTF-8"}, 30});
    return ls.out.substr(0, ls.out.size() - 1);
  }
  TempFolder dir;
};

bool HasControlBytes(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) return true;
  }
  return false;
}

TEST_F(ShownNamesTest, ControlBytesInNamesAreQuotedAsCoreutilsQuotesThem) {
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"an escape sequence and a bell", "esc\x1b[31mred\a.wad"},
      {"a line break", "two\nlines.wad"},
      {"a tab, a blank and a quote", "it's\ta b.wad"},
      {"a control byte first",
       "\x01"
       "first.wad"},
      {"a byte that is not UTF-8", "caf\xe9\x7f.wad"},
  };
  ForEachCase(cases, [&](const auto& c) {
    WriteFile(dir / c.name, WadBytes(Level("E1M1", "a")));
    const std::string quoted = AsLsQuotes(c.name);
    ASSERT_EQ(quoted.front(), '\'') << quoted;
    // A listing on stdout, a failure on stderr, a dry run and a warning about the output.
    const ProgramResult listed = Tool({"--list", c.name});
    EXPECT_EQ(listed.out.rfind(quoted + ": PWAD, 6 lumps, 1 level\n", 0), 0u) << listed.out;
    const ProgramResult missing = Tool({"-o", "x.wad", "E1M1=" + c.name + ".gone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "cairnmill-build: " + AsLsQuotes(c.name).substr(0, quoted.size() - 1) +
                               ".gone': cannot read: No such file or directory\n")
        << missing.err;
    const ProgramResult dry = Tool({"--dry-run", "-o", c.name + ".out", "E1M1=" + c.name});
    EXPECT_NE(dry.out.find("<- E1M1 of " + quoted + "\n"), std::string::npos) << dry.out;
    for (const ProgramResult* result : {&listed, &missing, &dry}) {
      EXPECT_FALSE(HasControlBytes(result->out + result->err)) << result->out << result->err;
    }
    // JSON gives the name itself, escaped as JSON escapes it.
    const ProgramResult json = Tool({"--list", "--json", c.name});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.find(quoted), std::string::npos) << json.out;
  });
}

// The dry run writes a quoted level name as a slot gives it, escapes and all.
TEST_F(ShownNamesTest, TheDryRunWritesAQuotedNameAsASlotGivesIt) {
  WriteFile(dir / "a.wad", WadBytes(Level("E1M1", "a")));
  const ProgramResult dry =
      Tool({"--dry-run", "-o", "p.wad", "E1M1=a.wad:\"Say \\\"hi\\\" \\\\ \x1b[2J\""});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("<- E1M1 of a.wad  \"Say \\\"hi\\\" \\\\ \\033[2J\"\n"), std::string::npos)
      << dry.out;
}

// A ":NAME" that looks like a level and is none is part of the file name, and the message
// says so; blanks around "=" read the same on a slot line as on an output line.
TEST_F(ShownNamesTest, SlotSyntaxMessagesSayWhatWasRead) {
  const ProgramResult notALevel = Tool({"-o", "x.wad", "E1M1=wad:E1M10"});
  EXPECT_EQ(notALevel.status, 1);
  EXPECT_EQ(notALevel.err,
            "cairnmill-build: wad:E1M10: cannot read: No such file or directory (E1M10 is no "
            "level name: ExMy takes x and y 1 to 9, MAPxx 01 to 99; so \":E1M10\" was read as "
            "part of the file name)\n");
  WriteFile(dir / "a.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  WriteFile(dir / "tight.txt", "output=tight.wad\nE1M1=a.wad:E1M2\n");
  WriteFile(dir / "loose.txt", "output = loose.wad\nE1M1 = a.wad:E1M2\n\tE1M2\t=  a.wad \n");
  ASSERT_EQ(Tool({"@tight.txt", "E1M2=a.wad"}).status, 0);
  const ProgramResult loose = Tool({"@loose.txt"});
  ASSERT_EQ(loose.status, 0) << loose.err;
  EXPECT_EQ(ReadFile(dir / "loose.wad"), ReadFile(dir / "tight.wad"));
}

}  // namespace
}  // namespace cairnmill
