/*
 * Feeds the bytes a terminal sends into KeyDecoder and checks the DOS keys that come out, where a
 * character is one byte and an extended key is a zero followed by a scan code. Most cases sit in
 * one table: each row has a decoder of its own, which gets the row's reads through Feed and then,
 * if the row asks for it, TimeoutPassed, which settles what is still held. Two smaller tests watch
 * Pending and InsideSequence, which tell the caller whether to wait and for how long. The last
 * test sends random bytes and checks only the form of the output.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace cairnmill {
namespace {

using Bytes = std::vector<uint8_t>;

// Ext(59) is {0, 59}, the F1 key: the zero marks the next byte as a scan code, so 59 is not the
// character ';' here.
Bytes Ext(uint8_t scanCode) {
  return {0, scanCode};
}
Bytes Chars(std::string_view text) {
  return Bytes(text.begin(), text.end());
}
// Keeps the keys in typing order, since a row compares its whole output at once:
// Join({Chars("ab"), Ext(59)}) is 'a', 'b', 0, 59.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct Case {
  const char* name;
  // Each string is one Feed call, so where a row splits its bytes is part of what it tests. A
  // string made from a plain literal ends at its first zero byte, which is why the NUL row gives
  // its length of 3.
  std::vector<std::string> reads;  // what each read() returned
  // The delay passes only at the end, not between reads, so {"\x1b", "f"} is Alt+F and not Esc
  // followed by f.
  bool quietAfter;                 // the Esc delay passed after the last read
  Bytes expected;
  // Decides what bytes from 0x80 up mean: 0xF8 is Alt+X as a meta byte but is dropped as a latin-1
  // letter.
  HighBytes highBytes = HighBytes::kUtf8;
};

Bytes Decode(const Case& c, bool* pendingAtEnd = nullptr) {
  KeyDecoder decoder(c.highBytes);
  Bytes out;
  // Feed appends to out, so the keys of all reads collect in one list while the decoder carries an
  // unfinished sequence from one read to the next.
  for (const std::string& read : c.reads) decoder.Feed(read, out);
  if (c.quietAfter) decoder.TimeoutPassed(out);
  // Asked after the timeout, so for a quiet row it tells whether anything was left unsettled.
  if (pendingAtEnd) *pendingAtEnd = decoder.Pending();
  return out;
}

// Some literals are cut after a hex escape because the escape takes in every hex digit that
// follows: "\x1b" "a" is two bytes, while "\x1ba" would be one number too large for a char. A meta
// byte is a letter with the top bit set: 0xF8 less 0x80 is 0x78, 'x', so it gives Alt+X. In UTF-8
// 0xF8 starts no character and counts at once; 0xE1 can start one, so it is Alt+A only after the
// delay or before a byte that cannot continue it.
const Case kCases[] = {
    // Ordinary keys.
    {"printable", {"aZ 9~"}, false, Chars("aZ 9~")},
    {"enter as CR and as LF", {"\r\n"}, false, {13, 13}},
    {"tab", {"\t"}, false, {9}},
    {"backspace as DEL and as BS", {"\x7f\x08"}, false, {8, 8}},
    {"ctrl letters", {"\x01\x11\x13\x1a"}, false, {1, 17, 19, 26}},
    {"NUL and 28-31 dropped", {std::string("\0\x1c\x1f", 3) + "a"}, false, Chars("a")},
    // Esc alone against Alt+letter.
    {"esc alone after the delay", {"\x1b"}, true, {27}},
    {"esc x is alt x", {"\x1bx"}, false, Ext(scan::kAltX)},
    {"esc X is alt x too", {"\x1bX"}, false, Ext(scan::kAltX)},
    {"esc letter split across reads", {"\x1b", "f"}, false, Ext(scan::kAltF)},
    {"alt q a z m",
     {"\x1bq\x1b"
      "a\x1bz\x1bm"},
     false,
     Join({Ext(16), Ext(30), Ext(44), Ext(50)})},
    {"two escs", {"\x1b\x1b"}, true, {27, 27}},
    {"esc O alone is alt O", {"\x1bO"}, true, Ext(24)},
    {"alt digit, alt enter, alt backspace dropped",
     {"\x1b"
      "1\x1b\r\x1b\x7f"},
     false,
     {}},
    // Meta bit.
    {"meta byte in an ASCII locale",
     {"\xf8\xf0"},
     false,
     Join({Ext(scan::kAltX), Ext(scan::kAltP)}),
     HighBytes::kMeta},
    {"meta byte that is no UTF-8", {"\xf8"}, false, Ext(scan::kAltX)},
    {"meta byte that starts UTF-8, then quiet", {"\xe1"}, true, Ext(scan::kAltA)},
    {"meta byte that starts UTF-8, then a key",
     {"\xe1"
      "b"},
     false,
     Join({Ext(scan::kAltA), Chars("b")})},
    {"UTF-8 characters dropped",
     {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
      "a"},
     false,
     Chars("a")},
    {"UTF-8 split across reads",
     {"\xe2\x82",
      "\xac"
      "a"},
     false,
     Chars("a")},
    {"latin-1 letters are no alt keys", {"\xf8\xe9"}, false, {}, HighBytes::kLocaleCharacters},
    // Cursor and editing keys, xterm CSI and SS3 forms, VT220 forms.
    {"arrows CSI",
     {"\x1b[A\x1b[B\x1b[D\x1b[C"},
     false,
     Join({Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kLeft), Ext(scan::kRight)})},
    {"arrows SS3",
     {"\x1bOA\x1bOB\x1bOD\x1bOC"},
     false,
     Join({Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kLeft), Ext(scan::kRight)})},
    {"shift arrow is the arrow", {"\x1b[1;2A"}, false, Ext(scan::kUp)},
    {"home end CSI SS3",
     {"\x1b[H\x1b[F\x1bOH\x1bOF"},
     false,
     Join({Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kHome), Ext(scan::kEnd)})},
    {"home end VT220 and rxvt",
     {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     false,
     Join({Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kHome), Ext(scan::kEnd)})},
    {"ins del pgup pgdn",
     {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
     false,
     Join({Ext(scan::kInsert), Ext(scan::kDelete), Ext(scan::kPageUp), Ext(scan::kPageDown)})},
    {"shift tab CSI Z and ESC TAB",
     {"\x1b[Z\x1b\t"},
     false,
     Join({Ext(scan::kShiftTab), Ext(scan::kShiftTab)})},
    // Function keys.
    {"F1-F4 SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, false, Join({Ext(59), Ext(60), Ext(61), Ext(62)})},
    {"F1-F5 VT220",
     {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"},
     false,
     Join({Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)})},
    {"F6-F10",
     {"\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     false,
     Join({Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)})},
    {"F1-F5 Linux console",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     false,
     Join({Ext(59), Ext(60), Ext(61), Ext(62), Ext(63)})},
    {"alt F1-F4 xterm",
     {"\x1b[1;3P\x1b[1;3Q\x1b[1;3R\x1b[1;3S"},
     false,
     Join({Ext(104), Ext(105), Ext(106), Ext(107)})},
    {"alt F5-F10 xterm",
     {"\x1b[15;3~\x1b[17;3~\x1b[21;3~"},
     false,
     Join({Ext(108), Ext(109), Ext(113)})},
    {"alt F1 as ESC before the key (rxvt, Linux)",
     {"\x1b\x1b[11~\x1b\x1b[[A\x1b\x1bOP"},
     false,
     Join({Ext(104), Ext(104), Ext(104)})},
    {"alt arrow (rxvt) is none of ours", {"\x1b\x1b[A"}, false, {}},
    {"esc esc then a letter", {"\x1b\x1bx"}, false, Join({{27}, Ext(scan::kAltX)})},
    // Split sequences.
    {"CSI split after ESC [", {"\x1b[", "A"}, false, Ext(scan::kUp)},
    {"CSI split three ways", {"\x1b", "[2", "1;3~"}, false, Ext(113)},
    {"SS3 split", {"\x1bO", "P"}, false, Ext(59)},
    {"keys around a sequence", {"ab\x1bOPc"}, false, Join({Chars("ab"), Ext(59), Chars("c")})},
    // Unknown sequences go whole.
    {"ctrl up",
     {"\x1b[1;5A"
      "q"},
     false,
     Chars("q")},
    {"F11 F12", {"\x1b[23~\x1b[24~"}, false, {}},
    {"shift F1", {"\x1b[1;2P"}, false, {}},
    {"private and intermediate", {"\x1b[?1;2c\x1b[>0;276;0c\x1b[ q"}, false, {}},
    {"bracketed paste marker", {"\x1b[200~x"}, false, Chars("x")},
    {"unknown SS3",
     {"\x1bOx"
      "y"},
     false,
     Chars("y")},
    {"overlong parameters", {"\x1b[" + std::string(100, '1') + "~z"}, false, Chars("z")},
    {"cut-off CSI then quiet", {"\x1b[1;"}, true, {}},
    {"cut-off CSI then alt x", {"\x1b[1;\x1bx"}, false, Ext(scan::kAltX)},
    {"linux console unknown", {"\x1b[[Zk"}, false, Chars("k")},
    // Mouse reports and terminal replies left on by another program.
    {"X10 mouse reports", {"\x1b[M !!a\x1b[M#\xff\xfe", "b"}, false, Chars("ab")},
    {"X10 mouse report split", {"\x1b[", "M ", "5", "5c"}, false, Chars("c")},
    {"SGR mouse report", {"\x1b[<0;12;5M\x1b[<0;12;5md"}, false, Chars("d")},
    {"OSC reply ended by BEL and by ST",
     {"\x1b]11;rgb:0000/0000/0000\x07"
      "e\x1b]10;rgb:ffff/ffff/ffff\x1b\\f"},
     false,
     Chars("ef")},
    {"DCS reply split", {"\x1bP1$r0", ";1m\x1b", "\\g"}, false, Chars("g")},
    {"APC and PM strings", {"\x1b_abc\x1b\\\x1b^xyz\x07h"}, false, Chars("h")},
    {"OSC cut off by a key sequence", {"\x1b]11;rgb\x1b[A"}, false, Ext(scan::kUp)},
    {"esc P alone is alt P", {"\x1bP"}, true, Ext(scan::kAltP)},
    {"cut-off OSC then quiet", {"\x1b]11;"}, true, {}},
    // The 8-bit introducers: alone, or as UTF-8 characters (C2 9B for CSI).
    {"C1 CSI in UTF-8",
     {"\xc2\x9b"
      "A"},
     false,
     Ext(scan::kUp)},
    {"C1 CSI in UTF-8 split", {"\xc2", "\x9b", "A"}, false, Ext(scan::kUp)},
    {"C1 CSI in UTF-8 with parameters",
     {"\xc2\x9b"
      "15;3~"},
     false,
     Ext(108)},
    {"C1 SS3 in UTF-8", {"\xc2\x8fP"}, false, Ext(scan::kF1)},
    {"8-bit CSI in UTF-8",
     {"\x9b"
      "B"},
     false,
     Ext(scan::kDown)},
    {"8-bit CSI in an ASCII locale",
     {"\x9b"
      "C"},
     false,
     Ext(scan::kRight),
     HighBytes::kMeta},
    {"8-bit CSI in latin-1",
     {"\x9b"
      "D"},
     false,
     Ext(scan::kLeft),
     HighBytes::kLocaleCharacters},
    {"C1 OSC ended by C1 ST",
     {"\xc2\x9d"
      "11;rgb:0/0/0\xc2\x9c"
      "e"},
     false,
     Chars("e")},
    {"8-bit DCS ended by 8-bit ST",
     {"\x90"
      "1$r0m\x9c"
      "f"},
     false,
     Chars("f"),
     HighBytes::kLocaleCharacters},
    {"a character of an OSC string is not its end",
     {"\x1b]0;\xc3\x9c"
      "x\x07h"},
     false,
     Chars("h")},
    {"other C1 controls dropped",
     {"\xc2\x85\x85\x9a"
      "g"},
     false,
     Chars("g")},
};

TEST(KeyDecoderTest, TerminalBytesGiveDosKeys) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Starts as true, so a quiet row fails if Decode does not set it.
    bool pending = true;
    EXPECT_EQ(Decode(c, &pending), c.expected);
    // Only quiet rows are held to this: without the delay, a decoder may rightly still be waiting.
    EXPECT_FALSE(pending && c.quietAfter);
  }
}

TEST(KeyDecoderTest, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder;
  Bytes out;
  decoder.Feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  // The test reports the delay itself instead of sleeping, so the result does not hang on timing.
  decoder.TimeoutPassed(out);
  // The braces make a list of one byte with the value 27, not 27 bytes.
  EXPECT_EQ(out, Bytes{27});
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("x", out);  // after the delay a letter is only a letter
  // The Esc is still in out because nothing clears it. The outer parentheses keep the macro from
  // splitting its arguments at the comma inside the braces.
  EXPECT_EQ(out, (Bytes{27, 'x'}));
}

// A slow link may split a sequence after its introducer: the caller then waits longer than
// for a lone Esc, which must stay quick.
TEST(KeyDecoderTest, OnlyASequenceBeyondItsIntroducerAsksForTheLongerWait) {
  struct WaitCase {
    const char* bytes;
    bool pending;
    bool insideSequence;
  };
  // Esc P is pending but not yet inside a sequence, as it may still be Alt+P; one more byte, as in
  // Esc P 1, settles that it is a string. The lone 0xC3 is half a UTF-8 character, so it is held
  // without being a sequence.
  const WaitCase cases[] = {
      {"\x1b", true, false},    {"\x1b[", true, true},  {"\x1bO", true, true},
      {"\x1b[1;", true, true},  {"\x1b[M", true, true}, {"\x1b]0;t", true, true},
      {"\x1bP", true, false},   {"\x1bP1", true, true}, {"\xc3", true, false},
      {"\x1b[A", false, false}, {"a", false, false},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Most rows stop in the middle of something, so a shared decoder would read the next row as
    // its continuation.
    KeyDecoder decoder;
    Bytes out;
    decoder.Feed(c.bytes, out);
    EXPECT_EQ(decoder.Pending(), c.pending);
    EXPECT_EQ(decoder.InsideSequence(), c.insideSequence);
  }
}

// Whatever arrives, the output is whole keys: every zero is followed by a scan code the
// decoder can give, and nothing outside the table comes through.
TEST(KeyDecoderTest, ArbitraryBytesNeverGiveStrayCharacters) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(20261223);
  // Esc appears three times and '[' twice, so sequences start more often than an even choice would
  // give. There is no zero byte here, so a zero in the output can only be the decoder's mark for
  // an extended key.
  const std::string alphabet = std::string("\x1b\x1b\x1b[[O;0123456789~ABCDHFPQRSZ\t\r\x7f") +
                               "axq\x80\xc3\xa9\xe2\xf8" + "M]\x07\\_" + "\xc2\x9b\x9c\x8f\x90";
  for (HighBytes mode : {HighBytes::kUtf8, HighBytes::kMeta, HighBytes::kLocaleCharacters}) {
    // One decoder takes all the reads of a mode, so leftovers of one read meet the next.
    KeyDecoder decoder(mode);
    Bytes out;
    for (int i = 0; i < 200000; ++i) {
      // Reads of one to four bytes cut sequences at arbitrary places.
      std::string read(1 + random() % 4, ' ');
      for (char& c : read) c = alphabet[random() % alphabet.size()];
      decoder.Feed(read, out);
      if (random() % 8 == 0) decoder.TimeoutPassed(out);
    }
    for (size_t i = 0; i < out.size(); ++i) {
      const uint8_t c = out[i];
      if (c == 0) {
        // A zero at the very end would be half a key; the check also keeps the next line from
        // reading past the end.
        ASSERT_LT(i + 1, out.size());
        // Steps over the scan code so that the loop does not test it again as a character: in 0,
        // 59, 97 the 59 is a key and only the 97 is a character.
        const uint8_t s = out[++i];
        // The ranges are the three letter rows with Alt, F1 to F10, the cursor and editing keys
        // without the gaps at 74, 76 and 78, and Alt+F1 to Alt+F10.
        const bool known = s == scan::kShiftTab || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) ||
                           (s >= 44 && s <= 50) || (s >= 59 && s <= 68) ||
                           (s >= 71 && s <= 83 && s != 74 && s != 76 && s != 78) ||
                           (s >= 104 && s <= 113);
        ASSERT_TRUE(known) << "scan code " << int(s);
      } else {
        // 28 to 31 are dropped and DEL arrives as 8, so neither they nor 127 or above may appear.
        ASSERT_TRUE((c >= 1 && c <= 27) || (c >= 32 && c <= 126)) << "character " << int(c);
      }
    }
  }
}

}  // namespace
}  // namespace cairnmill
