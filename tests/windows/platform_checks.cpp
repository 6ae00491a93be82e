// The Windows platform's own checks, built by the Windows build and run under wine (the
// suite's windows_platform test): names between UTF-8 and the API's wide names, the
// output's replace and what a failed one leaves, the refusals, file identity, the DOS
// listing, the listing's private file and the scratch folder. One line a check; the exit
// status is the number that failed. Argument: an empty folder to work in.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/builtin_dir.h"
#include "platform/dos_names.h"
#include "platform/listed_folder.h"
#include "platform/paths.h"
#include "platform/process_info.h"
#include "platform/scratch_folder.h"
#include "platform/wad_files.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {
namespace {

// Check is the only writer and main returns the total, so it stays 0 as long as each check holds.
int gFailures = 0;

// A check that fails is counted and the run goes on, so one run reports as many failures as it
// can.
void Check(bool holds, const std::string& what) {
  std::printf("%s %s\n", holds ? "ok  " : "FAIL", what.c_str());
  if (!holds) ++gFailures;
}

std::string Narrow(const std::wstring& wide) {
  return Utf8FromWide(wide);
}

// Goes through OutputFile, so each file made here also exercises the output path under test. What
// OutputFile throws is passed on: the refusal checks wrap this call in Throws, and elsewhere it
// would end the whole run.
void Write(const std::string& path, const std::string& bytes) {
  OutputFile output(path);
  output.Append(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  output.Commit();
}

// The string is given the file's full size first, because ReadAt fills exactly the span it is
// handed.
std::string Read(const std::string& path) {
  const SourceFile file(path);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

// Any std::exception counts, whichever step threw it and whatever it says. That is why refusals to
// write are paired with a Read showing the earlier bytes.
bool Throws(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception&) {
    return true;
  }
  return false;
}

void Names() {
  // The slash before a drive goes and the others turn into backslashes. A bare drive gains a
  // backslash, since "C:" alone means the current folder of that drive. A name already in native
  // form is unchanged. The UTF-8 literal is split after \x9F because the following "e" would be
  // taken as one more hex digit.
  const struct {
    std::string tool;
    std::wstring native;
  } toNative[] = {
      {"/C:/games/doom2.wad", L"C:\\games\\doom2.wad"},
      {"/C:", L"C:\\"},
      {"maps/e1.wad", L"maps\\e1.wad"},
      {"C:\\wads\\x.wad", L"C:\\wads\\x.wad"},
      {"/", L"\\"},
      {"/Z:/Stra\xC3\x9F"
       "e/\xC3\xBC.wad",
       L"Z:\\Stra\u00DFe\\\u00FC.wad"},
  };
  for (const auto& c : toNative) {
    Check(NativePath(c.tool) == c.native, "NativePath(" + c.tool + ") is " + Narrow(c.native));
  }
  const struct {
    std::wstring native;
    std::string tool;
  } toTool[] = {
      {L"C:\\games\\", "/C:/games"},
      {L"c:\\", "/C:"},
      {L"\\\\?\\D:\\x\\y.wad", "/D:/x/y.wad"},
      {L"\\\\server\\share\\x", "//server/share/x"},
      {L"\\\\?\\UNC\\server\\share\\x", "//server/share/x"},
  };
  for (const auto& c : toTool) {
    Check(ToolPath(c.native) == c.tool, "ToolPath(" + Narrow(c.native) + ") is " + c.tool);
  }
  // Only a relative part is added to the directory. A part with a drive, or one starting with a
  // backslash, replaces it whole.
  const struct {
    std::string directory;
    std::string part;
    std::string joined;
  } joins[] = {
      {"/Z:/packs", "maps/e1.wad", "/Z:/packs/maps/e1.wad"},
      {"/Z:/packs", "C:\\wads\\x.wad", "/C:/wads/x.wad"},
      {"/Z:/packs", "d:/wads/x.wad", "/D:/wads/x.wad"},
      {"/Z:/packs", "\\wads\\x.wad", "/wads/x.wad"},
  };
  for (const auto& c : joins) {
    Check(JoinPath(c.directory, c.part) == c.joined,
          "JoinPath(" + c.directory + ", " + c.part + ") is " + c.joined);
  }
  Check(ResolveDosPath("/Z:/packs", "C:\\games\\doom2.wad") == "/C:/games/doom2.wad",
        "a DOS name with a drive starts at that drive's root");
  const std::string cwd = WorkingDirectory();
  // The size is tested first so that both indexes are inside the string; the shortest path that
  // passes is a bare drive such as "/C:".
  Check(cwd.size() >= 3 && cwd[0] == '/' && cwd[2] == ':',
        "the working directory " + cwd + " is a path of the tool's");
  Check(NormalisePath(cwd + "/sub/..") == cwd, "a tool's path normalises as on Linux");
}

// The steps share out.wad, and each expects the bytes the step before it left there.
void Output(const std::string& folder) {
  const std::string out = folder + "/out.wad";
  Write(out, "PWAD first");
  Check(Read(out) == "PWAD first", "a committed output holds its bytes");
  Write(out, "PWAD second");
  Check(Read(out) == "PWAD second", "a second output replaces the first");
  {
    // Destroyed at the end of this block without a Commit. The 9 is the length of "PWAD lost"
    // without its closing null.
    OutputFile unfinished(out);
    unfinished.Append(std::span(reinterpret_cast<const uint8_t*>("PWAD lost"), 9));
  }
  Check(Read(out) == "PWAD second", "an output never committed leaves the earlier file");
  // Both listings must show out.wad alone, which holds only if the folder was empty at the start.
  Check(ReadDosDirectory(folder).size() == 1 && EntryNamesIn(folder).size() == 1,
        "and no temporary file beside it");
  {
    // The output replaces a source that is still open for reading.
    const SourceFile source(out);
    Write(out, "PWAD third");
    // 11 is the length of "PWAD second", the content from before the replacement.
    std::string old(11, '\0');
    source.ReadAt(0, std::span(reinterpret_cast<uint8_t*>(old.data()), old.size()));
    Check(old == "PWAD second", "a source replaced while open reads as it was");
  }
  Check(Read(out) == "PWAD third", "the replacing output is there");
  Check(EntryNamesIn(folder) == std::vector<std::string>{"out.wad"},
        "and nothing of the replaced file stays once it is closed");

  const std::string iwad = folder + "/game.wad";
  Write(iwad, "IWAD game");
  Check(Throws([&] { CheckReplaceable(iwad); }), "an IWAD is never replaced");
  // The left side runs first, so Read sees the file after the refused attempt.
  Check(Throws([&] { Write(iwad, "PWAD over"); }) && Read(iwad) == "IWAD game",
        "a build over an IWAD fails and keeps it");
  const std::string text = folder + "/notes.txt";
  Write(text, "some notes\n");
  Check(Throws([&] { CheckNotForeign(text); }), "a file that is no WAD is foreign");
  const std::string locked = folder + "/locked.wad";
  Write(locked, "PWAD kept");
  SetFileAttributesW(NativePath(locked).c_str(), FILE_ATTRIBUTE_READONLY);
  // A probe for whether the attribute binds this user. OPEN_EXISTING neither creates nor
  // truncates, so the bytes stay as they are.
  const OwnedHandle writable(CreateFileW(NativePath(locked).c_str(), GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (writable.Valid()) {
    // wine run as root opens a read-only file for writing all the same.
    std::printf("skip a read-only file is kept: this user may write it all the same\n");
  } else {
    Check(Throws([&] { Write(locked, "PWAD over"); }) && Read(locked) == "PWAD kept",
          "a read-only file is kept");
  }
  // Windows refuses to delete a read-only file, so the attribute is cleared for whoever empties
  // the folder.
  SetFileAttributesW(NativePath(locked).c_str(), FILE_ATTRIBUTE_NORMAL);
  Check(Throws([] { SourceFile("/Z:/no/such/file.wad"); }), "a missing source is an error");
  // The braces matter: SourceFile(folder); would declare a variable called folder instead of
  // opening the path.
  Check(Throws([&] { SourceFile{folder}; }), "a folder is no source");
}

void Identity(const std::string& folder) {
  const std::string a = folder + "/Same.wad";
  Write(a, "PWAD same");
  Write(folder + "/other.wad", "PWAD other");
  const std::string place = FilePlace(a);
  Check(place.starts_with("file "), "an existing file has an identity: " + place);
  Check(FilePlace(folder + "/SAME.WAD") == place, "its name in another case is the same file");
  Check(FilePlace(folder + "/./Same.wad") == place, "and by another path");
  Check(FilePlace(folder + "/other.wad") != place, "another file is another");
  // No earlier step may create new.wad, or it would have a file's identity.
  Check(FilePlace(folder + "/new.wad").starts_with("name "), "a new name is only a name");
}

// Works in a subfolder of its own, so files from the earlier groups do not change the count.
void Listing(const std::string& folder) {
  const std::string listed = folder + "/listed";
  CreateDirectoryW(NativePath(listed).c_str(), nullptr);
  CreateDirectoryW(NativePath(listed + "/maps").c_str(), nullptr);
  Write(listed + "/doom.wad", "PWAD a");
  Write(listed + "/A long name.wad", "PWAD b");
  Write(listed + "/.hidden.wad", "PWAD c");
  const std::vector<DosEntry> entries = ReadDosDirectory(listed);
  std::string names;
  for (const DosEntry& entry : entries) names += entry.ShortName() + " ";
  // Four entries were made; maps, doom.wad and the long name are the three expected.
  Check(entries.size() == 3, "the folder lists its entries but the hidden one: " + names);
  bool allFit = true;
  for (const DosEntry& entry : entries) allFit = allFit && FitsDos83(entry.ShortName());
  Check(allFit, "every listed name is an 8.3 name");
  Check(FilePlace(ResolveDosPath(listed, "DOOM.WAD")) == FilePlace(listed + "/doom.wad"),
        "a name in another case finds the file");
  for (const DosEntry& entry : entries) {
    if (entry.longName != "A long name.wad") continue;
    Check(FilePlace(ResolveDosPath(listed, entry.ShortName())) ==
              FilePlace(listed + "/A long name.wad"),
          "the listed 8.3 name " + entry.ShortName() + " opens the long name's file");
  }
  const std::string listing = DirListing(listed, "*.wad");
  // The name is padded to eight columns and one space precedes the extension: DOOM, four spaces of
  // padding and one more make five.
  Check(listing.find("DOOM     WAD") != std::string::npos, "dir lists DOOM.WAD in its columns");

  // Declared outside the blocks because it is needed after the objects that own the paths are
  // destroyed.
  std::string path;
  {
    ListingFile file;
    Check(file.IsOpen(), "the listing's private file is made");
    Check(file.Replace("one\r\ntwo\r\n") && file.ReadBack() == "one\r\ntwo\r\n",
          "it holds what was put in it");
    path = file.Path();
  }
  // An empty path is ruled out so that a file that never had a name does not pass as one removed.
  Check(!path.empty() && !PathExists(path), "and it is gone with it");
  {
    const ScratchFolder scratch;
    path = scratch.Path();
    // Puts a file inside, so that the removal has to cope with a folder that is not empty.
    Write(scratch.Path() + "/pack.wad", "PWAD scratch");
    Check(IsDirectory(path), "the scratch folder is made");
  }
  Check(!PathExists(path), "and it is gone with its files");
}

}  // namespace
}  // namespace cairnmill

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: windows_platform_checks FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  cairnmill::Names();
  // Must come before the other two that use the folder: it counts the entries there, and they add
  // more.
  cairnmill::Output(folder);
  cairnmill::Identity(folder);
  cairnmill::Listing(folder);
  return cairnmill::gFailures;
}
