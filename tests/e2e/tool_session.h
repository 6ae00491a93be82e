// The interactive tool in tmux for a test: started in a folder, read back by row and
// column, and watched until it ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/tool_version.h"

namespace cairnmill::e2e {

class ToolSession : public ::testing::Test {
 protected:
  void TearDown() override { session_.reset(); }

  // Starts the tool in `folder` with `arguments` and waits for its resting screen.
  void StartIn(const std::string& folder, const std::vector<std::string>& arguments = {}) {
    SessionOptions options;
    options.command = {std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill"};
    options.command.insert(options.command.end(), arguments.begin(), arguments.end());
    options.workingDirectory = folder;
    options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    session_ = std::make_unique<TmuxSession>(options);
    ASSERT_TRUE(session_->WaitForText("Current Settings:")) << session_->Text();
  }

  // Waits until the row shows the text (UTF-8) from the column on.
  bool WaitForAt(int row, int column, const std::string& text) {
    int cells = 0;
    for (const char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return session_->WaitFor(
        [&](const Screen& screen) { return screen.RowText(row, column, cells) == text; });
  }
  void ExpectAt(int row, int column, const std::string& text) {
    EXPECT_TRUE(WaitForAt(row, column, text))
        << "row " << row << " column " << column << " is not \"" << text << "\":\n"
        << session_->Text();
  }
  void ExpectColours(const Screen& screen, int row, int column, int foreground, int background) {
    const ScreenCell& cell = screen.At(row, column);
    EXPECT_EQ(cell.foreground, foreground) << "row " << row << " column " << column;
    EXPECT_EQ(cell.background, background) << "row " << row << " column " << column;
  }
  void ExpectResting() {
    ExpectAt(5, 32, "Current Settings:");
    ExpectAt(25, 21, testing::kToolTitle);
  }
  void ExpectExitsWithZero() {
    const std::optional<PaneEnd> end = session_->WaitForEnd();
    ASSERT_TRUE(end.has_value()) << "the tool did not end:\n" << session_->Text();
    EXPECT_EQ(end->status, 0);
    EXPECT_FALSE(end->signal.has_value());
  }

  // The Name field of the open dialog holds "*.wad" with the cursor before it.
  void ClearNameField() {
    for (int i = 0; i < 5; ++i) session_->SendKeys({"DC"});
  }

  std::unique_ptr<TmuxSession> session_;
};

}  // namespace cairnmill::e2e
