// The options of both programs: every spelling and order a user may try, and --help
// against the man pages' OPTIONS sections, read through the real binaries.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// What is wrong with `json` against the schema in docs/ (python3-jsonschema); "" when
// nothing is.
std::string SchemaErrors(const std::string& json) {
  // The folder lives only for this call, and the result is text, so nothing points into it
  // afterwards.
  TempFolder scratch;
  WriteFile(scratch / "out.json", json);
  const std::string source = CAIRNMILL_SOURCE_DIR;
  const ProgramResult check =
      RunProgram({"/usr/bin/python3", source + "/tests/cli/json_schema_check.py",
                  source + "/docs/cairnmill-build.schema.json", scratch / "out.json"});
  // The script's exit status decides. Both its streams are returned on failure, so a Python
  // traceback shows up in the test's message as well as a schema error.
  return check.status == 0 ? "" : check.out + check.err;
}

// Gives each test a fresh folder with two one-level PWADs and a slot file. Neither is an IWAD,
// which the --iwad=a.wad case depends on.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "a.wad", WadBytes(Level("E1M1", "a")));
    WriteFile(dir / "b.wad", WadBytes(Level("MAP02", "b")));
    // The name fromfile.wad stands nowhere but in this slot file, so seeing it in a dry run's
    // output proves the file was read.
    WriteFile(dir / "pack.txt", "output = fromfile.wad\nE1M2=a.wad:E1M1\n");
  }
  TempFolder dir;
};

// Each case: the arguments, the exit status, and text its output (or error) must hold.
TEST_F(CommandLineTest, OptionsReadTheSameInAnyOrderAndSpelling) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* holds;  // in stdout for 0, in stderr otherwise
  } cases[] = {
      {"--list before --json", {"--list", "--json", "a.wad"}, 0, "\"file\": \"a.wad\""},
      {"--json before --list, two files",
       {"--json", "--list", "a.wad", "b.wad"},
       0,
       "\"file\": \"b.wad\""},
      {"files before --list", {"a.wad", "b.wad", "--list"}, 0, "b.wad: PWAD"},
      {"--list=FILE", {"--list=a.wad", "--json"}, 0, "\"file\": \"a.wad\""},
      {"--umapinfo anywhere in a listing", {"a.wad", "--umapinfo", "--list"}, 0, "a.wad: PWAD"},
      {"--slots=FILE", {"--slots=pack.txt", "--dry-run"}, 0, "fromfile.wad: 1 level,"},
      {"--slots FILE", {"--dry-run", "--slots", "pack.txt"}, 0, "fromfile.wad: 1 level,"},
      {"--output=OUT", {"--output=o.wad", "E1M1=a.wad", "--dry-run"}, 0, "o.wad: 1 level,"},
      {"-oOUT", {"-oo.wad", "E1M1=a.wad", "--dry-run"}, 0, "o.wad: 1 level,"},
      {"-o OUT after the slots", {"E1M1=a.wad", "--dry-run", "-o", "o.wad"}, 0, "o.wad: 1 lev"},
      {"--iwad=IWAD", {"--check", "--iwad=a.wad", "b.wad"}, 1, "a.wad is not an IWAD"},
      {"-- ends the options", {"--dry-run", "-o", "o.wad", "--", "E1M1=a.wad"}, 0, "<- E1M1"},
      {"an option is no option's value",
       {"-o", "--umapinfo", "E1M1=a.wad"},
       2,
       "-o needs a file name, not the option --umapinfo"},
      {"nor a long option's value",
       {"--iwad", "--strict", "--check", "a.wad"},
       2,
       "--iwad needs a file name, not the option --strict"},
      {"nor -M's", {"-o", "x.wad", "-M", "-o", "E1M1=a.wad"}, 2, "-M needs a file name"},
      {"a flag with a value", {"--json=yes", "--list", "a.wad"}, 2, "--json takes no value"},
      {"an abbreviation of several",
       {"--d", "-o", "x.wad", "E1M1=a.wad"},
       2,
       "ambiguous option --d"},
      {"an unknown short option", {"-q", "--list", "a.wad"}, 2, "unknown option -q"},
      {"--list with no file", {"--list", "--json"}, 2, "--list needs a file name"},
      {"--list with a slot file", {"--list", "a.wad", "@pack.txt"}, 2, "--list takes no"},
      {"one --list file missing", {"--list", "a.wad", "none.wad"}, 1, "none.wad: cannot read"},
  };
  // All cases share one folder. Those that succeed only list or use --dry-run, so none leaves a
  // file that could change a later one.
  ForEachCase(cases, [&](const auto& c) {
    const ProgramResult result = Tool(dir, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE((c.status == 0 ? result.out : result.err).find(c.holds), std::string::npos)
        << result.out << result.err;
    // Only usage errors must leave standard output empty: with status 1, a listing may already
    // have printed the files it could read.
    if (c.status == 2) {
      EXPECT_TRUE(result.out.empty());
    }
    // Matches the bare word only. --json=yes is not found here, but that case ends with status 2
    // and has no JSON to check.
    const bool json =
        std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
    if (json && c.status == 0) {
      EXPECT_EQ(SchemaErrors(result.out), "");
    }
  });
  EXPECT_FALSE(std::filesystem::exists(dir / "x.wad"));
  // This is the file a build would make if -o swallowed the option after it as its value.
  EXPECT_FALSE(std::filesystem::exists(dir / "--umapinfo"));
}

// Several files listed as JSON: an array of the objects one file gives.
TEST_F(CommandLineTest, ListingSeveralFilesAsJsonGivesAnArrayOfTheOneFileObjects) {
  const ProgramResult one = Tool(dir, {"--list", "a.wad", "--json"});
  const ProgramResult both = Tool(dir, {"--list", "a.wad", "b.wad", "--json"});
  ASSERT_EQ(both.status, 0) << both.err;
  const ProgramResult second = Tool(dir, {"--list", "b.wad", "--json"});
  // Drops the final newline so that a comma or the closing bracket can follow the object directly.
  const auto line = [](std::string text) { return text.substr(0, text.size() - 1); };
  EXPECT_EQ(both.out, "[\n  " + line(one.out) + ",\n  " + line(second.out) + "\n]\n");
  EXPECT_EQ(SchemaErrors(both.out), "");
  // The text listings one after another, a blank line between.
  const ProgramResult text = Tool(dir, {"--list", "a.wad", "b.wad"});
  EXPECT_EQ(text.out,
            Tool(dir, {"--list", "a.wad"}).out + "\n" + Tool(dir, {"--list", "b.wad"}).out);
}

// The options a man page's OPTIONS section lists, in order: every "-x" and "--name" on the
// line after each ".TP", the man page's escapes taken out.
std::vector<std::string> ManPageOptions(const std::string& page) {
  std::ifstream in(std::string(CAIRNMILL_SOURCE_DIR) + "/man/" + page);
  std::string line;
  bool inOptions = false;
  bool afterTp = false;
  std::vector<std::string> names;
  // The second group is the name. It must follow a space, a quote or the line's start, so
  // --dry-run does not also yield -run; it stops at "=" or a capital, so -oOUT gives -o.
  const std::regex option(R"((^|[\s"])(--?[a-zA-Z][a-z-]*))");
  while (std::getline(in, line)) {
    // Any other section heading switches collection off again, so options mentioned elsewhere in
    // the page are not counted.
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (afterTp) {
      line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      // A font escape becomes a space, not nothing, because the pattern needs one before a name:
      // ",\fB-x" would otherwise read ",-x" and be missed.
      line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), " ");
      for (std::sregex_iterator i(line.begin(), line.end(), option), end; i != end; ++i)
        names.push_back((*i)[2]);
    }
    // Set after the line has been used, so it holds for the next line only and the description
    // below the tag is not searched.
    afterTp = line == ".TP";
  }
  return names;
}

// The same from --help: the names before each option's text.
std::vector<std::string> HelpOptions(const std::string& help) {
  // A help text without the word "Options" makes substr throw std::out_of_range, which fails the
  // test.
  std::istringstream in(help.substr(help.find("Options")));
  std::string line;
  std::vector<std::string> names;
  const std::regex option(R"((^|[\s,])(--?[a-zA-Z][a-z-]*))");
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (!line.starts_with("  -")) continue;
    // The search starts past the two-space indent and cuts at the next double space: "  -x, --name
    // like --other" keeps "  -x, --name". Without a double space the whole line is kept.
    const std::string head = line.substr(0, line.find("  ", 2));
    for (std::sregex_iterator i(head.begin(), head.end(), option), end; i != end; ++i)
      names.push_back((*i)[2]);
  }
  return names;
}

TEST(CommandLineHelp, HelpListsTheManPagesOptionsInTheirOrder) {
  const std::string interactive = std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill";
  const struct {
    const char* what;
    std::string program;
    const char* page;
  } cases[] = {
      {"cairnmill-build", BuildTool(), "cairnmill-build.1"},
      {"cairnmill", interactive, "cairnmill.1"},
  };
  ForEachCase(cases, [](const auto& c) {
    const ProgramResult help = RunProgram({c.program, "--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const std::vector<std::string> fromHelp = HelpOptions(help.out);
    // Guards the comparison below: two empty lists, from a changed layout or an unreadable page,
    // would be equal and pass.
    EXPECT_GT(fromHelp.size(), 2u) << help.out;
    // Compares order and repeats too, so an option added to the help needs its man page entry at
    // the same place.
    EXPECT_EQ(fromHelp, ManPageOptions(c.page)) << help.out;
  });
}

}  // namespace
}  // namespace cairnmill
