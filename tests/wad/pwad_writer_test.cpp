/*
 * Runs WritePwad on small WAD files made in a temporary folder and compares the bytes it writes
 * with an expected file. A test writes its sources, names the wanted levels with Slot, and calls
 * Build, which hands the slot map to WritePwad as a callback; Output then reads the result back.
 * Success is an empty optional, and a failure carries a kind, a file and a reason. Slots and
 * recorder live through the whole test, so tests that build several times clear what would carry
 * over. Tests that need their own observer or plan call WritePwad directly.
 */
#include "wad/pwad_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// Googletest makes a new fixture for each TEST_F, so the folder, slots and recorder start fresh in
// each test and are shared only by the builds within one.
class CompilerTest : public ::testing::Test {
 protected:
  // Fills target slot "ExMy" with level `source` (default: the same level) of `file`.
  void Slot(std::string_view target, const std::string& file, std::string_view source = "") {
    // Digits are taken by position, index 1 for the episode and index 3 for the map: "E2M3" gives
    // the key {2, 3}. An empty `source` falls back to the target's own name.
    const std::string level(source.empty() ? target : source);
    // Assigning through operator[] replaces an earlier request for the same slot, so a test can
    // point a slot at another file between builds.
    slots[{target[1] - '0', target[3] - '0'}] =
        LevelRequest{dir / file, level[1] - '0', level[3] - '0'};
  }

  std::optional<WadFailure> Build(const std::string& output = "OUT.WAD") {
    // The lookup runs when WritePwad asks, not when Slot is called. An empty optional means the
    // slot is left out, which is different from a level that is asked for and not found.
    const SlotRequests requests = [this](int e, int m) -> std::optional<LevelRequest> {
      const auto found = slots.find({e, m});
      if (found == slots.end()) return std::nullopt;
      return found->second;
    };
    return WritePwad(dir / output, requests, recorder, directory);
  }

  std::string Output(const std::string& name = "OUT.WAD") { return ReadFile(dir / name); }

  // Sources and output share this folder, so comparing dir.Names() also reveals a leftover
  // temporary file.
  TempFolder dir;
  std::map<std::pair<int, int>, LevelRequest> slots;
  // Notes the slots reached and the slots whose level was missing. Its lists grow from build to
  // build until a test clears them.
  Recorder recorder;
  std::vector<WadDirectoryEntry> directory;
};

TEST_F(CompilerTest, WorkedExampleTenLumpsIntoE2M3) {
  const auto level = Level("E2M3", "a",
                           {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                            "NODES", "SECTORS", "REJECT", "BLOCKMAP"});
  // Other levels stand on both sides of the wanted one, so copying from too early or too late in
  // the source directory would change the output.
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "x"), level, Level("E2M4", "y")})));
  Slot("E2M3", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);

  const std::string out = Output();
  EXPECT_EQ(out, ExpectedPwad(Copied("E2M3", level)));
  // Bytes 4 to 7 of a WAD header hold the lump count, little-endian: one marker and ten lumps make
  // 11.
  EXPECT_EQ(static_cast<int32_t>(
                Little32(std::span(reinterpret_cast<const uint8_t*>(out.data()) + 4, 4))),
            11);
  ASSERT_EQ(directory.size(), 12u);  // index 0 unused
  // The marker has no data, so it takes offset 12, right after the header, and moves nothing on:
  // the first real lump starts at 12 too.
  EXPECT_EQ(directory[1], (WadDirectoryEntry{12, 0, MapName::Episodic(2, 3)->Marker()}));
  EXPECT_EQ(directory[2].lumpOffset, 12);
  EXPECT_EQ(directory[3].lumpOffset, 12 + directory[2].lumpSize);
}

TEST_F(CompilerTest, NoSlotsGiveATwelveByteFile) {
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), HeaderBytes("PWAD", 0, 12));
  // Three episodes of nine maps give 27 slots. The observer hears of each one even when nothing is
  // asked for it, and index 9 is the first slot of episode 2.
  EXPECT_EQ(recorder.slots.size(), 27u);
  EXPECT_EQ(recorder.slots.front(), "E1M1");
  EXPECT_EQ(recorder.slots[9], "E2M1");
  EXPECT_EQ(recorder.slots.back(), "E3M9");
}

TEST_F(CompilerTest, IwadAndPwadSourcesGiveTheSameOutput) {
  const auto lumps = Concat({Level("E1M1", "a"), Level("E1M2", "b")});
  WriteFile(dir / "I.WAD", WadBytes(lumps, "IWAD"));
  WriteFile(dir / "P.WAD", WadBytes(lumps, "PWAD"));
  // The second level goes into the first slot, so the source name and the target name differ in
  // both builds.
  Slot("E1M1", "I.WAD", "E1M2");
  ASSERT_EQ(Build("FROMI.WAD"), std::nullopt);
  Slot("E1M1", "P.WAD", "E1M2");
  ASSERT_EQ(Build("FROMP.WAD"), std::nullopt);
  EXPECT_EQ(Output("FROMI.WAD"), Output("FROMP.WAD"));
  // Two equal outputs could both be wrong, so one of them is also checked against the expected
  // bytes.
  EXPECT_EQ(Output("FROMI.WAD"), ExpectedPwad(Copied("E1M1", Level("E1M2", "b"))));
}

// Which source markers a slot asking for E1M1 finds; a miss adds nothing to the output.
TEST_F(CompilerTest, MarkerMatchesOnItsFirstFourBytesExactly) {
  const struct {
    std::string marker;
    bool found;
  } cases[] = {{"E1M1", true},  {"E1M1XYZW", true}, {"E1M1    ", true},
               {"e1m1", false}, {" E1M1", false},   {"E1M2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    const auto level = Level(c.marker, "q");
    // A lump that is no match comes first, so the marker has to be searched for and is not simply
    // entry 0.
    WriteFile(dir / "SRC.WAD", WadBytes(Concat({{{"MAP01", "zz"}}, level})));
    slots.clear();
    // A miss noted in an earlier round would otherwise still be in the list and fail the check for
    // a found marker.
    recorder.missing.clear();
    Slot("E3M7", "SRC.WAD", "E1M1");
    ASSERT_EQ(Build(), std::nullopt);
    if (c.found) {
      EXPECT_EQ(Output(), ExpectedPwad(Copied("E3M7", level)));
      EXPECT_TRUE(recorder.missing.empty());
    } else {
      EXPECT_EQ(Output(), HeaderBytes("PWAD", 0, 12));
      // The miss is reported under the slot being filled, E3M7, not under the level sought, E1M1.
      EXPECT_EQ(recorder.missing, std::vector<std::string>{"E3M7"});
    }
  }
}

TEST_F(CompilerTest, LevelWithoutBlockmapEndsBeforeTheNextLevelOrAtTheDirectoryEnd) {
  // Neither level has a BLOCKMAP to close it. The first can end only at the E1M2 marker, the
  // second only where the directory runs out.
  const auto first = Level("E1M1", "a", {"THINGS", "LINEDEFS"});
  const auto second = Level("E1M2", "b", {"THINGS", "SECTORS"});
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({first, second})));
  Slot("E1M1", "SRC.WAD");
  Slot("E1M2", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);
  // E1M2's marker is not swept into E1M1: one marker of each name.
  EXPECT_EQ(Output(), ExpectedPwad(Join({Copied("E1M1", first), Copied("E1M2", second)})));
}

TEST_F(CompilerTest, MarkerAsTheLastEntryGivesTheMarkerAloneWithItsData) {
  // The marker carries bytes of its own here. They must be copied as for other lumps, while the
  // name changes to that of the slot.
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), {{"E1M2", "marker data"}}})));
  Slot("E2M2", "SRC.WAD", "E1M2");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad({{"E2M2", "marker data"}}));
}

TEST_F(CompilerTest, EmptyLumpSitsAtTheCurrentPositionAndTakesNoRoom) {
  const auto level = Level("E1M1", "a", {"THINGS", "REJECT", "BLOCKMAP"});
  auto withEmpty = level;
  // Index 0 is the marker, so index 2 is REJECT. In the written directory, which counts from 1,
  // the same lump is entry 3.
  withEmpty[2].data.clear();
  WriteFile(dir / "SRC.WAD", WadBytes(withEmpty));
  Slot("E1M1", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", withEmpty)));
  EXPECT_EQ(directory[3].lumpSize, 0);
  // Only THINGS has put bytes before it, so the empty lump's offset is the header's 12 plus the
  // size of THINGS.
  EXPECT_EQ(directory[3].lumpOffset, 12 + directory[2].lumpSize);
}

TEST_F(CompilerTest, SeveralLevelsFollowEachOtherInSlotOrder) {
  const auto a = Level("E1M1", "a");
  const auto b = Level("E1M2", "b");
  WriteFile(dir / "ONE.WAD", WadBytes(Concat({a, b})));
  WriteFile(dir / "TWO.WAD", WadBytes(Level("E2M5", "c")));
  // Filled out of order; twice the same level; a gap.
  Slot("E3M9", "TWO.WAD", "E2M5");
  Slot("E1M4", "ONE.WAD", "E1M1");
  Slot("E1M2", "ONE.WAD", "E1M1");
  Slot("E2M1", "ONE.WAD", "E1M2");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Join({Copied("E1M2", a), Copied("E1M4", a), Copied("E2M1", b),
                                         Copied("E3M9", Level("E2M5", "c"))})));
}

// A level of thousands of lumps (a UDMF level's node pieces) taken into several slots:
// the directory grows past its first room and is written as one block of millions of
// bytes, and every entry still lands in order with its own offset.
TEST_F(CompilerTest, LevelsOfThousandsOfLumpsKeepEveryEntryInOrder) {
  std::vector<TestLump> level{{"E1M1", ""}, {"TEXTMAP", "namespace=\"doom\";"}};
  for (int i = 0; i < 6000; ++i) level.push_back({"ZNODES", "n" + std::to_string(i)});
  level.push_back({"ENDMAP", ""});
  WriteFile(dir / "BIG.WAD", WadBytes(Concat({Level("E1M2", "small"), level})));
  Slot("E1M1", "BIG.WAD", "E1M2");
  Slot("E1M2", "BIG.WAD", "E1M1");
  Slot("E2M1", "BIG.WAD", "E1M1");
  Slot("E3M9", "BIG.WAD", "E1M1");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(),
            ExpectedPwad(Join({Copied("E1M1", Level("E1M2", "small")), Copied("E1M2", level),
                               Copied("E2M1", level), Copied("E3M9", level)})));
  // One unused entry, six for the small level, and three copies of 6003 entries (marker, TEXTMAP,
  // 6000 ZNODES, ENDMAP): 1 + 6 + 18009 = 18016.
  EXPECT_EQ(directory.size(), 1 + 6 + 3 * level.size());
}

TEST_F(CompilerTest, OddlyLaidOutSourcesAreNotDamage) {
  // Directory before the data; two lumps sharing their bytes; one overlapping them; the
  // last lump ending exactly at the end of the file.
  const std::string data = "0123456789ABCDEFGHIJ";
  // The header takes 12 bytes and five directory entries 16 each, so the data starts at 92 and the
  // file ends at 112. SIDEDEFS covers 97 to 106, overlapping both neighbours, and BLOCKMAP covers
  // 102 to 111, the last byte.
  const int32_t dataStart = 12 + 16 * 5;
  std::string wad = HeaderBytes("IWAD", 5, 12) + EntryBytes(0, 0, "E1M1") +
                    EntryBytes(dataStart, 10, "THINGS") + EntryBytes(dataStart, 10, "LINEDEFS") +
                    EntryBytes(dataStart + 5, 10, "SIDEDEFS") +
                    EntryBytes(dataStart + 10, 10, "BLOCKMAP") + data;
  WriteFile(dir / "SRC.WAD", wad);
  Slot("E1M1", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad({Marker("E1M1"),
                                    {"THINGS", "0123456789"},
                                    {"LINEDEFS", "0123456789"},
                                    {"SIDEDEFS", "56789ABCDE"},
                                    {"BLOCKMAP", "ABCDEFGHIJ"}}));
}

TEST_F(CompilerTest, LumpsLargerThanTheCopyBufferArriveWhole) {
  // The extra 17 bytes leave a short last piece after the whole mebibytes.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which no power-of-two block size is a multiple of, so a
  // block that is skipped, doubled or swapped shows up in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  const std::vector<TestLump> level{{"E1M1", ""}, {"THINGS", big}, {"BLOCKMAP", "end"}};
  WriteFile(dir / "SRC.WAD", WadBytes(level));
  Slot("E1M1", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", level)));
}

TEST_F(CompilerTest, BuildingOverALongerFileLeavesExactlyTheNewContent) {
  // Old bytes left standing beyond the new end would make the file longer than expected and fail
  // the comparison.
  WriteFile(dir / "OUT.WAD", std::string(5000, 'x'));
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  Slot("E1M1", "SRC.WAD");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

TEST_F(CompilerTest, OutputThatIsOneOfItsOwnSourcesIsReadFromTheOriginal) {
  const auto a = Level("E1M1", "a");
  const auto b = Level("E1M2", "b");
  WriteFile(dir / "OUT.WAD", WadBytes(Concat({a, b})));
  // The two levels trade places and the second is read again for a third slot. Writing into the
  // source while still reading it would spoil the later slots.
  Slot("E1M1", "OUT.WAD", "E1M2");
  Slot("E1M2", "OUT.WAD", "E1M1");
  Slot("E1M3", "OUT.WAD", "E1M2");
  ASSERT_EQ(Build(), std::nullopt);
  EXPECT_EQ(Output(),
            ExpectedPwad(Join({Copied("E1M1", b), Copied("E1M2", a), Copied("E1M3", b)})));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"OUT.WAD"});
}

TEST_F(CompilerTest, NameAtTheFileSystemsLimitIsWritten) {
  // With 251 characters and a four-character ending there is no room left, so a temporary name
  // made by lengthening this one would be refused by the file system.
  const std::string name = std::string(251, 'n') + ".WAD";  // 255 bytes, the usual limit
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  Slot("E1M1", "SRC.WAD");
  const std::optional<WadFailure> outcome = Build(name);
  // The streamed part is evaluated only when the assertion fails, and then `outcome` holds a value
  // to read the reason from.
  ASSERT_EQ(outcome, std::nullopt) << outcome->reason;
  EXPECT_EQ(Output(name), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"SRC.WAD", name}));
}

TEST_F(CompilerTest, PermissionsOfAnExistingOutputAreKept) {
  WriteFile(dir / "OUT.WAD", "old");
  chmod((dir / "OUT.WAD").c_str(), 0640);
  // Changing a file's owner needs root, so ownership is set and checked only then; the mode is
  // checked for every user.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "OUT.WAD").c_str(), 4321, 4322), 0);
  }
  ASSERT_EQ(Build(), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat((dir / "OUT.WAD").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  if (root) {  // only root may give a file to someone else
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }

  // The mask decides the mode of a new file: 0666 without 022 is 0644. It belongs to the whole
  // process, so the old one is put back after the build.
  const mode_t mask = umask(022);
  ASSERT_EQ(Build("NEW.WAD"), std::nullopt);
  umask(mask);
  ASSERT_EQ(stat((dir / "NEW.WAD").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(CompilerTest, LinkToTheOutputStaysALinkAndItsTargetIsReplaced) {
  WriteFile(dir / "REAL.WAD", "old");
  ASSERT_EQ(symlink("REAL.WAD", (dir / "LINK.WAD").c_str()), 0);
  ASSERT_EQ(Build("LINK.WAD"), std::nullopt);
  struct stat info {};
  // lstat looks at the link itself, where stat would follow it to REAL.WAD and hide that the link
  // had been replaced.
  ASSERT_EQ(lstat((dir / "LINK.WAD").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(Output("REAL.WAD"), HeaderBytes("PWAD", 0, 12));
}

// Every way a build can fail leaves an earlier output as it was and no file behind.
TEST_F(CompilerTest, FailedBuildsChangeNothing) {
  const std::string earlier = "an earlier build";
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "TEXT.WAD", "just some text, not a WAD");
  const struct {
    const char* what;
    std::string source;
    WadErrorKind error;
  } cases[] = {
      {"missing source", "NOSUCH.WAD", WadErrorKind::kCantRead},
      {"not a WAD", "TEXT.WAD", WadErrorKind::kNotAWad},
      {"a directory", ".", WadErrorKind::kCantRead},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "OUT.WAD", earlier);
    slots.clear();
    // A good slot comes first, so the build has already copied a level when the second slot fails.
    Slot("E1M1", "SRC.WAD");
    Slot("E1M2", c.source, "E1M1");
    Slot("E1M3", "SRC.WAD", "E1M1");
    const std::optional<WadFailure> outcome = Build();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, c.error);
    EXPECT_EQ(outcome->file, dir / c.source);
    EXPECT_EQ(Output(), earlier);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD", "TEXT.WAD"}));
    // The build stops at the failing slot.
    EXPECT_EQ(recorder.slots.back(), "E1M2");
    // Without this, the E1M2 left from one round could satisfy the next round's check even if no
    // slot had been reached.
    recorder.slots.clear();
  }
}

TEST_F(CompilerTest, NothingShowsInTheFolderWhileTheBuildRuns) {
  // A build killed half-way must leave no file behind, so the output is nameless until
  // it is complete.
  struct FolderWatcher : BuildObserver {
    const TempFolder& folder;
    std::vector<std::vector<std::string>> seen;
    explicit FolderWatcher(const TempFolder& watched) : folder(watched) {}
    // Takes a listing of the folder at each entry the build examines, while the output is still in
    // the making.
    void EntryExamined(const LumpName&) override { seen.push_back(folder.Names()); }
  };
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  Slot("E1M1", "SRC.WAD");
  Slot("E1M2", "SRC.WAD");
  FolderWatcher watcher(dir);
  // The same lookup as in Build, repeated because Build passes the recorder and this test needs
  // the watcher in its place.
  const SlotRequests requests = [this](int e, int m) -> std::optional<LevelRequest> {
    const auto found = slots.find({e, m});
    if (found == slots.end()) return std::nullopt;
    return found->second;
  };
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", requests, watcher, directory), std::nullopt);
  // With no listings the loop below would check nothing and still pass.
  ASSERT_FALSE(watcher.seen.empty());
  for (const auto& names : watcher.seen) {
    EXPECT_EQ(names, std::vector<std::string>{"SRC.WAD"});
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

TEST_F(CompilerTest, StopRequestEndsTheBuildWithNothingWritten) {
  // Asks to stop once it has seen a number of entries, or once the last slot is reached
  // (after every lump, so only the check before the rename can catch it).
  struct Stopper : BuildObserver {
    int entriesBeforeStop;
    bool lastSlotReached = false;
    explicit Stopper(int n) : entriesBeforeStop(n) {}
    void EntryExamined(const LumpName&) override { --entriesBeforeStop; }
    void SlotReached(const MapName& slot) override { lastSlotReached = slot.Text() == "E3M9"; }
    // The two conditions stop the build at different stages: the count while lumps are still being
    // handled, the flag after the last one.
    bool StopRequested() override { return entriesBeforeStop <= 0 || lastSlotReached; }
  };
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  WriteFile(dir / "OUT.WAD", "earlier");
  const SlotRequests requests = [this](int e, int m) -> std::optional<LevelRequest> {
    if (e == 1 && m <= 2) return LevelRequest{dir / "SRC.WAD", 1, m};
    return std::nullopt;
  };
  // With 3 the count runs out early in the source. With 1000 it does not, so only reaching E3M9
  // asks for the stop. The stopper counts down, so each round needs a new one.
  for (const int entries : {3, 1000}) {
    Stopper stopper(entries);
    // If the build succeeded, value() would throw on the empty optional and the test would fail
    // there.
    EXPECT_EQ(WritePwad(dir / "OUT.WAD", requests, stopper, directory).value().kind,
              WadErrorKind::kInterrupted);
    EXPECT_EQ(Output(), "earlier");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
  }
}

TEST_F(CompilerTest, IwadIsNeverReplacedByTheOutput) {
  const std::string iwad = WadBytes(Level("E1M1", "a"), "IWAD");
  WriteFile(dir / "GAME.WAD", iwad);
  // The same file is source and output, as in the test that rebuilds a PWAD from itself; here its
  // IWAD header makes the build refuse.
  Slot("E1M1", "GAME.WAD");
  const std::optional<WadFailure> outcome = Build("GAME.WAD");
  EXPECT_EQ(outcome.value().kind, WadErrorKind::kCantWrite);
  EXPECT_EQ(Output("GAME.WAD"), iwad);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"GAME.WAD"});
  // Nothing was read: the refusal comes before any slot.
  EXPECT_TRUE(recorder.slots.empty());
}

TEST_F(CompilerTest, OutputThatCannotBeWrittenIsReported) {
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  // Three obstacles in turn: a directory stands at the output's path, the parent folder does not
  // exist, and the parent folder gives no write permission.
  EXPECT_EQ(Build("sub").value().kind, WadErrorKind::kCantWrite);
  EXPECT_EQ(Build("nosuchdir/OUT.WAD").value().kind, WadErrorKind::kCantWrite);
  if (geteuid() != 0) {  // root writes anywhere
    ASSERT_EQ(chmod((dir / "sub").c_str(), 0555), 0);
    EXPECT_EQ(Build("sub/OUT.WAD").value().kind, WadErrorKind::kCantWrite);
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"sub"});
}

// A map lump the plan rewrites is written as its producer makes it, piece by piece, in the
// source lump's place; a producer that fails part way fails the build, and an earlier
// output stays as it was with nothing left behind.
TEST_F(CompilerTest, ARewrittenLumpIsWrittenAsItsProducerMakesIt) {
  struct Pieces : LumpProducer {
    std::vector<std::string> pieces;
    bool fails = false;
    void Produce(const LumpSink& sink) const override {
      for (const std::string& piece : pieces)
        sink(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
      // Thrown after the pieces have gone to the sink, so the build fails with part of the lump
      // already handed over.
      if (fails) throw WadError(WadErrorKind::kDamaged, "SRC.WAD", "changed while read");
    }
    // The pieces add up to 15 bytes, yet this says 0. The output must still be right, so the
    // directory's size has to come from the bytes the sink received.
    int64_t Size() const override { return 0; }
  };
  std::vector<TestLump> level = Level("E1M2", "a");
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "x"), level})));
  BuildPlan plan;
  plan.targets = {*MapName::Episodic(1, 1), *MapName::Episodic(1, 2)};
  // Swaps the levels: slot E1M1 takes E1M2 from the source and slot E1M2 takes E1M1.
  plan.requests = [this](const MapName& target) {
    return LevelRequest{dir / "SRC.WAD", target.Episode(), target.Mission() == 1 ? 2 : 1};
  };
  // The test keeps its own pointer to the producer the plan holds, so setting `fails` later
  // changes what the same plan does.
  const auto made = std::make_shared<Pieces>();
  // The empty piece in the middle must add nothing and must not end the lump: 2 + 0 + 13 bytes
  // give "rewritten sides".
  made->pieces = {"re", "", "written sides"};
  // The rewrite is keyed by the slot being filled, not by the source level, so the SIDEDEFS that
  // goes into E1M2 is copied unchanged.
  plan.rewrittenLumps[*MapName::Episodic(1, 1)]["SIDEDEFS"] = made;
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", plan, recorder, directory), std::nullopt);
  std::vector<TestLump> rewritten = level;
  for (TestLump& lump : rewritten)
    if (lump.name == "SIDEDEFS") lump.data = "rewritten sides";
  EXPECT_EQ(Output(),
            ExpectedPwad(Join({Copied("E1M1", rewritten), Copied("E1M2", Level("E1M1", "x"))})));

  WriteFile(dir / "OUT.WAD", "an earlier build");
  made->fails = true;
  const std::optional<WadFailure> failed = WritePwad(dir / "OUT.WAD", plan, recorder, directory);
  // The producer's exception does not leave WritePwad; it comes back as a failure of the same
  // kind.
  EXPECT_EQ(failed.value().kind, WadErrorKind::kDamaged);
  EXPECT_EQ(Output(), "an earlier build");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

}  // namespace
}  // namespace cairnmill
