// A text map's bytes classed 64 at a time: one bit a byte in a mask for each class the
// readers ask about, so that the next blank, word end or line end is found with a few
// word-sized instructions instead of a test a byte, and the body of a block is checked
// 64 bytes in one step (ScanPlainBody). The classes are the tokenizer's
// (wad/textmap_tokens.h): what these masks accept, it reads the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cairnmill {

// The classes of 64 bytes of text, bit i for byte i. Bytes past the end of the text are
// in no class.
struct TextmapChunk {
  uint64_t blank = 0;      // spaces, tabs, line ends, zero bytes: what lies between tokens
  uint64_t word = 0;       // letters, digits, '_': what an identifier goes on with
  uint64_t wordStart = 0;  // letters, '_': what an identifier starts with
  uint64_t semicolon = 0;
  uint64_t equals = 0;
  uint64_t open = 0;   // '{'
  uint64_t close = 0;  // '}'
  uint64_t quote = 0;
  uint64_t newline = 0;
  uint64_t awkward = 0;  // '/' and '\\': where a comment or an escape may start

  // The chunk read as if the text from its start were all block bodies (ScanPlainBody):
  // set only where every chunk before it has been read so (`bodies`).
  bool bodies = false;
  uint64_t quoted = 0;   // within a string: an odd number of quotes since the start
  uint64_t keys = 0;     // the first byte of a key, an identifier
  uint64_t ends = 0;     // a '}' in a key's place, which closes a body
  uint64_t unplain = 0;  // what a plain body cannot hold
};

class TextmapMasks {
 public:
  // The widest the processor has, or 16 bytes at a time (as every x86-64 can).
  enum class Width { kWidest, k16 };
  explicit TextmapMasks(std::string_view text, Width width = Width::kWidest);

  std::string_view Text() const { return text_; }
  size_t Chunks() const { return (text_.size() + 63) / 64; }
  // The classes of bytes 64 * index to 64 * index + 63. The last few chunks asked for
  // are kept, as a reader goes on through the text.
  const TextmapChunk& Chunk(size_t index) {
    const size_t slot = index % kKept;
    if (keptIndex_[slot] != index) Fill(index);
    return kept_[slot];
  }
  bool In(uint64_t TextmapChunk::*mask, size_t at) {
    return ((Chunk(at / 64).*mask >> (at % 64)) & 1) != 0;
  }
  // The first place at or after `at` of a byte in the class (NextIn) or not in it
  // (NextNotIn); the text's size when there is none.
  size_t NextIn(uint64_t TextmapChunk::*mask, size_t at) { return Next(mask, at, 0); }
  size_t NextNotIn(uint64_t TextmapChunk::*mask, size_t at) { return Next(mask, at, ~uint64_t{0}); }

 private:
  // The carries from one chunk read as bodies to the next.
  struct BodyCarries {
    uint64_t inString = 0;  // all ones while a string goes on past a chunk
    uint64_t afterSeparator = 0;
    uint64_t key = 0;
    uint64_t word = 0;
    uint64_t equals = 0;
  };

  void Fill(size_t index);
  void ClassInto(TextmapChunk& chunk, size_t index) const;
  static void ReadAsBodies(TextmapChunk& chunk, BodyCarries& carries);
  size_t Next(uint64_t TextmapChunk::*mask, size_t at, uint64_t flip) {
    if (at >= text_.size()) return text_.size();
    size_t index = at / 64;
    uint64_t bits = ((Chunk(index).*mask) ^ flip) & (~uint64_t{0} << (at % 64));
    while (bits == 0) {
      if (++index >= Chunks()) return text_.size();
      bits = (Chunk(index).*mask) ^ flip;
    }
    const size_t found = 64 * index + static_cast<size_t>(__builtin_ctzll(bits));
    return found < text_.size() ? found : text_.size();
  }

  std::string_view text_;
  static constexpr size_t kKept = 4;
  std::array<TextmapChunk, kKept> kept_{};
  std::array<size_t, kKept> keptIndex_{~size_t{0}, ~size_t{0}, ~size_t{0}, ~size_t{0}};
  bool wide_ = false;      // the processor classes 32 bytes at once
  size_t nextBodies_ = 0;  // the next chunk to read as bodies
  BodyCarries carries_;
};

// The classes of `bytes` (at most 64 of them) one byte at a time: for the end of a text,
// and the check of the 64-at-a-time classing.
TextmapChunk ClassBytes(std::string_view bytes);

// What the body of a block holds when it is plain: assignments, each of one identifier to
// tokens up to a ';' with no '/' or '\\' among them (no comment, no escape), then '}'.
// Anything else (a comment, an escape, a key that is no identifier, damage, the end of
// the text) is left to the token by token reading: the scan says only what that reading
// would say, or that it cannot tell.
struct PlainBody {
  size_t end = 0;  // one past the closing '}'; 0: not plain
  // The one token last assigned to the wanted key (unset: never assigned).
  bool assigned = false;
  std::string_view value;
};

// `open`: the place just after the block's '{'. `wanted`: the one key, in lower case and
// in any case in the text, whose value is wanted; empty for none. A wanted key given a
// value of other than one token (a number or an identifier) makes the body not plain.
// Reads the chunks as bodies where it can (they are read so once for all the blocks in
// them), otherwise from `open` on alone.
PlainBody ScanPlainBody(TextmapMasks& masks, size_t open, std::string_view wanted);
// The parts of ScanPlainBody read from the chunks as bodies, for a reader that finds
// where its blocks lie before it reads their names:
// The first '{' at or after `at` outside the strings the chunks read as bodies hold;
// npos where there is none, or the chunks cannot tell.
size_t NextOpenAsBodies(TextmapMasks& masks, size_t at);
// One past the '}' that closes the plain body from `open`; 0 where it is not plain or
// the chunks cannot tell.
size_t PlainBodyEnd(TextmapMasks& masks, size_t open);
// The wanted key's last value in the plain body from `open` to `end`, into `body`; false
// for a value of other than one token, or where the chunks cannot tell.
bool ReadWantedValue(TextmapMasks& masks, size_t open, size_t end, std::string_view wanted,
                     PlainBody& body);
// What lies from `at` (just after the last block, or the text's start) to the '{' at
// `open`, when it is plain: blanks, at most one "//" comment, and the block's name, an
// identifier, from `name` to `nameEnd`. False where it is anything else, or further
// than 64 bytes: the reader then reads it token by token.
bool PlainHeader(TextmapMasks& masks, size_t at, size_t open, size_t& name, size_t& nameEnd);
// The same, always from `open` on alone.
PlainBody ScanPlainBodyAlone(TextmapMasks& masks, size_t open, std::string_view wanted);

}  // namespace cairnmill
