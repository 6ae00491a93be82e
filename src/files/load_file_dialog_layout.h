// Where the Load file dialog draws: its frame, fields, list and buttons, named once.
#pragma once

#include "files/file_table.h"
#include "screen/text_window.h"

namespace cairnmill::load_file_dialog {

// A full 8.3 name: the panel's slot columns hold it even once completed with ".WAD".
constexpr int kNameCapacity = 12;

// Where the dialog draws. The frame is 46 x 18 from (2, 10); with its shadow (one row
// below, two columns right) it covers columns 10-58 and rows 2-21, which are saved.
constexpr int kFrameLeft = 10;
constexpr int kFrameTop = 2;
constexpr int kFrameWidth = 46;
constexpr int kFrameHeight = 18;
constexpr ScreenRect kCovered{kFrameLeft, kFrameTop, kFrameLeft + kFrameWidth + 2,
                              kFrameTop + kFrameHeight + 1};
constexpr int kNameLabelRow = 4;
constexpr int kNameRow = 5;
constexpr int kFieldColumn = 13;  // the labels, the Name field and the list's box
// The Name field is 30 cells; its text starts one cell in, so the cursor's column is
// kFieldColumn + position. Position 28 is the last cell inside the field but one.
constexpr int kNameFieldWidth = 30;
constexpr int kLastCursorPos = 28;
constexpr int kFilesLabelRow = 7;
// The list: two columns of 8 names in 0 on 3, at columns 14 and 29, rows 8-15.
constexpr int kListTop = 8;
constexpr int kListRows = 8;
constexpr int kLeftListColumn = 14;
constexpr int kRightListColumn = 29;
constexpr int kScrollBarRow = 16;
constexpr int kSpecRow = 18;  // the listing spec, "\*.WAD"
constexpr int kInfoRow = 19;  // the selected entry's name, size, date and time
constexpr int kButtonColumn = 45;
constexpr int kOpenRow = 5;
constexpr int kCancelRow = 8;
// A table of 1000 rows fills 125 list columns of 8; two show at once, so the left one
// goes at least as far as column 123 (counted from 0), and further in a bigger listing.
constexpr int kLeastLastFirstColumn = FileTable::kFirstRows / kListRows - 2;

}  // namespace cairnmill::load_file_dialog
