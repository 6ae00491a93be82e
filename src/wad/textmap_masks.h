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
  void ClassBatch(size_t first, size_t count);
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
  // Chunks are classed kBatch at a time, and the last two batches kept.
  static constexpr size_t kBatch = 4;
  static constexpr size_t kKept = 2 * kBatch;
  std::array<TextmapChunk, kKept> kept_{};
  std::array<size_t, kKept> keptIndex_{};  // all ~0 at first: none kept
  bool wide_ = false;                      // the processor classes 32 bytes at once
  size_t nextBodies_ = 0;                  // the next chunk to read as bodies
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
// The same, always from `open` on alone.
PlainBody ScanPlainBodyAlone(TextmapMasks& masks, size_t open, std::string_view wanted);

// The parts of ScanPlainBody read from the chunks as bodies, for a reader that finds
// where its blocks lie before it reads their names, and PlainHeader for those names.
// Inline: they are the inner loop of the build's reading of a text map.

// The first '{' from `at` to the end of the chunk after at's, outside the strings the
// chunks read as bodies hold; npos where there is none, or the chunks cannot tell. Only
// so far: where a quote in a comment has the chunks take the text for a string, a reader
// that asks at every block does not look through the rest of the text each time.
inline size_t NextOpenAsBodies(TextmapMasks& masks, size_t at) {
  size_t index = at / 64;
  if (index >= masks.Chunks()) return std::string_view::npos;
  const TextmapChunk* chunk = &masks.Chunk(index);
  uint64_t opens = chunk->open & ~chunk->quoted & (~uint64_t{0} << (at % 64));
  if (chunk->bodies && opens == 0 && index + 1 < masks.Chunks()) {
    chunk = &masks.Chunk(++index);
    opens = chunk->open & ~chunk->quoted;
  }
  if (!chunk->bodies || opens == 0) return std::string_view::npos;
  return 64 * index + static_cast<size_t>(__builtin_ctzll(opens));
}
// One past the '}' that closes the plain body from `open`; 0 where it is not plain or
// the chunks cannot tell.
inline size_t PlainBodyEnd(TextmapMasks& masks, size_t open) {
  size_t index = open / 64;
  if (index >= masks.Chunks()) return 0;
  const TextmapChunk* chunk = &masks.Chunk(index);
  if (!chunk->bodies || ((chunk->quoted >> (open % 64)) & 1) != 0) return 0;
  uint64_t range = ~uint64_t{0} << (open % 64);
  for (;;) {
    const uint64_t ends = chunk->ends & range;
    const uint64_t before = ends != 0 ? (ends & (0 - ends)) - 1 : ~uint64_t{0};
    if ((chunk->unplain & range & before) != 0) return 0;
    if (ends != 0) return 64 * index + static_cast<size_t>(__builtin_ctzll(ends)) + 1;
    if (++index >= masks.Chunks()) return 0;
    chunk = &masks.Chunk(index);
    if (!chunk->bodies) return 0;
    range = ~uint64_t{0};
  }
}
// The wanted key's last value in the plain body from `open` to `end`, into `body`; false
// for a value of other than one token, or where the chunks cannot tell.
bool ReadWantedValue(TextmapMasks& masks, size_t open, size_t end, std::string_view wanted,
                     PlainBody& body);
// What lies from `at` (just after the last block, or the text's start) to the '{' at
// `open`, when it is plain: blanks, at most one "//" comment, and the block's name, an
// identifier, from `name` to `nameEnd`. False where it is anything else, or further
// than 64 bytes: the reader then reads it token by token.
inline bool PlainHeader(TextmapMasks& masks, size_t at, size_t open, size_t& name,
                        size_t& nameEnd) {
  if (open <= at || open - at > 64) return false;
  // The masks of the header's bytes, from `at` on: from two chunks where it goes on into
  // the next one.
  const size_t index = at / 64;
  const unsigned shift = at % 64;
  const TextmapChunk& first = masks.Chunk(index);
  uint64_t blanks = first.blank >> shift;
  uint64_t words = first.word >> shift;
  uint64_t starts = first.wordStart >> shift;
  uint64_t slashes = first.awkward >> shift;  // '/' and '\\'
  uint64_t lineEnds = first.newline >> shift;
  if (open > 64 * (index + 1)) {
    const TextmapChunk& second = masks.Chunk(index + 1);
    const unsigned up = 64 - shift;  // shift is not 0: the header is 64 bytes at most
    blanks |= second.blank << up;
    words |= second.word << up;
    starts |= second.wordStart << up;
    slashes |= second.awkward << up;
    lineEnds |= second.newline << up;
  }
  const uint64_t header = open - at == 64 ? ~uint64_t{0} : (uint64_t{1} << (open - at)) - 1;
  slashes &= header;
  uint64_t comment = 0;
  if (slashes != 0) {
    // One "//" comment, up to its line's end (the mask holds '\\' too).
    const unsigned start = static_cast<unsigned>(__builtin_ctzll(slashes));
    const std::string_view text = masks.Text();
    if (start + 1 >= 64 || text[at + start] != '/' || text[at + start + 1] != '/') return false;
    lineEnds &= header & (~uint64_t{0} << (start + 1));
    if (lineEnds == 0) return false;
    comment = (lineEnds & (0 - lineEnds)) - (uint64_t{1} << start);
  }
  // Any '/' after the comment is neither blank nor a word byte.
  const uint64_t word = ~blanks & header & ~comment;
  const uint64_t lowest = word & (0 - word);
  if (word == 0 || ((word + lowest) & word) != 0) return false;  // none, or more than one run
  if ((word & ~words) != 0 || (lowest & starts) == 0) return false;
  name = at + static_cast<size_t>(__builtin_ctzll(word));
  const uint64_t after = word + lowest;  // the bit after the name, 0 past the 64 bytes
  nameEnd = at + (after != 0 ? static_cast<size_t>(__builtin_ctzll(after)) : 64);
  return true;
}

}  // namespace cairnmill
