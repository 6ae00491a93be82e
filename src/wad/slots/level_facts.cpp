#include "wad/slots/level_facts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/textmap_masks.h"
#include "wad/textmap_tokens.h"
#include "wad/udmf_namespaces.h"
#include "wad/wad_format.h"

namespace cairnmill::slots {

namespace {

// Doom's and Boom's exit lines: switch, walk-over, gun.
bool IsDoomNormalExit(int special) {
  return special == 11 || special == 52 || special == 197;
}
bool IsDoomSecretExit(int special) {
  return special == 51 || special == 124 || special == 198;
}
// Hexen's: Teleport_NewMap, Teleport_EndGame, Exit_Normal; and Exit_Secret.
bool IsHexenNormalExit(int special) {
  return special == 74 || special == 75 || special == 243;
}
bool IsHexenSecretExit(int special) {
  return special == 244;
}

int Int16At(const char* bytes) {
  return static_cast<int16_t>(Little16({reinterpret_cast<const uint8_t*>(bytes), 2}));
}

// `special` numbered as the line specials of the format `specials`.
void NoteExit(LevelFacts& facts, int special, LevelFormat specials) {
  const bool hexen = specials == LevelFormat::kHexen;
  facts.normalExit |= hexen ? IsHexenNormalExit(special) : IsDoomNormalExit(special);
  facts.secretExit |= hexen ? IsHexenSecretExit(special) : IsDoomSecretExit(special);
}

void NoteSectorTag(LevelFacts& facts, int tag) {
  if (tag == 666 || tag == 667) facts.sectorTags.insert(tag);
}

std::optional<int> Integer(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

bool SameWord(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (LowerCased(text[i]) != lower[i]) return false;
  return true;
}

// A token's text as a value: a string's characters without its quotes. Only a string
// with an escape in it is spelled out anew, in `spare`; the rest are places in the text.
std::string_view UdmfText(std::string_view text, const TextmapToken& token, std::string& spare) {
  if (token.kind != TextmapToken::Kind::kString) return token.In(text);
  const std::string_view inside = text.substr(token.begin + 1, token.end - token.begin - 2);
  if (inside.find('\\') == std::string_view::npos) return inside;
  spare = token.Unquoted(text);
  return spare;
}

bool IsPunctuation(std::string_view text, const TextmapToken& token, char c) {
  return token.kind == TextmapToken::Kind::kPunctuation && text[token.begin] == c;
}

// The blocks whose facts count, and the one field each is read for.
enum class UdmfBlockKind { kOther, kLinedef, kSector, kThing, kNamespace };

// Told apart by length first: a text map names thousands of blocks.
UdmfBlockKind UdmfBlockKindOf(std::string_view name) {
  switch (name.size()) {
    case 5:
      return SameWord(name, "thing") ? UdmfBlockKind::kThing : UdmfBlockKind::kOther;
    case 6:
      return SameWord(name, "sector") ? UdmfBlockKind::kSector : UdmfBlockKind::kOther;
    case 7:
      return SameWord(name, "linedef") ? UdmfBlockKind::kLinedef : UdmfBlockKind::kOther;
    case 9:
      return SameWord(name, "namespace") ? UdmfBlockKind::kNamespace : UdmfBlockKind::kOther;
    default:
      return UdmfBlockKind::kOther;
  }
}

const char* FieldOf(UdmfBlockKind kind) {
  switch (kind) {
    case UdmfBlockKind::kLinedef:
      return "special";
    case UdmfBlockKind::kSector:
      return "id";
    case UdmfBlockKind::kThing:
      return "type";
    case UdmfBlockKind::kOther:
    case UdmfBlockKind::kNamespace:
      break;
  }
  return nullptr;
}

// One block of a text map ("linedef", "sector", "thing") or top-level assignment, read
// token by token with nothing allocated: the value of its one field that counts (the
// last one given, as a later assignment replaces an earlier), or a namespace's name.
class UdmfBlockReader {
 public:
  UdmfBlockReader(TextmapTokenizer& tokens, std::string_view text) : tokens_(tokens), text_(text) {}

  // Reads the next block or assignment; false at the end of the text. Throws
  // TextmapError for a block that is damaged or that the text ends within.
  bool Next() {
    const TextmapToken name = tokens_.Next();
    if (name.kind == TextmapToken::Kind::kEnd) return false;
    kind_ = UdmfBlockKindOf(UdmfText(text_, name, spare_));
    field_ = std::nullopt;
    space_.clear();
    const TextmapToken opening = tokens_.Next();
    const std::string_view opened = UdmfText(text_, opening, spare_);
    if (opened == "=") {
      const std::string_view value = Value();
      if (kind_ == UdmfBlockKind::kNamespace) space_.assign(value);
      for (char& c : space_) c = LowerCased(c);
      return true;
    }
    if (opened != "{") throw TextmapError("expected '{'");
    const char* const wanted = FieldOf(kind_);
    for (TextmapToken key = tokens_.Next();; key = tokens_.Next()) {
      if (key.kind == TextmapToken::Kind::kEnd) throw TextmapError("no '}'");
      const std::string_view keyText = UdmfText(text_, key, spare_);
      if (keyText == "}") break;
      const bool counts = wanted != nullptr && SameWord(keyText, wanted);
      if (UdmfText(text_, tokens_.Next(), spare_) != "=") throw TextmapError("expected '='");
      const std::string_view value = Value();
      if (counts) field_ = Integer(value);
    }
    return true;
  }

  UdmfBlockKind Kind() const { return kind_; }
  const std::optional<int>& Field() const { return field_; }
  const std::string& Namespace() const { return space_; }

 private:
  // The tokens up to the next ';', their texts run together: most values are one token,
  // a place in the text.
  std::string_view Value() {
    TextmapToken first = tokens_.Next();
    if (first.kind == TextmapToken::Kind::kEnd) throw TextmapError("no ';'");
    if (IsPunctuation(text_, first, ';')) return {};
    const TextmapToken second = tokens_.Next();
    if (IsPunctuation(text_, second, ';')) return UdmfText(text_, first, spare_);
    value_.assign(UdmfText(text_, first, spare_));
    for (TextmapToken token = second;; token = tokens_.Next()) {
      if (token.kind == TextmapToken::Kind::kEnd) throw TextmapError("no ';'");
      if (IsPunctuation(text_, token, ';')) return value_;
      value_ += UdmfText(text_, token, spare_);
    }
  }

  TextmapTokenizer& tokens_;
  std::string_view text_;
  UdmfBlockKind kind_ = UdmfBlockKind::kOther;
  std::optional<int> field_;
  std::string space_;
  std::string spare_;
  std::string value_;
};

// A block read from the text's masks (wad/textmap_masks.h): a name, '{' and a plain body,
// with blanks and comments between. Where the text is anything else, it is read token by
// token (UdmfBlockReader), which the masks only ever agree with.
struct QuickBlock {
  enum class What { kBlock, kEnd, kTokenByToken };
  What what = What::kTokenByToken;
  size_t end = 0;
  UdmfBlockKind kind = UdmfBlockKind::kOther;
  std::optional<int> field;
};

constexpr size_t kCannotTell = std::string_view::npos;

// The place of the next token at or after `at`, past blanks and comments; the text's
// size at its end; kCannotTell for a comment it cannot tell the end of, or a lone '/'.
size_t NextToken(TextmapMasks& masks, size_t at) {
  const std::string_view text = masks.Text();
  for (;;) {
    at = masks.NextNotIn(&TextmapChunk::blank, at);
    if (at == text.size() || text[at] != '/') return at;
    if (at + 1 == text.size()) return kCannotTell;
    if (text[at + 1] == '/') {
      at = masks.NextIn(&TextmapChunk::newline, at + 2);
    } else if (text[at + 1] == '*') {
      const size_t close = text.find("*/", at + 2);
      if (close == std::string_view::npos) return kCannotTell;
      at = close + 2;
    } else {
      return kCannotTell;
    }
  }
}

// Reads the block at `at` into `block` when it can. Where the block lies is found from
// the chunks read as bodies alone, its name and what lies before its '{' checked after:
// the next block's place does not wait for the reading of this one's name.
void ReadQuickBlock(TextmapMasks& masks, size_t at, QuickBlock& block) {
  using What = QuickBlock::What;
  block.what = What::kTokenByToken;
  const std::string_view text = masks.Text();
  const size_t open = NextOpenAsBodies(masks, at);
  const size_t end = open != std::string_view::npos ? PlainBodyEnd(masks, open + 1) : 0;
  size_t name = 0;
  size_t nameEnd = 0;
  if (end == 0 || !PlainHeader(masks, at, open, name, nameEnd)) {
    name = NextToken(masks, at);
    if (name == kCannotTell) return;
    if (name == text.size()) {
      block.what = What::kEnd;
      return;
    }
    if (end == 0 || !masks.In(&TextmapChunk::wordStart, name)) return;
    nameEnd = masks.NextNotIn(&TextmapChunk::word, name + 1);
    if (NextToken(masks, nameEnd) != open) return;
  }
  const UdmfBlockKind kind = UdmfBlockKindOf(text.substr(name, nameEnd - name));
  PlainBody body;
  if (const char* const wanted = FieldOf(kind);
      wanted != nullptr && !ReadWantedValue(masks, open + 1, end, wanted, body)) {
    return;
  }
  block.what = What::kBlock;
  block.end = end;
  block.kind = kind;
  block.field = body.assigned ? Integer(body.value) : std::nullopt;
}

// Calls note(value) for each record from `record` to `end` whose value is not 0. Most
// lines have no special and most sectors no tag: four records at a time are passed over
// when none has one.
template <typename Value, typename Note>
void ForEachNonZero(const char* record, const char* end, size_t size, const Value& value,
                    const Note& note) {
  const auto one = [&](const char* at) {
    if (const int number = value(at); number != 0) note(number);
  };
  for (; static_cast<size_t>(end - record) >= 4 * size; record += 4 * size) {
    if ((value(record) | value(record + size) | value(record + 2 * size) |
         value(record + 3 * size)) == 0) {
      continue;
    }
    for (size_t i = 0; i < 4; ++i) one(record + i * size);
  }
  for (; record != end; record += size) one(record);
}

size_t RecordSize(FactsLump lump, const MapRecords& records) {
  switch (lump) {
    case FactsLump::kThings:
      return records.thingSize;
    case FactsLump::kLinedefs:
      return records.lineSize;
    case FactsLump::kSectors:
    case FactsLump::kTextmap:
      break;
  }
  return kSectorSize;
}

}  // namespace

void LevelFactsReader::Read(FactsLump lump, std::string_view bytes) {
  if (lump != FactsLump::kTextmap) return ReadRecords(lump, bytes);
  if (textDamaged_) return;
  const auto read = [this](std::string_view text, bool last) { return ReadText(text, last); };
  // A damaged text map: what was read before the damage still counts.
  if (!text_.Add(bytes, read)) textDamaged_ = true;
}

void LevelFactsReader::End(FactsLump lump) {
  partialSize_ = 0;
  if (lump != FactsLump::kTextmap) return;
  if (textDamaged_) return text_.Clear();
  text_.End([this](std::string_view text, bool last) { return ReadText(text, last); });
}

void LevelFactsReader::ReadRecords(FactsLump lump, std::string_view bytes) {
  const size_t size = RecordSize(lump, *records_);
  if (partialSize_ > 0) {
    const size_t wanted = std::min(size - partialSize_, bytes.size());
    std::copy_n(bytes.data(), wanted, partial_.data() + partialSize_);
    partialSize_ += wanted;
    bytes.remove_prefix(wanted);
    if (partialSize_ < size) return;
    Record(lump, partial_.data());
    partialSize_ = 0;
  }
  const char* const end = bytes.data() + (bytes.size() / size) * size;
  ReadWholeRecords(lump, bytes.data(), end, size);
  partialSize_ = bytes.size() % size;
  std::copy_n(end, partialSize_, partial_.data());
}

// One loop per kind of record: a level has thousands of lines, most of them no exit.
void LevelFactsReader::ReadWholeRecords(FactsLump lump, const char* record, const char* end,
                                        size_t size) {
  const MapRecords& records = *records_;
  switch (lump) {
    case FactsLump::kThings:
      for (; record != end; record += size) CountThing(Int16At(record + records.thingType));
      return;
    case FactsLump::kLinedefs: {
      const size_t at = records.lineSpecial;
      const auto note = [this](int number) { NoteExit(facts_, number, format_); };
      if (records.byteSpecial) {
        ForEachNonZero(
            record, end, size, [at](const char* line) { return static_cast<uint8_t>(line[at]); },
            note);
      } else {
        ForEachNonZero(
            record, end, size, [at](const char* line) { return Int16At(line + at); }, note);
      }
      return;
    }
    case FactsLump::kSectors:
      ForEachNonZero(
          record, end, size, [](const char* sector) { return Int16At(sector + kSectorTag); },
          [this](int tag) { NoteSectorTag(facts_, tag); });
      return;
    case FactsLump::kTextmap:
      break;
  }
}

void LevelFactsReader::Record(FactsLump lump, const char* record) {
  const size_t size = RecordSize(lump, *records_);
  ReadWholeRecords(lump, record, record + size, size);
}

void LevelFactsReader::CountOtherThing(int type) {
  size_t slot = (static_cast<uint32_t>(type) * 0x9E3779B1u) >> 24;
  for (size_t probe = 0; probe < kCountSlots; ++probe, slot = (slot + 1) % kCountSlots) {
    if (countedType_[slot] == type) {
      ++count_[slot];
      return;
    }
    if (countedType_[slot] == 0) {
      countedType_[slot] = type;
      count_[slot] = 1;
      takenSlots_[slotsTaken_++] = static_cast<uint8_t>(slot);
      return;
    }
  }
  ++moreTypes_[type];
}

// Reads the blocks `text` holds whole and says how far they reach, with the blanks after
// them (a text map padded with megabytes of blanks, or of zero bytes, is no damage); the
// rest waits for more text, unless `last`.
size_t LevelFactsReader::ReadText(std::string_view text, bool last) {
  TextmapMasks masks(text);
  size_t read = 0;
  try {
    QuickBlock quick;
    for (;;) {
      if (reading_ == TextReading::kQuick) ReadQuickBlock(masks, read, quick);
      if (quick.what == QuickBlock::What::kEnd) break;
      if (quick.what == QuickBlock::What::kBlock) {
        read = quick.end;
        NoteBlock(static_cast<int>(quick.kind), quick.field, {});
        continue;
      }
      TextmapTokenizer tokens(text, read);
      UdmfBlockReader block(tokens, text);
      if (!block.Next()) break;
      read = tokens.Position();
      NoteBlock(static_cast<int>(block.Kind()), block.Field(), block.Namespace());
    }
  } catch (const TextmapError&) {
    // Damage, or a block that goes on past the text read so far.
    if (last) return text.size();
  }
  const size_t blank = text.find_first_not_of(std::string_view(" \t\n\r\0", 5), read);
  return blank == std::string_view::npos ? text.size() : blank;
}

void LevelFactsReader::NoteBlock(int kind, const std::optional<int>& field,
                                 std::string_view space) {
  switch (static_cast<UdmfBlockKind>(kind)) {
    case UdmfBlockKind::kNamespace:
      textSpecials_ = UdmfNamespaceOf(space).specials;
      return;
    case UdmfBlockKind::kLinedef:
      if (field) NoteExit(facts_, *field, textSpecials_);
      return;
    case UdmfBlockKind::kSector:
      if (field) NoteSectorTag(facts_, *field);
      return;
    case UdmfBlockKind::kThing:
      if (field) CountThing(*field);
      return;
    case UdmfBlockKind::kOther:
      return;
  }
}

LevelFacts LevelFactsReader::Take() {
  std::vector<std::pair<int, int>> counts(moreTypes_.begin(), moreTypes_.end());
  counts.reserve(counts.size() + directTypes_.size() + slotsTaken_);
  for (const uint16_t type : directTypes_) counts.emplace_back(type, directCount_[type]);
  for (size_t i = 0; i < slotsTaken_; ++i) {
    const uint8_t slot = takenSlots_[i];
    counts.emplace_back(countedType_[slot], count_[slot]);
  }
  std::sort(counts.begin(), counts.end());
  LevelFacts taken = std::move(facts_);
  taken.thingCounts = ThingCounts(std::move(counts));
  Restart(format_);
  return taken;
}

void LevelFactsReader::Restart(LevelFormat format) {
  format_ = format;
  records_ = &RecordsOf(format);
  facts_ = LevelFacts{};
  partialSize_ = 0;
  for (const uint16_t type : directTypes_) directCount_[type] = 0;
  directTypes_.clear();
  for (size_t i = 0; i < slotsTaken_; ++i) countedType_[takenSlots_[i]] = 0;
  slotsTaken_ = 0;
  moreTypes_.clear();
  text_.Clear();
  textSpecials_ = LevelFormat::kDoom;
  textDamaged_ = false;
}

int ThingCounts::Count(int thingType) const {
  const auto found = std::lower_bound(counts_.begin(), counts_.end(), std::pair(thingType, 0));
  return found != counts_.end() && found->first == thingType ? found->second : 0;
}

LevelFacts ReadLevelFacts(const LevelLumps& lumps) {
  const auto text = [](const std::vector<uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  if (!lumps.textmap.empty()) return ReadUdmfFacts(text(lumps.textmap));
  LevelFactsReader reader(lumps.format);
  const auto read = [&reader, &text](FactsLump lump, const std::vector<uint8_t>& bytes) {
    reader.Read(lump, text(bytes));
    reader.End(lump);
  };
  read(FactsLump::kLinedefs, lumps.linedefs);
  read(FactsLump::kThings, lumps.things);
  read(FactsLump::kSectors, lumps.sectors);
  return reader.Take();
}

LevelFacts ReadUdmfFacts(std::string_view textmap, TextReading reading) {
  LevelFactsReader reader(LevelFormat::kUdmf, reading);
  reader.Read(FactsLump::kTextmap, textmap);
  reader.End(FactsLump::kTextmap);
  return reader.Take();
}

}  // namespace cairnmill::slots
