// cairnmill-build --extract takes Freedoom's IWAD apart into pictures, flats, sounds,
// music and raw lumps, and the slot file it writes builds every lump again byte for byte,
// read back by the tests' own parser.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/paths.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

using namespace testing;

// Each test runs the build tool as a separate program inside its own temporary folder and judges
// it by exit status, printed text and the files it leaves. The main path is a round trip:
// --extract turns a WAD into the folder parts, --slots builds parts/pack.txt into a WAD beside it,
// and ParseWad reads source and result for comparison. Status 0 is success even with warnings, 1 a
// failed extraction and 2 a wrong command line. The installed IWAD serves as real data, while
// small WADs assembled in memory supply the odd cases.
const std::string kIwad = kGamesFolder + "freedoom2.wad";

// Counts only what lies directly in the folder, since directory_iterator does not descend. A
// missing folder throws, so it fails the test instead of counting as 0.
int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

TEST(MediaExtract, FreedoomsLumpsComeBackByteForByte) {
  ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  const TempFolder dir;
  const ProgramResult extracted =
      RunProgram({BuildTool(), "--extract", "parts", kIwad}, ProgramOptions{dir.Path(), {}, 240});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out,
            "parts: 32 levels, 2783 pictures, 232 flats, 101 sounds, 35 music, 146 lumps as they "
            "are\n");
  // The pictures are spread over three folders, so only their sum can match the number the tool
  // printed.
  EXPECT_EQ(FilesIn(dir / "parts/sprites") + FilesIn(dir / "parts/patches") +
                FilesIn(dir / "parts/graphics"),
            2783);
  // Two sounds are at rates an import would resample (16000 and 17990 Hz): kept raw.
  EXPECT_EQ(FilesIn(dir / "parts/sounds"), 101);

  const ProgramResult rebuilt =
      RunProgram({BuildTool(), "--slots", "parts/pack.txt"}, ProgramOptions{dir.Path(), {}, 240});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  const std::string original = ReadFile(kIwad);
  const std::string again = ReadFile(dir / "parts/freedoom2.wad");
  const ParsedWad in = ParseWad(original);
  const ParsedWad out = ParseWad(again);
  // The result is a PWAD although the source is an IWAD, so the two files cannot be compared
  // whole. The lumps are compared one by one instead.
  EXPECT_EQ(out.magic, "PWAD");
  // This has to stop the test: the loop below indexes both directories with the length of the
  // first.
  ASSERT_EQ(out.entries.size(), in.entries.size());
  int differing = 0;
  for (size_t i = 0; i < in.entries.size(); ++i) {
    // Entry i is held against entry i, so a lump that moved counts as a difference too, even when
    // its bytes survived.
    if (in.entries[i].name != out.entries[i].name ||
        LumpBytes(original, in.entries[i]) != LumpBytes(again, out.entries[i])) {
      // Only the first four differences are printed: the fifth makes the count 5, which is no
      // longer below 5. All of them still count towards the check after the loop.
      if (++differing < 5) ADD_FAILURE() << "lump " << i << " " << in.entries[i].Name();
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(MediaExtract, AFolderThatHoldsFilesIsLeftAlone) {
  const TempFolder dir;
  dir.Folder("parts");
  dir.File("parts/mine.txt", "mine");
  const ProgramResult extracted =
      RunProgram({BuildTool(), "--extract", "parts", kIwad}, ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_NE(extracted.err.find("parts is not empty: nothing is written over"), std::string::npos)
      << extracted.err;
  EXPECT_EQ(FolderNames(dir / "parts"), std::vector<std::string>{"mine.txt"});
  // Two input files are a usage error, and it must show before the folder x is created.
  const ProgramResult twoFiles =
      RunProgram({BuildTool(), "--extract", "x", kIwad, kIwad}, ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(twoFiles.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  // A lump that reaches past the end of its WAD fails the extraction half way: what was
  // written by then goes again.
  std::string damaged = WadBytes(Concat({Level("MAP01", "one"), {{"LAST", "bytes"}}}));
  const ParsedWad parsed = ParseWad(damaged);
  // A directory entry takes 16 bytes: offset (4), size (4), name (8). With 12 entries the last
  // would start 176 bytes into the directory and its size would sit at 180.
  const size_t sizeField = size_t(parsed.directoryOffset) + 16 * (parsed.entries.size() - 1) + 4;
  // LAST holds 5 bytes but now claims 1048576, far more than the file has.
  damaged.replace(sizeField, 4, Int32Bytes(1 << 20));
  WriteFile(dir / "damaged.wad", damaged);
  const ProgramResult failed = RunProgram({BuildTool(), "--extract", "y", "damaged.wad"},
                                          ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("lump LAST reaches past the end"), std::string::npos) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "y"));
}

// The lumps of a WAD, name and bytes, in directory order.
std::vector<std::pair<std::string, std::string>> LumpsOf(const std::string& wad) {
  std::vector<std::pair<std::string, std::string>> lumps;
  for (const ParsedEntry& entry : ParseWad(wad).entries)
    lumps.emplace_back(entry.Name(), LumpBytes(wad, entry));
  return lumps;
}

TEST(MediaExtract, EveryNameComesBackAndOfTwoTheLastAsTheEnginesReadIt) {
  struct Case {
    const char* what;
    std::vector<TestLump> lumps;
    std::vector<std::pair<std::string, std::string>> rebuilt;  // "" for the lumps themselves
    std::string note;                                          // in the warnings, "" for none
  };
  const std::vector<TestLump> odd = {{"lower", "x"},   {"a b", "y"},   {"\x1B[31m", "z"},
                                     {"q\"=x\\", "w"}, {"#hash", "h"}, {"MiXeD", "m"}};
  const Case cases[] = {
      {"lower case, blanks, escapes, quotes and '=' are kept",
       Concat({Level("MAP01", "one"), odd}),
       {},
       ""},
      {"a WAD without levels builds the same lumps", odd, {}, ""},
      {"of two lumps of a name the last is built",
       {{"SAME", "first"}, {"OTHER", "o"}, {"SAME", "second"}},
       {{"OTHER", "o"}, {"SAME", "second"}},
       "lump SAME is held more than once: only the last"},
      {"one name in two cases is two lumps", {{"abc", "lower"}, {"ABC", "upper"}}, {}, ""},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder dir;
    const std::string wad = WadBytes(c.lumps);
    WriteFile(dir / "odd.wad", wad);
    const ProgramResult extracted = Tool(dir, {"--extract", "parts", "odd.wad"});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.err.find('\x1B'), std::string::npos) << "a name reached the terminal raw";
    if (c.note.empty()) {
      EXPECT_EQ(extracted.err, "");
    } else {
      EXPECT_NE(extracted.err.find(c.note), std::string::npos) << extracted.err;
    }
    const std::string recipe = ReadFile(dir / "parts/pack.txt");
    EXPECT_EQ(recipe.find('\x1B'), std::string::npos) << recipe;
    const ProgramResult rebuilt = Tool(dir, {"--slots", "parts/pack.txt"});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    std::vector<std::pair<std::string, std::string>> lumps = LumpsOf(wad);
    if (!c.rebuilt.empty()) lumps = c.rebuilt;
    EXPECT_EQ(LumpsOf(ReadFile(dir / "parts/odd.wad")), lumps);
  });
}

TEST(MediaExtract, AWadNameThatWouldBreakTheSlotFileIsNotWrittenRaw) {
  const TempFolder dir;
  const std::string name = "two\nE1M1=other.wad";
  WriteFile(dir / name, WadBytes({{"LUMP", "x"}}));
  const ProgramResult extracted = Tool(dir, {"--extract", "parts", name});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_NE(extracted.err.find("its output is two_E1M1=other.wad"), std::string::npos)
      << extracted.err;
  const ProgramResult rebuilt = Tool(dir, {"--slots", "parts/pack.txt"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(LumpsOf(ReadFile(dir / "parts/two_E1M1=other.wad")),
            (std::vector<std::pair<std::string, std::string>>{{"LUMP", "x"}}));
}

// A WAD of a level and a few lumps, quick to take apart.
std::string SmallWad() {
  return WadBytes(Concat({Level("MAP01", "one"), {{"PNAMES", "data"}, {"DEMO1", "demo"}}}));
}

// What the folder and all below it hold: each path and its file's bytes ("/" for a folder,
// "-> target" for a link).
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string relative = entry.path().lexically_relative(folder);
    if (entry.is_symlink()) {
      tree[relative] = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      tree[relative] = "/";
    } else {
      tree[relative] = ReadFile(entry.path());
    }
  }
  return tree;
}

bool HaveStrace() {
  return access("/usr/bin/strace", X_OK) == 0;
}

// Waits until the program strace (`tracer`) runs is held in a mkdirat, that is until it has
// taken its folder and waits to make the next one in it, and `ready` holds; a fixed sleep
// instead lost the race on a loaded machine. False after 30 s or more.
bool WaitUntilHeldInMkdirat(pid_t tracer, const std::function<bool()>& ready) {
  const std::string children =
      "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
  // Seen in a mkdirat for 50 ms on end: the first one, which is not held, passes in far less.
  int heldFor = 0;
  for (int i = 0; i < 15000; ++i, usleep(2000)) {
    std::ifstream listed(children);
    pid_t tool = 0;
    std::ifstream syscall;
    if (listed >> tool) syscall.open("/proc/" + std::to_string(tool) + "/syscall");
    long number = -1;
    heldFor = syscall >> number && number == SYS_mkdirat ? heldFor + 1 : 0;
    if (heldFor >= 25 && ready()) return true;
  }
  return false;
}

// The extract run under strace with each mkdirat but the first (the one that finds DIR)
// held for `delay` seconds, so that another can act while it runs.
ProgramResult SlowedExtract(const TempFolder& dir, const std::string& folder,
                            const std::string& wad, double delay,
                            const std::function<void(pid_t)>& meanwhile) {
  // LeakSanitizer cannot run under ptrace.
  ProgramOptions options{dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"}, 60};
  options.whileRunning = meanwhile;
  return RunProgram({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=mkdirat", "-e",
                     "inject=mkdirat:delay_enter=" + std::to_string(int(delay * 1e6)) + ":when=2+",
                     BuildTool(), "--extract", folder, wad},
                    options);
}

TEST(MediaExtract, ALinkPlantedInTheFolderWhileItRunsIsNeverFollowed) {
  if (!CanActAsOtherUser() || !HaveStrace()) GTEST_SKIP() << "needs root (for nobody) and strace";
  struct Case {
    const char* what;
    std::string planted;  // a name in DIR another user makes a link of
    bool toFolder;        // the link leads to a folder (else to a root-only file)
  };
  const Case cases[] = {
      {"a link where a folder will be made", "maps", true},
      {"a link where the slot file will be written", "pack.txt", false},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder dir;
    chmod(dir.Path().c_str(), 0755);
    const std::string secret = dir.File("secret", "root's own");
    chmod(secret.c_str(), 0600);
    const std::string elsewhere = dir.Folder("elsewhere");
    chmod(elsewhere.c_str(), 0777);
    const std::string shared = dir.Folder("shared");
    chmod(shared.c_str(), 0777);
    WriteFile(dir / "small.wad", SmallWad());
    const std::string target = c.toFolder ? elsewhere : secret;
    const ProgramResult extracted =
        SlowedExtract(dir, "shared", "small.wad", 0.5, [&](pid_t tracer) {
          // The tool has taken the folder and waits in its first mkdirat under it.
          EXPECT_TRUE(WaitUntilHeldInMkdirat(tracer, [] { return true; }));
          EXPECT_EQ(RunAsOtherUser([&] {
                      return symlink(target.c_str(), (shared + "/" + c.planted).c_str()) == 0 ? 0
                                                                                              : 1;
                    }),
                    0);
        });
    EXPECT_EQ(extracted.status, 1) << extracted.err;
    EXPECT_NE(extracted.err.find("File exists"), std::string::npos) << extracted.err;
    EXPECT_NE(extracted.err.find("shared: what the extract wrote is taken back\n"),
              std::string::npos)
        << extracted.err;
    EXPECT_EQ(ReadFile(secret), "root's own");
    EXPECT_TRUE(FolderNames(elsewhere).empty());
    // The link is another's: it stays, alone.
    EXPECT_EQ(Tree(shared), (std::map<std::string, std::string>{{c.planted, "-> " + target}}));
  });
}

TEST(MediaExtract, AFailedExtractKeepsWhatOthersWroteMeanwhile) {
  if (!HaveStrace()) GTEST_SKIP() << "needs strace";
  struct Case {
    const char* what;
    bool given;           // DIR is an empty folder given (else the tool makes it)
    std::string foreign;  // written into DIR while the extract runs
    std::map<std::string, std::string> left;  // DIR's tree after
    std::string stayed;                       // what the message says had to stay, "" for nothing
  };
  const Case cases[] = {
      {"in a folder given, another's file stays",
       true,
       "theirs.txt",
       {{"theirs.txt", "theirs"}},
       ""},
      {"in a folder made, the folder stays for another's file",
       false,
       "theirs.txt",
       {{"theirs.txt", "theirs"}},
       "but for ."},
      {"in a folder made, another's file in a subfolder keeps both",
       false,
       "maps/theirs.txt",
       {{"maps", "/"}, {"maps/theirs.txt", "theirs"}},
       "but for ., maps"},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder dir;
    // A lump that reaches past the end of the WAD fails the extract after the levels.
    std::string damaged = SmallWad();
    const ParsedWad parsed = ParseWad(damaged);
    const size_t sizeField = size_t(parsed.directoryOffset) + 16 * (parsed.entries.size() - 1) + 4;
    damaged.replace(sizeField, 4, Int32Bytes(1 << 20));
    WriteFile(dir / "damaged.wad", damaged);
    if (c.given) dir.Folder("parts");
    const ProgramResult extracted =
        SlowedExtract(dir, "parts", "damaged.wad", 0.3, [&](pid_t tracer) {
          // Once the tool has taken DIR (a folder given was there before) and the folder the
          // foreign file goes in is there.
          const std::string folder = FolderOf(dir / ("parts/" + c.foreign));
          EXPECT_TRUE(
              WaitUntilHeldInMkdirat(tracer, [&] { return std::filesystem::exists(folder); }));
          WriteFile(dir / ("parts/" + c.foreign), "theirs");
        });
    EXPECT_EQ(extracted.status, 1) << extracted.err;
    EXPECT_NE(extracted.err.find("lump DEMO1 reaches past the end"), std::string::npos)
        << extracted.err;
    const std::string said = "parts: what the extract wrote is taken back" +
                             (c.stayed.empty() ? "\n" : ", " + c.stayed + ": they hold");
    EXPECT_NE(extracted.err.find(said), std::string::npos) << extracted.err;
    EXPECT_EQ(Tree(dir / "parts"), c.left);
  });
}

// The descriptors this process holds, which a child it starts inherits.
rlim_t OpenDescriptors() {
  rlim_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count - 1;  // the listing's own
}

TEST(MediaExtract, AnInterruptedOrLimitedExtractLeavesTheFolderAsItWasFound) {
  ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  struct Case {
    const char* what;
    bool given;  // DIR is an empty folder given (else the tool makes it)
    int signal;  // sent once the extract has written its first level; 0 for none
    std::vector<std::pair<int, rlim_t>> limits;
    int status;
    std::string said;
  };
  const Case cases[] = {
      {"SIGINT, a folder made", false, SIGINT, {}, 128 + SIGINT, "interrupted"},
      {"SIGINT, a folder given", true, SIGINT, {}, 128 + SIGINT, "interrupted"},
      {"SIGTERM", false, SIGTERM, {}, 128 + SIGTERM, "interrupted"},
      {"a file size limit", false, 0, {{RLIMIT_FSIZE, 64 << 10}}, 1, "File too large"},
      // Enough to start and take the folder, too few for all its subfolders.
      {"a descriptor limit",
       true,
       0,
       {{RLIMIT_NOFILE, OpenDescriptors() + 3 + 6}},
       1,
       "Too many open files"},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder dir;
    if (c.given) dir.Folder("parts");
    ProgramOptions options{dir.Path(), {}, 120};
    options.limits = c.limits;
    if (c.signal != 0) {
      options.whileRunning = [&](pid_t child) {
        for (int i = 0; i < 5000 && !std::filesystem::exists(dir / "parts/maps/MAP01.wad"); ++i)
          usleep(1000);
        kill(child, c.signal);
      };
    }
    const ProgramResult extracted = RunProgram({BuildTool(), "--extract", "parts", kIwad}, options);
    EXPECT_EQ(extracted.status, c.status) << extracted.err;
    EXPECT_NE(extracted.err.find(c.said), std::string::npos) << extracted.err;
    EXPECT_NE(extracted.err.find("parts: what the extract wrote is taken back\n"),
              std::string::npos)
        << extracted.err;
    if (c.given) {
      EXPECT_TRUE(FolderNames(dir / "parts").empty());
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "parts"));
    }
  });
}

// A Doom picture of 2 x 2 pixels, each column one post.
std::string TinyPicture(int a, int b, int c, int d) {
  const auto column = [](int top, int bottom) {
    // One post: start row 0, length 2, a padding byte, the two pixels, another padding byte, then
    // FF to end the column. That makes 7 bytes.
    return std::string{0, 2, char(top), char(top), char(bottom), char(bottom), '\xFF'};
  };
  // Width, height and two offsets take 8 bytes and the two column positions 8 more, so the first
  // column starts at 16 and the second at 16 + 7 = 23. The arguments run row by row: a and b on
  // top, c and d below.
  return Int16Bytes(2) + Int16Bytes(2) + Int16Bytes(0) + Int16Bytes(0) + Int32Bytes(16) +
         Int32Bytes(23) + column(a, c) + column(b, d);
}

TEST(MediaExtract, AWadsOwnPaletteTravelsWithItsPictures) {
  ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  const std::string game = ReadFile(kIwad);
  std::string playpal;
  for (const ParsedEntry& entry : ParseWad(game).entries) {
    // The first palette alone: 256 colours of 3 bytes each.
    if (entry.Name() == "PLAYPAL") playpal = LumpBytes(game, entry).substr(0, 768);
  }
  // Freedoom's colours in the opposite order: every index shows another colour.
  std::string reversed;
  // Index 4, used in the picture below, now shows what was colour 251.
  for (int i = 255; i >= 0; --i) reversed += playpal.substr(size_t(i) * 3, 3);
  const TempFolder dir;
  const std::string picture = TinyPicture(4, 112, 176, 231);
  WriteFile(
      dir / "own.wad",
      WadBytes(Concat({Level("MAP01", "one"), {{"PLAYPAL", reversed}, {"TITLEPIC", picture}}})));
  const ProgramResult extracted = RunProgram({BuildTool(), "--extract", "parts", "own.wad"},
                                             ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_NE(extracted.out.find("1 pictures"), std::string::npos) << extracted.out;
  // In Freedoom's colours the PNG would not give the lump back: it is a PNG only because
  // the slot file carries the PLAYPAL its build maps the colours back with.
  EXPECT_EQ(ReadFile(dir / "parts/graphics/TITLEPIC.png").substr(1, 3), "PNG");
  const ProgramResult rebuilt =
      RunProgram({BuildTool(), "--slots", "parts/pack.txt"}, ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  const std::string again = ReadFile(dir / "parts/own.wad");
  // TITLEPIC was the last lump put into own.wad, so it is looked for at the end of the rebuilt
  // one.
  EXPECT_EQ(LumpBytes(again, ParseWad(again).entries.back()), picture);
}

TEST(MediaExtract, ProgressIsOneLineRewrittenAFewTimesASecond) {
  const std::string iwad = kGamesFolder + "freedoom1.wad";
  ASSERT_EQ(access(iwad.c_str(), R_OK), 0) << iwad << " is missing: install Debian's freedoom";
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "util-linux's script is not here";
  const TempFolder dir;
  // script(1) gives the extract a terminal of its own; what it writes comes back.
  const ProgramResult terminal =
      RunProgram({"/usr/bin/script", "-qec", BuildTool() + " --extract parts " + iwad, "/dev/null"},
                 ProgramOptions{dir.Path(), {}, 240});
  ASSERT_EQ(terminal.status, 0) << terminal.out;
  EXPECT_TRUE(terminal.out.starts_with("\rcairnmill-build: taking out 1 of ")) << terminal.out;
  // A line a lump would be some 190 KB for freedoom1's 2,721 lumps.
  EXPECT_LT(terminal.out.size(), 16u << 10);
  const size_t summary = terminal.out.find("parts: 36 levels");
  ASSERT_NE(summary, std::string::npos) << terminal.out;
  EXPECT_EQ(terminal.out.find('\n'), terminal.out.find('\n', summary)) << "one line, rewritten";
}

}  // namespace
}  // namespace cairnmill
