#include "wad/textmap_masks.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cairnmill {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

enum ClassBit : uint16_t {
  kBlankBit = 1,
  kWordBit = 2,
  kWordStartBit = 4,
  kSemicolonBit = 8,
  kEqualsBit = 16,
  kCloseBit = 32,
  kQuoteBit = 64,
  kNewlineBit = 128,
  kAwkwardBit = 256,
  kOpenBit = 512,
};

constexpr std::array<uint16_t, 256> ByteClasses() {
  std::array<uint16_t, 256> classes{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r', '\0'})
    classes[static_cast<uint8_t>(c)] |= kBlankBit;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] |= kWordBit | kWordStartBit;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] |= kWordBit | kWordStartBit;
  for (int c = '0'; c <= '9'; ++c) classes[c] |= kWordBit;
  classes['_'] |= kWordBit | kWordStartBit;
  classes[';'] |= kSemicolonBit;
  classes['='] |= kEqualsBit;
  classes['{'] |= kOpenBit;
  classes['}'] |= kCloseBit;
  classes['"'] |= kQuoteBit;
  classes['\n'] |= kNewlineBit;
  classes['/'] |= kAwkwardBit;
  classes['\\'] |= kAwkwardBit;
  return classes;
}

constexpr std::array<uint16_t, 256> kByteClasses = ByteClasses();

bool IsBlank(char c) {
  return (kByteClasses[static_cast<uint8_t>(c)] & kBlankBit) != 0;
}
bool IsWord(char c) {
  return (kByteClasses[static_cast<uint8_t>(c)] & kWordBit) != 0;
}
bool IsWordStart(char c) {
  return (kByteClasses[static_cast<uint8_t>(c)] & kWordStartBit) != 0;
}
// What a number goes on with, as the tokenizer reads one: letters, digits and the point.
bool IsNumberPart(char c) {
  return c == '.' || (IsWord(c) && c != '_');
}
bool IsNumberStart(char c) {
  return c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
}

// The classes found in a chunk, leaving what was read of it as bodies.
void StoreClasses(const TextmapChunk& classes, TextmapChunk& chunk) {
  chunk.blank = classes.blank;
  chunk.wordStart = classes.wordStart;
  chunk.word = classes.word;
  chunk.semicolon = classes.semicolon;
  chunk.equals = classes.equals;
  chunk.open = classes.open;
  chunk.close = classes.close;
  chunk.quote = classes.quote;
  chunk.newline = classes.newline;
  chunk.awkward = classes.awkward;
}

#if defined(__SSE2__)
// The classes of 64 bytes, 16 at a time.
void ClassBytes64(const char* bytes, TextmapChunk& chunk) {
  TextmapChunk classes;  // kept in registers, stored once
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    // low <= x <= high, as unsigned bytes.
    const auto within = [](__m128i x, char low, char high) {
      const __m128i above = _mm_sub_epi8(x, _mm_set1_epi8(low));
      return _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(static_cast<char>(high - low))),
                            above);
    };
    const int shift = 16 * part;
    const auto bits = [shift](__m128i m) {
      return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(m))) << shift;
    };
    const __m128i letter = within(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i start = _mm_or_si128(letter, is('_'));
    classes.blank |= bits(_mm_or_si128(_mm_or_si128(is(' '), is('\0')), within(v, '\t', '\r')));
    classes.wordStart |= bits(start);
    classes.word |= bits(_mm_or_si128(start, within(v, '0', '9')));
    classes.semicolon |= bits(is(';'));
    classes.equals |= bits(is('='));
    classes.open |= bits(is('{'));
    classes.close |= bits(is('}'));
    classes.quote |= bits(is('"'));
    classes.newline |= bits(is('\n'));
    classes.awkward |= bits(_mm_or_si128(is('/'), is('\\')));
  }
  StoreClasses(classes, chunk);
}

#if defined(__x86_64__) || defined(__i386__)
#define CAIRNMILL_WIDE_CLASSES 1
#include <immintrin.h>

// As ClassBytes64, 32 bytes at a time, where the processor can (TextmapMasks asks it).
__attribute__((target("avx2"), always_inline)) inline __m256i Within32(__m256i x, char low,
                                                                       char high) {
  const __m256i above = _mm256_sub_epi8(x, _mm256_set1_epi8(low));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(above, _mm256_set1_epi8(static_cast<char>(high - low))),
                           above);
}
__attribute__((target("avx2"), always_inline)) inline __m256i Is32(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}
__attribute__((target("avx2"), always_inline)) inline uint64_t Bits32(__m256i m, int shift) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m))) << shift;
}
// One half of 64 bytes, its classes put in at `shift`: each found and stored in turn,
// so that few vectors are live at once.
__attribute__((target("avx2"), always_inline)) inline void WideClassBytes32(const char* bytes,
                                                                            int shift,
                                                                            TextmapChunk& classes) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i letter = Within32(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), 'a', 'z');
  const __m256i start = _mm256_or_si256(letter, Is32(v, '_'));
  classes.wordStart |= Bits32(start, shift);
  classes.word |= Bits32(_mm256_or_si256(start, Within32(v, '0', '9')), shift);
  classes.blank |=
      Bits32(_mm256_or_si256(_mm256_or_si256(Is32(v, ' '), Is32(v, '\0')), Within32(v, '\t', '\r')),
             shift);
  classes.semicolon |= Bits32(Is32(v, ';'), shift);
  classes.equals |= Bits32(Is32(v, '='), shift);
  classes.open |= Bits32(Is32(v, '{'), shift);
  classes.close |= Bits32(Is32(v, '}'), shift);
  classes.quote |= Bits32(Is32(v, '"'), shift);
  classes.newline |= Bits32(Is32(v, '\n'), shift);
  classes.awkward |= Bits32(_mm256_or_si256(Is32(v, '/'), Is32(v, '\\')), shift);
}
__attribute__((target("avx2"))) void WideClassBytes64(const char* bytes, TextmapChunk& chunk) {
  TextmapChunk classes;
  WideClassBytes32(bytes, 0, classes);
  WideClassBytes32(bytes + 32, 32, classes);
  StoreClasses(classes, chunk);
}
// `count` chunks from `bytes` on, into `chunks`: one loop, its constants made once.
__attribute__((target("avx2"))) void WideClassChunks(const char* bytes, size_t count,
                                                     TextmapChunk* chunks) {
  for (size_t k = 0; k < count; ++k) {
    TextmapChunk classes;
    WideClassBytes32(bytes + 64 * k, 0, classes);
    WideClassBytes32(bytes + 64 * k + 32, 32, classes);
    StoreClasses(classes, chunks[k]);
    chunks[k].bodies = false;
  }
}
#endif
#endif

// a + b + carry, the carry out left in `carry`: masks added as one long number, chunk
// by chunk.
uint64_t AddCarrying(uint64_t a, uint64_t b, uint64_t& carry) {
  uint64_t sum = 0;
  const bool first = __builtin_add_overflow(a, b, &sum);
  const bool second = __builtin_add_overflow(sum, carry, &sum);
  carry = first || second ? 1 : 0;
  return sum;
}

// Bit i set where an odd number of the bits up to i are: the bytes from an opening quote
// up to (not with) its closing one.
uint64_t PrefixXor(uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The value of a wanted key whose name starts at `key`: the one token from its '=' to its
// ';'. False when the key is another one (a longer name), or the value is not one token.
bool ReadWanted(std::string_view text, size_t key, std::string_view wanted, bool& isWanted,
                std::string_view& value) {
  isWanted = false;
  if (text.size() - key < wanted.size()) return true;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const char c = text[key + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != wanted[i]) return true;
  }
  size_t at = key + wanted.size();
  if (at < text.size() && IsWord(text[at])) return true;
  isWanted = true;
  at = SkipBlanks(text, at);
  if (at >= text.size() || text[at] != '=') return false;
  const size_t begin = SkipBlanks(text, at + 1);
  if (begin >= text.size()) return false;
  at = begin + 1;
  if (IsWordStart(text[begin])) {
    while (at < text.size() && IsWord(text[at])) ++at;
  } else if (IsNumberStart(text[begin])) {
    while (at < text.size() && IsNumberPart(text[at])) ++at;
  } else {
    return false;
  }
  value = text.substr(begin, at - begin);
  at = SkipBlanks(text, at);
  return at < text.size() && text[at] == ';';
}

// The values of the wanted key among the keys that `keys` marks in chunk `index`; false
// for a value of other than one token.
bool ReadWantedKeys(std::string_view text, size_t index, uint64_t keys, std::string_view wanted,
                    PlainBody& body) {
  for (; keys != 0; keys &= keys - 1) {
    const size_t key = 64 * index + static_cast<size_t>(__builtin_ctzll(keys));
    // Most keys differ from the wanted one in their first two letters (every key wanted
    // has two, and a key has a '=' after it).
    if ((text[key] | 0x20) != wanted[0] ||
        (wanted.size() > 1 && key + 1 < text.size() && (text[key + 1] | 0x20) != wanted[1])) {
      continue;
    }
    bool isWanted = false;
    std::string_view value;
    if (!ReadWanted(text, key, wanted, isWanted, value)) return false;
    if (!isWanted) continue;
    body.assigned = true;
    body.value = value;
  }
  return true;
}

}  // namespace

// Each mask is read as a number, bit 0 first. A run of blanks plus a bit at its first
// place carries to the first byte after it: added to the places just after each ';' and
// '{', the blanks give where each key starts; added to those, the word bytes give where
// each key ends; added to those, the blanks give the byte after each key, which must be
// '='. Quoted bytes are taken out of the blanks, the ';' and the '{' first, so a string
// holds anything but a quote. Read so from the text's start, a chunk's bits between
// blocks mean nothing, but within a body whose '{' is outside a string they are what the
// body read alone gives: every run that carries stops at the '{'.
void TextmapMasks::ReadAsBodies(TextmapChunk& chunk, BodyCarries& carries) {
  chunk.quoted = (chunk.quote != 0 ? PrefixXor(chunk.quote) : 0) ^ carries.inString;
  carries.inString = (chunk.quoted >> 63) != 0 ? kAll : 0;
  const uint64_t outside = ~chunk.quoted;
  const uint64_t blank = chunk.blank & outside;
  const uint64_t separators = (chunk.semicolon | chunk.open) & outside;
  const uint64_t keys =
      AddCarrying((separators << 1) | carries.afterSeparator, blank, carries.key) & ~blank;
  carries.afterSeparator = separators >> 63;
  chunk.keys = keys & chunk.wordStart;
  chunk.ends = keys & chunk.close;
  const uint64_t keyEnds = AddCarrying(chunk.keys, chunk.word, carries.word) & ~chunk.word;
  const uint64_t afterKeys = AddCarrying(keyEnds, blank, carries.equals) & ~blank;
  // A '{' within a body is taken for one more place a key starts: such a body is left to
  // the reading alone.
  chunk.unplain = (keys & ~chunk.wordStart & ~chunk.close) | (afterKeys & ~chunk.equals) |
                  chunk.awkward | (chunk.open & outside);
  chunk.bodies = true;
}

bool ReadWantedValue(TextmapMasks& masks, size_t open, size_t end, std::string_view wanted,
                     PlainBody& body) {
  for (size_t index = open / 64; 64 * index < end; ++index) {
    const TextmapChunk& chunk = masks.Chunk(index);
    if (!chunk.bodies) return false;
    uint64_t keys = chunk.keys;
    if (index == open / 64) keys &= kAll << (open % 64);
    if (end - 64 * index < 64) keys &= (uint64_t{1} << (end - 64 * index)) - 1;
    if (!ReadWantedKeys(masks.Text(), index, keys, wanted, body)) return false;
  }
  return true;
}

PlainBody ScanPlainBody(TextmapMasks& masks, size_t open, std::string_view wanted) {
  const size_t index = open / 64;
  if (index < masks.Chunks()) {
    const TextmapChunk& chunk = masks.Chunk(index);
    if (!chunk.bodies || ((chunk.quoted >> (open % 64)) & 1) != 0)
      return ScanPlainBodyAlone(masks, open, wanted);
  }
  PlainBody body;
  body.end = PlainBodyEnd(masks, open);
  if (body.end == 0 || (!wanted.empty() && !ReadWantedValue(masks, open, body.end, wanted, body)))
    return {};
  return body;
}

TextmapMasks::TextmapMasks(std::string_view text, Width width) : text_(text) {
  keptIndex_.fill(~size_t{0});
#if defined(CAIRNMILL_WIDE_CLASSES)
  wide_ = width == Width::kWidest && __builtin_cpu_supports("avx2");
#else
  static_cast<void>(width);
#endif
}

TextmapChunk ClassBytes(std::string_view bytes) {
  TextmapChunk chunk;
  for (size_t i = 0; i < bytes.size() && i < 64; ++i) {
    const uint16_t classes = kByteClasses[static_cast<uint8_t>(bytes[i])];
    const uint64_t bit = uint64_t{1} << i;
    const auto add = [&](uint64_t& mask, uint16_t which) {
      if (classes & which) mask |= bit;
    };
    add(chunk.blank, kBlankBit);
    add(chunk.word, kWordBit);
    add(chunk.wordStart, kWordStartBit);
    add(chunk.semicolon, kSemicolonBit);
    add(chunk.equals, kEqualsBit);
    add(chunk.open, kOpenBit);
    add(chunk.close, kCloseBit);
    add(chunk.quote, kQuoteBit);
    add(chunk.newline, kNewlineBit);
    add(chunk.awkward, kAwkwardBit);
  }
  return chunk;
}

void TextmapMasks::ClassInto(TextmapChunk& chunk, size_t index) const {
  const size_t at = 64 * index;
  chunk.bodies = false;
#if defined(__SSE2__)
  if (at + 64 <= text_.size()) {
#if defined(CAIRNMILL_WIDE_CLASSES)
    if (wide_) {
      WideClassBytes64(text_.data() + at, chunk);
      return;
    }
#endif
    ClassBytes64(text_.data() + at, chunk);
    return;
  }
#endif
  chunk = ClassBytes(text_.substr(std::min(at, text_.size())));
}

// The chunks are read as bodies in order, a batch after the one before it: a chunk asked
// for ahead of that order has those between read first, one asked for again after it
// has left those kept is classed alone.
void TextmapMasks::Fill(size_t index) {
  if (index < nextBodies_) {
    ClassInto(kept_[index % kKept], index);
    keptIndex_[index % kKept] = index;
    return;
  }
  while (nextBodies_ <= index) {
    const size_t first = nextBodies_;  // a whole number of batches: the slots run on
    const size_t count = std::min(kBatch, Chunks() - first);
    ClassBatch(first, count);
    for (size_t k = 0; k < count; ++k) {
      ReadAsBodies(kept_[(first + k) % kKept], carries_);
      keptIndex_[(first + k) % kKept] = first + k;
    }
    nextBodies_ += kBatch;
  }
}

void TextmapMasks::ClassBatch(size_t first, size_t count) {
#if defined(CAIRNMILL_WIDE_CLASSES)
  if (wide_ && 64 * (first + count) <= text_.size()) {
    WideClassChunks(text_.data() + 64 * first, count, &kept_[first % kKept]);
    return;
  }
#endif
  for (size_t k = 0; k < count; ++k) ClassInto(kept_[(first + k) % kKept], first + k);
}

// As the chunks are read as bodies (TextmapMasks::ReadAsBodies), from `open` on: the first
// key that is a '}' closes the block.
PlainBody ScanPlainBodyAlone(TextmapMasks& masks, size_t open, std::string_view wanted) {
  uint64_t afterSemicolon = 0;
  uint64_t keyCarry = 0;
  uint64_t wordCarry = 0;
  uint64_t equalsCarry = 0;
  uint64_t inString = 0;  // all ones while a string goes on past a chunk
  PlainBody body;
  const size_t first = open / 64;
  for (size_t index = first; index < masks.Chunks(); ++index) {
    const TextmapChunk& chunk = masks.Chunk(index);
    const uint64_t valid = index == first ? kAll << (open % 64) : kAll;
    const uint64_t opening = index == first ? uint64_t{1} << (open % 64) : 0;
    const uint64_t quoted =
        ((chunk.quote & valid) != 0 ? PrefixXor(chunk.quote & valid) : 0) ^ inString;
    inString = (quoted >> 63) != 0 ? kAll : 0;
    const uint64_t outside = valid & ~quoted;
    const uint64_t blank = chunk.blank & outside;
    const uint64_t semicolon = chunk.semicolon & outside;
    const uint64_t keys =
        AddCarrying((semicolon << 1) | afterSemicolon | opening, blank, keyCarry) & ~blank;
    afterSemicolon = semicolon >> 63;
    const uint64_t closes = keys & chunk.close;
    const uint64_t before = closes != 0 ? (closes & (0 - closes)) - 1 : kAll;
    const uint64_t assigned = keys & before;
    if ((assigned & ~chunk.wordStart) != 0 || (chunk.awkward & valid & before) != 0) return {};
    const uint64_t keyEnds = AddCarrying(assigned, chunk.word, wordCarry) & ~chunk.word;
    const uint64_t afterKeys = AddCarrying(keyEnds, blank, equalsCarry) & ~blank;
    if ((afterKeys & ~chunk.equals) != 0) return {};
    if (!wanted.empty() && !ReadWantedKeys(masks.Text(), index, assigned, wanted, body)) return {};
    if (closes != 0) {
      body.end = 64 * index + static_cast<size_t>(__builtin_ctzll(closes)) + 1;
      return body;
    }
  }
  return {};
}

}  // namespace cairnmill
