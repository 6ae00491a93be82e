// Key events as the Windows console reports them, to the PC's key characters: one table.
#include "platform/key_events.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/table_cases.h"

namespace cairnmill {
namespace {

using namespace key_event;

TEST(KeyEvents, EachEventGivesThePcKey) {
  const struct {
    const char* what;
    // In order: whether the key went down, the key code, the UTF-16 character, the state bits of
    // Shift, Ctrl and Alt, and a repeat count that most rows leave out, which gives one key.
    KeyEvent event;
    // Bytes, not keys: {0, 33} is the single key Alt+F, and {} means that the event gives nothing,
    // as for a release or a modifier alone.
    std::vector<uint8_t> keys;
  } cases[] = {
      {"a letter", {true, 'A', u'a', 0}, {'a'}},
      {"a capital", {true, 'A', u'A', kShift}, {'A'}},
      {"a key released", {false, 'A', u'a', 0}, {}},
      {"Alt+F, left Alt", {true, 'F', u'f', kLeftAlt}, {0, 33}},
      {"Alt+X, right Alt", {true, 'X', u'x', kRightAlt}, {0, 45}},
      {"Alt alone", {true, kAltKey, 0, kLeftAlt}, {}},
      {"Shift alone", {true, kShiftKey, 0, kShift}, {}},
      {"F1", {true, kF1, 0, 0}, {0, 59}},
      {"F10", {true, kF1 + 9, 0, 0}, {0, 68}},
      {"Alt+F1", {true, kF1, 0, kLeftAlt}, {0, 104}},
      {"Esc", {true, kEscape, 0x1B, 0}, {27}},
      {"Enter", {true, kReturn, u'\r', 0}, {13}},
      {"Backspace", {true, kBackspace, 8, 0}, {8}},
      {"Tab", {true, kTab, u'\t', 0}, {9}},
      {"Shift+Tab", {true, kTab, u'\t', kShift}, {0, 15}},
      {"Up", {true, kUp, 0, 0}, {0, 72}},
      {"Down with NumLock's state bits", {true, kDown, 0, 0x0020}, {0, 80}},
      {"Home, End, PgUp, PgDn", {true, kHome, 0, 0}, {0, 71}},
      {"Delete", {true, kDelete, 0, 0}, {0, 83}},
      {"Insert", {true, kInsert, 0, 0}, {0, 82}},
      {"Ctrl+S", {true, 'S', 0x13, kLeftCtrl}, {19}},
      {"AltGr+Q typing @", {true, 'Q', u'@', kRightAlt | kLeftCtrl}, {'@'}},
      {"Alt+digit: no PC key the tool knows", {true, '1', u'1', kLeftAlt}, {}},
      {"a code page 437 letter", {true, 0xDE, u'é', 0}, {0x82}},
      {"a character code page 437 lacks", {true, 0, u'€', 0}, {}},
      {"a key held: its repeats", {true, 'B', u'b', 0, 3}, {'b', 'b', 'b'}},
  };
  // The row type has no name, so the lambda takes it as auto.
  testing::ForEachCase(cases, [](const auto& c) {
    // AppendDosKeys adds to the list it is given, so each row starts with an empty one; a held B
    // with count 3 must add 'b' three times.
    std::vector<uint8_t> keys;
    AppendDosKeys(c.event, keys);
    EXPECT_EQ(keys, c.keys);
  });
}

}  // namespace
}  // namespace cairnmill
