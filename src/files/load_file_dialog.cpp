#include "files/load_file_dialog.h"

#include <algorithm>
#include <new>

#include "files/directory_lister.h"
#include "files/load_file_dialog_layout.h"
#include "platform/dos_names.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/palette.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

using namespace load_file_dialog;

enum class Focus { kName, kFiles, kOpen, kCancel, kClosed };

bool HoldsWildcardOrPath(const std::string& text) {
  return text.find_first_of("*?\\/") != std::string::npos;
}

bool IsFolder(const FileEntry& entry) {
  return entry.sizeText.find("DIR>") != std::string::npos;
}

class Dialog {
 public:
  Dialog(const DialogTables& tables, Platform& platform)
      : tables_(tables), table_(tables.files), console_(platform.console), platform_(platform) {}

  std::string Run() {
    Open();
    Focus focus = Focus::kName;
    while (focus != Focus::kClosed) {
      switch (focus) {
        case Focus::kName:
          focus = RunNameField();
          break;
        case Focus::kFiles:
          focus = RunFilesList();
          break;
        case Focus::kOpen:
          focus = RunOpenButton();
          break;
        case Focus::kCancel:
          focus = RunCancelButton();
          break;
        case Focus::kClosed:
          break;
      }
    }
    RestoreRegion(console_, tables_.screenSave, kCovered);
    return nameText_;
  }

 private:
  void Write(int row, int column, ColourPair colours, std::string_view text) {
    UseColours(console_, colours);
    console_.WriteAt(row, column, text);
  }

  void Open() {
    SaveRegion(console_, tables_.screenSave, kCovered);
    UseColours(console_, palette::kDialog);
    console_.SetBorder(0);
    DrawWindow(console_, kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight, " Load file ");
    Write(kNameLabelRow, kFieldColumn, palette::kDialogLabel, "Name");
    Write(kFilesLabelRow, kFieldColumn, palette::kDialogLabel, "Files");
    Write(kNameLabelRow, kFieldColumn, palette::kDialogHotLetter, "N");
    Write(kFilesLabelRow, kFieldColumn, palette::kDialogHotLetter, "F");
    Write(kNameRow, kFieldColumn, palette::kNameText, std::string(kNameFieldWidth, ' '));
    const std::string listRow = std::string(14, ' ') + cp437::kVertical + std::string(15, ' ');
    for (int r = 0; r < kListRows; ++r)
      Write(kListTop + r, kFieldColumn, palette::kListBox, listRow);
    Write(kScrollBarRow, kFieldColumn, palette::kListingLine,
          std::string(1, cp437::kLeftTriangle) + std::string(28, cp437::kMediumShade) +
              cp437::kRightTriangle);
    console_.WriteAt(kSpecRow, kFrameLeft + 1, std::string(kFrameWidth - 1, ' '));
    console_.WriteAt(kInfoRow, kFrameLeft + 1, std::string(kFrameWidth - 1, ' '));
    DrawButtons();
    listingSpec_ = FixedWidth("*.wad", kNameCapacity);
    // No directory prefix is kept, so the line starts with the bare "\".
    Write(kSpecRow, kFieldColumn - 1, palette::kListingLine,
          "\\" + WithoutTrailingBlanks(listingSpec_));
    console_.MoveCursor(kNameRow, kFieldColumn);
    ListHere();
    DrawInfoLine(1);
    DrawList();
    Write(kNameLabelRow, kFieldColumn + 1, palette::kDialogFocusLabel, "ame");
    nameText_ = listingSpec_;
  }

  // Open and Cancel, each with a half-block shadow to its right and below.
  void DrawButtons() {
    Write(kOpenRow, kButtonColumn, palette::kButton, "  Open   ");
    Write(kCancelRow, kButtonColumn, palette::kButton, " Cancel  ");
    Write(kOpenRow, kButtonColumn + 2, palette::kButtonHot, "O");
    Write(kOpenRow, kButtonColumn + 3, palette::kButtonFirstWord, "pen");
    const std::string halfBlock(1, cp437::kLowerHalfBlock);
    for (const int row : {kOpenRow, kCancelRow}) {
      Write(row, kButtonColumn + 9, palette::kButtonShadowRight, halfBlock);
      Write(row + 1, kButtonColumn + 1, palette::kButtonShadowBelow,
            std::string(9, cp437::kLowerHalfBlock));
    }
  }

  // The entry the list and the info line show for a table row: blank past the latest
  // listing, so nothing of an earlier folder shows for the current one.
  const FileEntry& Shown(int row) const {
    static const FileEntry kBlank{std::string(12, ' '), std::string(8, ' '), std::string(8, ' '),
                                  std::string(8, ' '), std::string()};
    if (row < 1 || row > table_.entryCount) return kBlank;
    return table_.entries[row];
  }

  void DrawInfoLine(int row) {
    UseColours(console_, palette::kListingLine);
    // A cell past the listing clears the whole line, so no word of an entry shown before
    // is left standing next to nothing.
    if (row < 1 || row > table_.entryCount) {
      console_.WriteAt(kInfoRow, kFieldColumn - 1, std::string(41, ' '));
      return;
    }
    const FileEntry& entry = table_.entries[row];
    // Name, size, date and time each take a field of the listing and a blank after it.
    console_.WriteAt(kInfoRow, kFieldColumn - 1, entry.entryName);
    console_.WriteAt(kInfoRow, kFieldColumn + 12,
                     IsFolder(entry) ? std::string("Directory") : entry.sizeText);
    console_.WriteAt(kInfoRow, kFieldColumn + 22, entry.dateText);
    console_.WriteAt(kInfoRow, kFieldColumn + 32, entry.timeText);
  }

  // The 16 cells for the table rows after `firstRow`.
  void DrawList(int firstRow = 0) {
    UseColours(console_, palette::kListName);
    for (int r = 1; r <= kListRows; ++r) {
      console_.WriteAt(kListTop + r - 1, kLeftListColumn, Shown(firstRow + r).entryName);
      console_.WriteAt(kListTop + r - 1, kRightListColumn,
                       Shown(firstRow + r + kListRows).entryName);
    }
  }

  int SelectedIndex() const {
    return kListRows * firstColumn_ + selRow_ + (selColumn_ == 2 ? kListRows : 0);
  }

  void MarkFocus(Focus focus) {
    // White marks the place that has the focus, black the others.
    auto button = [focus](Focus place) {
      return focus == place ? palette::kFocusedButton : palette::kButton;
    };
    auto label = [focus](Focus place) {
      return focus == place ? palette::kDialogFocusLabel : palette::kDialogLabel;
    };
    if (focus != Focus::kName) Write(kOpenRow, kButtonColumn + 3, button(Focus::kOpen), "pen   ");
    Write(kCancelRow, kButtonColumn, button(Focus::kCancel), " Cancel  ");
    Write(kNameLabelRow, kFieldColumn + 1, label(Focus::kName), "ame");
    Write(kFilesLabelRow, kFieldColumn + 1, label(Focus::kFiles), "iles");
    if (focus == Focus::kName || focus == Focus::kFiles) console_.SetCursorVisible(false);
  }

  Key WaitForKey() { return WaitKey(platform_.keyboard); }

  Focus Close() {
    nameText_ = std::string(kNameCapacity, ' ');
    return Focus::kClosed;
  }

  Focus RunNameField() {
    cursorPos_ = 1;
    MarkFocus(Focus::kName);
    for (;;) {
      DrawInfoLine(selIndex_ > 0 ? selIndex_ : 1);
      UseColours(console_, palette::kNameText);
      console_.SetCursorVisible(false);
      console_.WriteAt(kNameRow, kFieldColumn + 1, nameText_);
      console_.MoveCursor(kNameRow, kFieldColumn + cursorPos_);
      console_.SetCursorVisible(true);
      const Key key = WaitForKey();
      if (key.Is(ascii::kEscape)) return Close();
      if (key.Is(ascii::kTab)) return Focus::kFiles;
      if (key.IsExtended(scan::kShiftTab)) return Focus::kCancel;
      if (key.Is(ascii::kEnter)) {
        if (!HoldsWildcardOrPath(nameText_)) return Focus::kClosed;
        Relist();
      } else {
        EditName(key);
      }
    }
  }

  void EditName(const Key& key) {
    const size_t at = static_cast<size_t>(cursorPos_ - 1);
    if (!key.extended && key.code >= 32 && key.code <= 126) {
      nameText_.insert(std::min(at, nameText_.size()), 1, static_cast<char>(key.code));
      nameText_.resize(kNameCapacity);
      cursorPos_ = std::min(cursorPos_ + 1, kLastCursorPos);
    } else if (key.Is(ascii::kBackspace)) {
      if (cursorPos_ == 1) return;
      RemoveCharacter(at - 1);
      --cursorPos_;
    } else if (key.IsExtended(scan::kDelete)) {
      RemoveCharacter(at);
    } else if (key.IsExtended(scan::kLeft)) {
      cursorPos_ = std::max(cursorPos_ - 1, 1);
    } else if (key.IsExtended(scan::kRight)) {
      cursorPos_ = std::min(cursorPos_ + 1, kLastCursorPos);
    }
  }

  // Removes the character at a 0-based position, if the field holds one there, and keeps
  // the field at its width.
  void RemoveCharacter(size_t at) {
    if (at >= nameText_.size()) return;
    nameText_.erase(at, 1);
    nameText_ += ' ';
  }

  void DrawSelectedCell() {
    const int row = kListTop + selRow_ - 1;
    const int column = selColumn_ == 2 ? kRightListColumn : kLeftListColumn;
    Write(row, column, palette::kSelectedFile, Shown(selIndex_).entryName);
  }

  Focus RunFilesList() {
    MarkFocus(Focus::kFiles);
    selColumn_ = 1;
    selRow_ = 1;
    firstColumn_ = 0;
    for (;;) {
      selIndex_ = SelectedIndex();
      DrawSelectedCell();
      nameText_ = FixedWidth(Shown(selIndex_).entryName, kNameCapacity);
      const Key key = WaitForKey();
      if (key.Is(ascii::kEscape)) return Close();
      if (key.Is(ascii::kTab)) return Focus::kOpen;
      if (key.IsExtended(scan::kShiftTab)) return Focus::kName;
      // A cell past the latest listing holds nothing to choose; a folder is entered, as
      // confirming its name in the Name field would, and is never returned as a file.
      if (key.Is(ascii::kEnter) && selIndex_ <= table_.entryCount) {
        if (!IsFolder(Shown(selIndex_))) return Focus::kClosed;
        EnterSelectedFolder();
      }
      MoveSelection(key);
      DrawList(8 * firstColumn_);
      selIndex_ = SelectedIndex();
      nameText_ = FixedWidth(Shown(selIndex_).entryName, kNameCapacity);
      DrawInfoLine(selIndex_);
    }
  }

  void EnterSelectedFolder() {
    Relist();
    MarkFocus(Focus::kFiles);
    selColumn_ = 1;
    selRow_ = 1;
    firstColumn_ = 0;
  }

  // The last column the list's left half may show: the one before the last column that
  // holds an entry, or the DOS-era bound if that is further.
  int LastFirstColumn() const {
    const int columns = (table_.entryCount + kListRows - 1) / kListRows;
    return std::max(kLeastLastFirstColumn, columns - 2);
  }

  void MoveSelection(const Key& key) {
    if (key.IsExtended(scan::kDown)) {
      selRow_ = selRow_ % kListRows + 1;
    } else if (key.IsExtended(scan::kUp)) {
      selRow_ = (selRow_ + kListRows - 2) % kListRows + 1;
    } else if (key.IsExtended(scan::kLeft)) {
      if (selColumn_ == 2) {
        selColumn_ = 1;
      } else if (firstColumn_ > 0) {
        --firstColumn_;
      }
    } else if (key.IsExtended(scan::kRight)) {
      if (selColumn_ == 1) {
        selColumn_ = 2;
      } else if (firstColumn_ < LastFirstColumn()) {
        ++firstColumn_;
      }
    }
  }

  Focus RunOpenButton() {
    MarkFocus(Focus::kOpen);
    for (;;) {
      const Key key = WaitForKey();
      if (key.Is(ascii::kEscape)) return Close();
      if (key.Is(ascii::kTab)) return Focus::kCancel;
      if (key.IsExtended(scan::kShiftTab)) return Focus::kFiles;
      if (key.Is(ascii::kEnter)) {
        if (!HoldsWildcardOrPath(nameText_)) return Focus::kClosed;
        Relist();
      }
    }
  }

  Focus RunCancelButton() {
    MarkFocus(Focus::kCancel);
    for (;;) {
      const Key key = WaitForKey();
      if (key.Is(ascii::kEscape)) return Close();
      if (key.Is(ascii::kTab)) return Focus::kName;
      if (key.IsExtended(scan::kShiftTab)) return Focus::kOpen;
      if (key.Is(ascii::kEnter)) return Focus::kClosed;
    }
  }

  // Changes to the directory a name's first part denotes ("" is the root). One that is not
  // there, or that may not be entered, beeps and leaves the current directory as it was.
  void ChangeDirectory(std::string_view part) {
    const std::string target = part.find_first_not_of(' ') == std::string_view::npos
                                   ? std::string("/")
                                   : ResolveDosPath(tables_.currentDirectory, part);
    if (CanChangeDirectoryTo(target)) {
      tables_.currentDirectory = NormalisePath(target);
    } else {
      platform_.bell.Beep();
    }
  }

  // Lists the current directory. One removed from outside gives way to its nearest parent
  // that is still there; that, or a listing that cannot be made, beeps once.
  void ListHere() {
    std::string& directory = tables_.currentDirectory;
    bool fault = false;
    if (!directory.empty() && !IsDirectory(directory)) {
      directory = NearestExistingDirectory(directory);
      fault = true;
    }
    if (!ListDirectory(table_, directory, listingSpec_)) fault = true;
    if (fault) platform_.bell.Beep();
  }

  void Relist() {
    const size_t separator = nameText_.find_first_of("\\/");
    if (separator != std::string::npos) {
      ChangeDirectory(std::string_view(nameText_).substr(0, separator));
      nameText_ = FixedWidth(nameText_.substr(separator + 1), kNameCapacity);
    }
    listingSpec_ = nameText_;
    Write(kSpecRow, kFieldColumn - 1, palette::kListingLine, FixedWidth(listingSpec_, 44));
    console_.MoveCursor(kNameRow, kFieldColumn);
    ListHere();
    UseColours(console_, palette::kNameText);
    console_.MoveCursor(kNameRow, kFieldColumn);
    DrawList();
    Write(kNameLabelRow, kFieldColumn + 1, palette::kDialogFocusLabel, "ame");
    nameText_ = listingSpec_;
    cursorPos_ = 1;
  }

  const DialogTables& tables_;
  FileTable& table_;
  Console& console_;
  Platform& platform_;
  std::string nameText_;
  std::string listingSpec_;
  int cursorPos_ = 1;
  int firstColumn_ = 0;
  int selColumn_ = 0;
  int selRow_ = 0;
  int selIndex_ = 0;
};

}  // namespace

std::string LoadFileDialog(const DialogTables& tables, Platform& platform) {
  try {
    return Dialog(tables, platform).Run();
  } catch (const std::bad_alloc&) {
    // A folder too big for the memory left: nothing is chosen, and the screen under the
    // dialog and every table of the tool stay as they were.
    RestoreRegion(platform.console, tables.screenSave, load_file_dialog::kCovered);
    platform.bell.Beep();
    return std::string(load_file_dialog::kNameCapacity, ' ');
  }
}

}  // namespace cairnmill
