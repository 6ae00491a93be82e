// cairnmill-build in scripts and Makefiles: slot files, dry runs, JSON read back by a real
// parser (python3's json module), make rules, a PWAD down a pipe, and Linux file names.
#include <gtest/gtest.h>

#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

constexpr const char* kPython = "/usr/bin/python3";
const std::string kSchema = std::string(CAIRNMILL_SOURCE_DIR) + "/docs/cairnmill-build.schema.json";

// What a Python expression over the parsed JSON `data` prints; "ERROR ..." when the text
// is not JSON, "INVALID ..." when it does not follow the schema in docs/.
std::string FromJson(const std::string& json, const std::string& expression) {
  TempFolder scratch;
  WriteFile(scratch / "in.json", json);
  const std::string program =
      "import json, sys, jsonschema\n"
      "try:\n"
      "    data = json.load(open(sys.argv[1], encoding='utf-8'))\n"
      "except ValueError as error:\n"
      "    print('ERROR', error); sys.exit(0)\n"
      "schema = json.load(open(sys.argv[2], encoding='utf-8'))\n"
      "for error in jsonschema.Draft202012Validator(schema).iter_errors(data):\n"
      "    print('INVALID', list(error.absolute_path), error.message); sys.exit(0)\n"
      "print((" +
      expression + "), end='')\n";
  const ProgramResult result = RunProgram({kPython, "-c", program, scratch / "in.json", kSchema});
  return result.out + result.err;
}

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kPython, X_OK), 0) << "install python3";
    dir.Folder("maps");
    WriteFile(dir / "maps/one.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
    WriteFile(dir / "maps/Two Words.wad", WadBytes(Level("MAP05", "c")));
  }

  TempFolder dir;
};

TEST_F(AutomationTest, SlotFileNamesAreTakenFromItsFolder) {
  WriteFile(dir / "maps/pack.txt",
            "# the pack\n"
            "output = ../pack.wad\n"
            "\n"
            "E1M1=one.wad:E1M2\n"
            "MAP01=Two Words.wad:MAP05:\"A Name\"\n");
  const ProgramResult viaOption = Tool(dir, {"--slots", "maps/pack.txt"});
  ASSERT_EQ(viaOption.status, 0) << viaOption.err;
  EXPECT_TRUE(viaOption.err.empty()) << viaOption.err;
  const std::string built = ReadFile(dir / "pack.wad");
  EXPECT_EQ(built, ExpectedPwad(Join({Copied("E1M1", Level("E1M2", "b")),
                                      Copied("MAP01", Level("MAP05", "c"))})));
  // @FILE with -o, which wins over the file's output line; slots may be added beside it.
  const ProgramResult viaAt =
      Tool(dir, {"-o", "other.wad", "@maps/pack.txt", "E2M2=maps/one.wad:E1M1"});
  ASSERT_EQ(viaAt.status, 0) << viaAt.err;
  EXPECT_EQ(
      ReadFile(dir / "other.wad"),
      ExpectedPwad(Join({Copied("E1M1", Level("E1M2", "b")), Copied("E2M2", Level("E1M1", "a")),
                         Copied("MAP01", Level("MAP05", "c"))})));
  EXPECT_EQ(ReadFile(dir / "pack.wad"), built);
}

// A quoted name in a slot file names the level in the pack's UMAPINFO, as on the command
// line; the dry run shows the lump that would come along.
TEST_F(AutomationTest, SlotFileLevelNamesGoIntoUmapinfo) {
  WriteFile(dir / "pack.txt", "output = named.wad\nE1M1=maps/one.wad:E1M2:\"From \\\"File\\\"\"\n");
  const ProgramResult dry = Tool(dir, {"@pack.txt", "--umapinfo", "--dry-run", "--json"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(FromJson(dry.out, "data['levels'][0]['name'], [l['name'] for l in data['lumps']]"),
            "('From \"File\"', ['UMAPINFO'])");
  const ProgramResult built = Tool(dir, {"@pack.txt", "--umapinfo"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(ReadFile(dir / "named.wad").find("levelname = \"From \\\"File\\\"\""),
            std::string::npos);
}

TEST_F(AutomationTest, SlotFileErrorsNameTheFileAndLineAndWriteNothing) {
  WriteFile(dir / "bad.txt", "# fine\nE1M1=maps/one.wad\nnonsense\n");
  WriteFile(dir / "twice.txt", "E1M1=maps/one.wad\n");
  WriteFile(dir / "noout.txt", "E1M1=maps/one.wad\n");
  WriteFile(dir / "out1.txt", "output = a.wad\n");
  WriteFile(dir / "out2.txt", "output = b.wad\nE1M1=maps/one.wad\n");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string error;
  } cases[] = {
      {"a bad line",
       {"--slots", "bad.txt", "-o", "x.wad"},
       2,
       "cairnmill-build: bad.txt:3: not a slot: nonsense"},
      {"a slot on the command line and in the file",
       {"-o", "x.wad", "E1M1=maps/one.wad", "@twice.txt"},
       2,
       "cairnmill-build: twice.txt:1: slot E1M1 given more than once (also the command line)"},
      {"no output anywhere",
       {"@noout.txt"},
       2,
       "cairnmill-build: no output file: use -o OUT or an output line in the slot file"},
      {"two files with outputs",
       {"@out1.txt", "@out2.txt"},
       2,
       "cairnmill-build: out2.txt: output given by out1.txt already"},
      {"a missing slot file",
       {"@none.txt", "-o", "x.wad"},
       1,
       "cairnmill-build: none.txt: cannot read: No such file or directory"},
      {"a folder as slot file",
       {"--slots", "maps", "-o", "x.wad"},
       1,
       "cairnmill-build: maps: cannot read: "},
      {"--slots without a name",
       {"-o", "x.wad", "--slots"},
       2,
       "cairnmill-build: --slots needs a file name"},
  };
  ForEachCase(cases, [&](const auto& c) {
    const ProgramResult result = Tool(dir, c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err.substr(0, c.error.size()), c.error) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  });
  EXPECT_FALSE(std::filesystem::exists(dir / "x.wad"));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.wad"));
}

TEST_F(AutomationTest, DryRunTellsTheBuildAndWritesNothing) {
  const std::vector<std::string> slots = {"-o", "pack.wad", "E1M1=maps/one.wad:E1M2",
                                          "MAP01=maps/Two Words.wad:MAP05:\"Big \\\"One\\\"\""};
  std::vector<std::string> dry = slots;
  dry.push_back("--dry-run");
  const ProgramResult text = Tool(dir, dry);
  ASSERT_EQ(text.status, 0) << text.err;
  dry.push_back("--json");
  const ProgramResult json = Tool(dir, dry);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "pack.wad"));

  ASSERT_EQ(Tool(dir, slots).status, 0);
  const std::string size = std::to_string(ReadFile(dir / "pack.wad").size());
  EXPECT_NE(text.out.find("pack.wad: 2 levels, 0 other lumps, 12 entries, " + size + " bytes"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("E1M1  Doom       5 lumps"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("<- MAP05 of maps/Two Words.wad  \"Big \\\"One\\\"\""), std::string::npos)
      << text.out;
  EXPECT_EQ(FromJson(json.out, "data['output_bytes'], data['entries'], data['output']"),
            "(" + size + ", 12, 'pack.wad')");
  EXPECT_EQ(FromJson(json.out,
                     "[(l['slot'], l['file'], l['level'], l['format'], l['lumps'], "
                     "l['gl_nodes'], l['copies'], l['name']) for l in data['levels']]"),
            "[('E1M1', 'maps/one.wad', 'E1M2', 'Doom', 5, False, 1, None), "
            "('MAP01', 'maps/Two Words.wad', 'MAP05', 'Doom', 5, False, 1, 'Big \"One\"')]");
  EXPECT_EQ(FromJson(json.out, "data['schema'], data['lumps'], data['slot_files']"), "(4, [], [])");
  // A dry run fails as the build would.
  const ProgramResult missing = Tool(dir, {"-o", "p.wad", "E1M3=maps/one.wad", "--dry-run"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cairnmill-build: maps/one.wad: no level E1M3 (for slot E1M3)\n");
  EXPECT_TRUE(missing.out.empty());
  WriteFile(dir / "game.wad", WadBytes(Level("E1M1", "a"), "IWAD"));
  const ProgramResult iwad = Tool(dir, {"-o", "game.wad", "E1M1=maps/one.wad", "--dry-run"});
  EXPECT_EQ(iwad.status, 1);
  EXPECT_EQ(iwad.err,
            "cairnmill-build: game.wad: cannot write: is an IWAD; it is never replaced\n");
}

// The bytes of file names that JSON must escape: quotes, backslashes, control bytes, and
// bytes that are not UTF-8 (each shown as U+FFFD, and the whole name given again in hex
// as file_bytes, through which a script finds the file).
TEST_F(AutomationTest, JsonStringsHoldAnyFileName) {
  const struct {
    const char* what;
    std::string name;
    std::string parsed;  // Python's repr of the "file" member
  } cases[] = {
      {"quotes and a backslash", "a \"b\" c\\d.wad", "'a \"b\" c\\\\d.wad'"},
      {"control bytes", "tab\tnl\nesc\x1b.wad", "'tab\\tnl\\nesc\\x1b.wad'"},
      {"UTF-8 stays", "caf\xc3\xa9.wad", "'café.wad'"},
      {"Latin-1 is not UTF-8", "caf\xe9.wad", "'caf\ufffd.wad'"},
      {"an overlong form", "x\xc0\xafy.wad", "'x\ufffd\ufffdy.wad'"},
      {"a surrogate in UTF-8 form", "s\xed\xa0\x80.wad", "'s\ufffd\ufffd\ufffd.wad'"},
  };
  ForEachCase(cases, [&](const auto& c) {
    WriteFile(dir / c.name, WadBytes(Level("E1M1", "a")));
    const ProgramResult result = Tool(dir, {"--list", c.name, "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FromJson(result.out, "repr(data['file'])"), c.parsed) << result.out;
    const std::string found = "open(b'" + dir.Path() +
                              "/' + bytes.fromhex(data['file_bytes']), 'rb').read(4) "
                              "if 'file_bytes' in data else 'utf-8'";
    EXPECT_EQ(FromJson(result.out, found),
              c.parsed.find("\ufffd") != std::string::npos ? "b'PWAD'" : "utf-8");
    // The dry run names the slot's file and the output the same way.
    const ProgramResult dry =
        Tool(dir, {"--dry-run", "--json", "-o", c.name + ".out", "E1M1=" + c.name});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(FromJson(dry.out, "repr(data['levels'][0]['file'])"), c.parsed) << dry.out;
    EXPECT_EQ(FromJson(dry.out,
                       "bytes.fromhex(data['levels'][0].get('file_bytes', '')) == "
                       "bytes.fromhex(data.get('output_name_bytes', ''))[:-4]"),
              "True");
  });
}

// Lump names as the engines read them, up to their first NUL; the resources as numbers;
// with --umapinfo the file's UMAPINFO entries, held or not.
TEST_F(AutomationTest, JsonGivesNamesCutAtNulAndCountsAsNumbers) {
  const ProgramResult dry =
      Tool(dir, {"--dry-run", "--json", "--umapinfo", "-o", "p.wad", "E1M1=maps/one.wad"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(FromJson(dry.out, "[l['name'] for l in data['lumps']]"), "['UMAPINFO']");
  WriteFile(dir / "info.wad", WadBytes(Concat({Level("MAP01", "a"),
                                               {{"UMAPINFO",
                                                 "map MAP01 { levelname = \"One\" par = 90 "
                                                 "bossaction = clear }\n"
                                                 "map MAP07 { next = \"MAP08\" }\n"}}})));
  const ProgramResult listed = Tool(dir, {"--list", "--umapinfo", "--json", "info.wad"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(FromJson(listed.out,
                     "[(e['map'], e['held'], [(p['key'], p['values']) for p in e['properties']]) "
                     "for e in data['umapinfo']]"),
            "[('MAP01', True, [('levelname', ['One']), ('par', [90]), "
            "('bossaction', [{'identifier': 'clear'}])]), "
            "('MAP07', False, [('next', ['MAP08'])])]");
  // The fixture's level lumps are no real records: counted as nothing, with the reason.
  EXPECT_EQ(FromJson(listed.out,
                     "data['levels'][0]['resources'], 'resources_error' in "
                     "data['levels'][0]"),
            "(None, True)")
      << listed.out;
  const ProgramResult plain = Tool(dir, {"--list", "--json", "info.wad"});
  EXPECT_EQ(FromJson(plain.out, "data['umapinfo']"), "None");
}

TEST_F(AutomationTest, UsageOfTheNewOptions) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"--json alone", {"-o", "x.wad", "E1M1=maps/one.wad", "--json"}},
      {"--dry-run with --list", {"--list", "maps/one.wad", "--dry-run"}},
      {"-M with --dry-run", {"-o", "x.wad", "E1M1=maps/one.wad", "--dry-run", "-M", "d"}},
      {"-M with standard output", {"-o", "-", "E1M1=maps/one.wad", "-M", "d"}},
      {"-M without a name", {"-o", "x.wad", "E1M1=maps/one.wad", "-M"}},
      {"-M twice", {"-o", "x.wad", "E1M1=maps/one.wad", "-Ma", "--depfile=b"}},
  };
  ForEachCase(cases, [&](const auto& c) {
    const ProgramResult result = Tool(dir, c.arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_TRUE(result.out.empty());
  });
  EXPECT_FALSE(std::filesystem::exists(dir / "x.wad"));
  EXPECT_FALSE(std::filesystem::exists(dir / "d"));
}

TEST_F(AutomationTest, StandardOutputGetsTheWholePwadOrNothing) {
  TempFolder scratch;  // TMPDIR: the PWAD is built there first and nothing is left
  const ProgramOptions options{dir.Path(), {"TMPDIR=" + scratch.Path()}, 30};
  const ProgramResult piped =
      RunProgram({BuildTool(), "-o", "-", "E1M1=maps/one.wad:E1M2"}, options);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, ExpectedPwad(Copied("E1M1", Level("E1M2", "b"))));
  // The second slot fails after the first was read: not a byte reaches the pipe.
  const ProgramResult failed =
      RunProgram({BuildTool(), "-o", "-", "E1M1=maps/one.wad", "E1M2=maps/none.wad"}, options);
  EXPECT_EQ(failed.status, 1);
  EXPECT_TRUE(failed.out.empty());
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"maps"});
  EXPECT_TRUE(scratch.Names().empty());
  // A terminal (util-linux's script) is refused before anything is read.
  const std::string command = BuildTool() + " -o - E1M1=maps/one.wad";
  const ProgramResult terminal = RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"},
                                            ProgramOptions{dir.Path(), {}, 30});
  EXPECT_EQ(terminal.status, 2);
  EXPECT_NE(terminal.out.find("-o - writes the PWAD to standard output, which is a terminal"),
            std::string::npos)
      << terminal.out;
  EXPECT_EQ(terminal.out.find("PWAD\x02"), std::string::npos);
}

TEST_F(AutomationTest, DepfileNamesEverySourceEscapedForMake) {
  dir.Folder("odd $dir #1");
  WriteFile(dir / "odd $dir #1/three.wad", WadBytes(Level("E3M3", "d")));
  WriteFile(dir / "pack.txt",
            "E1M2=maps/one.wad\nE1M1=maps/one.wad\nMAP01=maps/Two Words.wad:MAP05\n");
  const ProgramResult result =
      Tool(dir, {"-o", "my pack.wad", "@pack.txt", "-M", "pack.d", "E3M3=odd $dir #1/three.wad"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.empty() && result.out.empty()) << result.err << result.out;
  // Each source once, then the slot file; and each of them a target of its own (-MP).
  EXPECT_EQ(ReadFile(dir / "pack.d"),
            "my\\ pack.wad: maps/one.wad odd\\ $$dir\\ \\#1/three.wad maps/Two\\ Words.wad "
            "pack.txt\n\nmaps/one.wad:\n\nodd\\ $$dir\\ \\#1/three.wad:\n\nmaps/Two\\ Words.wad:\n"
            "\npack.txt:\n");
  // A failed build leaves the earlier rule as it was.
  WriteFile(dir / "pack.d", "earlier.wad: rule");
  EXPECT_EQ(Tool(dir, {"-o", "p.wad", "E1M1=maps/none.wad", "-M", "pack.d"}).status, 1);
  EXPECT_EQ(ReadFile(dir / "pack.d"), "earlier.wad: rule");
  // A name make cannot read fails before anything is built.
  WriteFile(dir / "line\nbreak.wad", WadBytes(Level("E1M1", "a")));
  const ProgramResult broken = Tool(dir, {"-o", "q.wad", "E1M1=line\nbreak.wad", "-M", "q.d"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.err.find("a make rule cannot name it"), std::string::npos) << broken.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "q.wad"));
  EXPECT_FALSE(std::filesystem::exists(dir / "q.d"));
}

// The make rule's folder and name are tried before the PWAD is committed; a rule that still
// fails after it (here a file size limit the small PWAD fits and the long rule does not)
// says the PWAD was written, with an exit status of its own.
TEST_F(AutomationTest, AMakeRuleIsTriedBeforeTheCommitAndItsLateFailureIsTold) {
  const struct {
    const char* what;
    std::string depfile;
    const char* message;
  } refused[] = {
      {"no such folder", "gone/pack.d", "gone/pack.d: cannot write: "},
      {"a folder", "maps", "maps: cannot write: not a regular file"},
  };
  ForEachCase(refused, [&](const auto& c) {
    const ProgramResult result = Tool(dir, {"-o", "x.wad", "E1M1=maps/one.wad", "-M", c.depfile});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("cairnmill-build: " + std::string(c.message), 0), 0u) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.wad"));
  });
  std::string deep = "maps";
  for (int i = 0; i < 12; ++i) {
    deep += "/" + std::string(200, static_cast<char>('a' + i));
    dir.Folder(deep);
  }
  WriteFile(dir / (deep + "/one.wad"), ReadFile(dir / "maps/one.wad"));
  ProgramOptions options{dir.Path(), {}, 30};
  options.limits = {{RLIMIT_FSIZE, 2048}};
  const ProgramResult late =
      RunProgram({BuildTool(), "-o", "x.wad", "E1M1=" + deep + "/one.wad", "-M", "x.d"}, options);
  EXPECT_EQ(late.status, 3);
  EXPECT_EQ(late.err,
            "cairnmill-build: x.d: cannot write: File too large; the PWAD x.wad was written\n");
  EXPECT_EQ(ReadFile(dir / "x.wad"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.d"));
}

// Names are Linux paths: nothing appended, no other case found, and a file of another case
// is never replaced; --dos-names asks for the interactive tool's rules.
TEST_F(AutomationTest, NamesAreUsedAsGivenUnlessDosNamesAreAsked) {
  WriteFile(dir / "PACK.WAD", "earlier");
  const ProgramResult linux = Tool(dir, {"-o", "pack.wad", "E1M1=maps/one.wad"});
  ASSERT_EQ(linux.status, 0) << linux.err;
  EXPECT_EQ(linux.err,
            "cairnmill-build: warning: PACK.WAD is left as it is; pack.wad is a new file\n");
  EXPECT_EQ(ReadFile(dir / "PACK.WAD"), "earlier");
  EXPECT_EQ(ReadFile(dir / "pack.wad"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  const ProgramResult bare = Tool(dir, {"-o", "new", "E1M1=maps/one"});
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.err, "cairnmill-build: maps/one: cannot read: No such file or directory\n");
  const ProgramResult other = Tool(dir, {"-o", "new", "E1M1=MAPS/ONE.WAD"});
  EXPECT_EQ(other.status, 1);

  const ProgramResult dos = Tool(dir, {"--dos-names", "-o", "new", "E1M1=MAPS/ONE"});
  ASSERT_EQ(dos.status, 0) << dos.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "new.WAD"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

}  // namespace
}  // namespace cairnmill
