// A folder filled with new files only: it is made, or is an empty folder of this user;
// nothing planted in it is followed; and what it wrote is taken back exactly, never what
// others put there.
#include "platform/folder_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/wad_files.h"
#include "support/other_user.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using namespace testing;

std::span<const uint8_t> BytesOf(std::string_view text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// What constructing the writer throws, or "" when it does not.
std::string RefusalOf(const std::string& path) {
  try {
    FolderWriter writer(path, "DIR");
  } catch (const WriteError& error) {
    return error.what();
  }
  return "";
}

TEST(FolderWriter, TakesOnlyANewFolderOrAnEmptyOneOfThisUser) {
  const TempFolder dir;
  dir.Folder("full");
  dir.File("full/mine.txt", "mine");
  dir.File("file", "a file");
  dir.Folder("empty");
  symlink((dir / "empty").c_str(), (dir / "link").c_str());
  struct Case {
    const char* what;
    std::string path;
    std::string refusal;  // "" when taken
  };
  const Case cases[] = {
      {"a new folder", dir / "new", ""},
      {"an empty folder", dir / "empty", ""},
      {"an empty folder with a trailing slash", dir / "empty/", ""},
      {"a folder that holds a file", dir / "full", "DIR is not empty: nothing is written over"},
      {"a file", dir / "file", "DIR is no folder (a file or a link)"},
      {"a link, even to an empty folder", dir / "link", "DIR is no folder (a file or a link)"},
      {"a folder whose parent is missing", dir / "missing/new",
       "cannot make DIR: its folder " + dir / "missing" + ": No such file or directory"},
  };
  ForEachCase(cases, [&](const Case& c) {
    const std::string refusal = RefusalOf(c.path);
    if (c.refusal.empty()) {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
  });
  // Nothing taken was kept, so the new folder is gone again and the rest as it was.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"empty", "file", "full", "link"}));
  EXPECT_EQ(FolderNames(dir / "full"), std::vector<std::string>{"mine.txt"});
  if (CanActAsOtherUser()) {
    dir.Folder("theirs");
    ASSERT_EQ(chown((dir / "theirs").c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_NE(RefusalOf(dir / "theirs").find("DIR belongs to another user"), std::string::npos);
  }
}

TEST(FolderWriter, WritesNewFilesAndKeepsThemWhenKept) {
  const TempFolder dir;
  {
    FolderWriter writer(dir / "out", "out");
    writer.Write("pack.txt", BytesOf("slots"));
    writer.Write("maps/MAP01.wad", BytesOf("PWAD"));
    writer.Write("deep/er/x.lmp", BytesOf(""));
    // A name written once is never written over.
    EXPECT_THROW(writer.Write("pack.txt", BytesOf("again")), WriteError);
    writer.Keep();
  }
  EXPECT_EQ(ReadFile(dir / "out/pack.txt"), "slots");
  EXPECT_EQ(ReadFile(dir / "out/maps/MAP01.wad"), "PWAD");
  EXPECT_EQ(ReadFile(dir / "out/deep/er/x.lmp"), "");
}

TEST(FolderWriter, APlantedLinkIsNeverFollowed) {
  const TempFolder dir;
  const std::string target = dir.File("secret", "root's own");
  dir.Folder("elsewhere");
  dir.Folder("out");
  chmod((dir / "out").c_str(), 0777);
  FolderWriter writer(dir / "out", "out");
  // Planted after the folder was taken, as another user of a shared folder could.
  symlink(target.c_str(), (dir / "out/pack.txt").c_str());
  symlink((dir / "elsewhere").c_str(), (dir / "out/maps").c_str());
  EXPECT_THROW(writer.Write("pack.txt", BytesOf("overwritten")), WriteError);
  EXPECT_THROW(writer.Write("maps/MAP01.wad", BytesOf("PWAD")), WriteError);
  writer.TakeBack();
  EXPECT_EQ(ReadFile(target), "root's own");
  EXPECT_TRUE(FolderNames(dir / "elsewhere").empty());
  // The links are not the writer's: they stay.
  EXPECT_EQ(FolderNames(dir / "out"), (std::vector<std::string>{"maps", "pack.txt"}));
}

TEST(FolderWriter, TakingBackRemovesExactlyWhatItWrote) {
  struct Case {
    const char* what;
    bool madeHere;
    std::string foreign;  // a file another puts in a folder, "" for none
    bool replace;         // whether another's file takes the place of one written
    std::vector<std::string> stayed;
    std::vector<std::string> left;  // what the folder holds after (when it stays)
  };
  const Case cases[] = {
      {"a folder made here goes whole", true, "", false, {}, {}},
      {"an empty folder given is left empty", false, "", false, {}, {}},
      {"a file of another's in the folder keeps it",
       false,
       "theirs.txt",
       false,
       {},
       {"theirs.txt"}},
      {"a file of another's in a subfolder keeps both",
       true,
       "sprites/theirs.png",
       false,
       {"", "sprites"},
       {"sprites"}},
      {"a file put in place of one written stays", false, "", true, {"pack.txt"}, {"pack.txt"}},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder dir;
    if (!c.madeHere) dir.Folder("out");
    {
      FolderWriter writer(dir / "out", "out");
      writer.Write("sprites/TROOA1.png", BytesOf("png"));
      writer.Write("maps/MAP01.wad", BytesOf("wad"));
      writer.Write("pack.txt", BytesOf("slots"));
      if (!c.foreign.empty()) dir.File("out/" + c.foreign, "not the writer's");
      if (c.replace) {
        // Held by another name outside, so the new file cannot get its inode.
        std::filesystem::create_hard_link(dir / "out/pack.txt", dir / "held");
        std::filesystem::remove(dir / "out/pack.txt");
        dir.File("out/pack.txt", "not the writer's");
      }
      EXPECT_EQ(writer.TakeBack(), c.stayed.size());
      EXPECT_EQ(writer.Stayed(), c.stayed);
    }
    const bool folderStays = !c.madeHere || !c.stayed.empty();
    ASSERT_EQ(std::filesystem::exists(dir / "out"), folderStays);
    if (folderStays) {
      EXPECT_EQ(FolderNames(dir / "out"), c.left);
    }
    if (!c.foreign.empty()) {
      EXPECT_EQ(ReadFile(dir / "out/" + c.foreign), "not the writer's");
    }
    if (c.replace) {
      EXPECT_EQ(ReadFile(dir / "out/pack.txt"), "not the writer's");
    }
  });
}

}  // namespace
}  // namespace cairnmill
