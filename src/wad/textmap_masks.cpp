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

#if defined(__SSE2__)
// The classes of 64 bytes, 16 at a time.
TextmapChunk ClassBytes64(const char* bytes) {
  TextmapChunk chunk;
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
    chunk.blank |= bits(_mm_or_si128(_mm_or_si128(is(' '), is('\0')), within(v, '\t', '\r')));
    chunk.wordStart |= bits(start);
    chunk.word |= bits(_mm_or_si128(start, within(v, '0', '9')));
    chunk.semicolon |= bits(is(';'));
    chunk.equals |= bits(is('='));
    chunk.close |= bits(is('}'));
    chunk.quote |= bits(is('"'));
    chunk.newline |= bits(is('\n'));
    chunk.awkward |= bits(_mm_or_si128(is('/'), is('\\')));
  }
  return chunk;
}

#if defined(__x86_64__) || defined(__i386__)
#define CAIRNMILL_WIDE_CLASSES 1
#include <immintrin.h>

// As ClassBytes64, 32 bytes at a time, where the processor can (TextmapMasks asks it).
__attribute__((target("avx2"))) __m256i Within32(__m256i x, char low, char high) {
  const __m256i above = _mm256_sub_epi8(x, _mm256_set1_epi8(low));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(above, _mm256_set1_epi8(static_cast<char>(high - low))),
                           above);
}
__attribute__((target("avx2"))) __m256i Is32(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}
__attribute__((target("avx2"))) uint64_t Bits32(__m256i m, int shift) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(m))) << shift;
}
__attribute__((target("avx2"))) TextmapChunk WideClassBytes64(const char* bytes) {
  TextmapChunk chunk;
  for (int part = 0; part < 2; ++part) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * part));
    const int shift = 32 * part;
    const __m256i letter = Within32(_mm256_or_si256(v, _mm256_set1_epi8(0x20)), 'a', 'z');
    const __m256i start = _mm256_or_si256(letter, Is32(v, '_'));
    chunk.blank |= Bits32(
        _mm256_or_si256(_mm256_or_si256(Is32(v, ' '), Is32(v, '\0')), Within32(v, '\t', '\r')),
        shift);
    chunk.wordStart |= Bits32(start, shift);
    chunk.word |= Bits32(_mm256_or_si256(start, Within32(v, '0', '9')), shift);
    chunk.semicolon |= Bits32(Is32(v, ';'), shift);
    chunk.equals |= Bits32(Is32(v, '='), shift);
    chunk.close |= Bits32(Is32(v, '}'), shift);
    chunk.quote |= Bits32(Is32(v, '"'), shift);
    chunk.newline |= Bits32(Is32(v, '\n'), shift);
    chunk.awkward |= Bits32(_mm256_or_si256(Is32(v, '/'), Is32(v, '\\')), shift);
  }
  return chunk;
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

}  // namespace

TextmapMasks::TextmapMasks(std::string_view text) : text_(text) {
#if defined(CAIRNMILL_WIDE_CLASSES)
  wide_ = __builtin_cpu_supports("avx2");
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
    add(chunk.close, kCloseBit);
    add(chunk.quote, kQuoteBit);
    add(chunk.newline, kNewlineBit);
    add(chunk.awkward, kAwkwardBit);
  }
  return chunk;
}

void TextmapMasks::Fill(size_t index) {
  const size_t slot = index & 1;
  const size_t at = 64 * index;
#if defined(__SSE2__)
  if (at + 64 <= text_.size()) {
#if defined(CAIRNMILL_WIDE_CLASSES)
    if (wide_) {
      kept_[slot] = WideClassBytes64(text_.data() + at);
      keptIndex_[slot] = index;
      return;
    }
#endif
    kept_[slot] = ClassBytes64(text_.data() + at);
  } else {
    kept_[slot] = ClassBytes(text_.substr(std::min(at, text_.size())));
  }
#else
  kept_[slot] = ClassBytes(text_.substr(std::min(at, text_.size())));
#endif
  keptIndex_[slot] = index;
}

// Each mask is read as a number, bit 0 first. A run of blanks plus a bit at its first
// place carries to the first byte after it: added to the places just after each ';' (and
// the '{'), the blanks give where each key starts; added to those, the word bytes give
// where each key ends; added to those, the blanks give the byte after each key, which
// must be '='. The first key that is a '}' closes the block. Quoted bytes are taken out
// of the blanks and the ';' first, so a string holds anything but a quote.
PlainBody ScanPlainBody(TextmapMasks& masks, size_t open, std::string_view wanted) {
  const std::string_view text = masks.Text();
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
    if (!wanted.empty()) {
      for (uint64_t left = assigned; left != 0; left &= left - 1) {
        const size_t key = 64 * index + static_cast<size_t>(__builtin_ctzll(left));
        if ((text[key] | 0x20) != wanted[0]) continue;
        bool isWanted = false;
        std::string_view value;
        if (!ReadWanted(text, key, wanted, isWanted, value)) return {};
        if (!isWanted) continue;
        body.assigned = true;
        body.value = value;
      }
    }
    if (closes != 0) {
      body.end = 64 * index + static_cast<size_t>(__builtin_ctzll(closes)) + 1;
      return body;
    }
  }
  return {};
}

}  // namespace cairnmill
