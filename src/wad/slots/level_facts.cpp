#include "wad/slots/level_facts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/textmap_tokens.h"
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

void NoteExit(LevelFacts& facts, int special, bool hexen) {
  facts.normalExit |= hexen ? IsHexenNormalExit(special) : IsDoomNormalExit(special);
  facts.secretExit |= hexen ? IsHexenSecretExit(special) : IsDoomSecretExit(special);
}

void NoteSectorTag(LevelFacts& facts, int tag) {
  if (tag == 666 || tag == 667) facts.sectorTags.insert(tag);
}

std::optional<int> Integer(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// One UDMF block ("linedef", "sector", "thing") or top-level assignment, with its
// fields' values as text; a number keeps its sign.
struct UdmfBlock {
  std::string type;
  std::map<std::string, std::string> fields;
};

// A token's text as a value: a string's characters without its quotes.
std::string UdmfText(std::string_view text, const TextmapToken& token) {
  return token.kind == TextmapToken::Kind::kString ? token.Unquoted(text)
                                                   : std::string(token.In(text));
}

std::string UdmfValue(TextmapTokenizer& tokens, std::string_view text) {
  std::string value;
  for (TextmapToken token = tokens.Next();; token = tokens.Next()) {
    if (token.kind == TextmapToken::Kind::kEnd) throw TextmapError("no ';'");
    if (token.kind == TextmapToken::Kind::kPunctuation && token.In(text) == ";") return value;
    value += UdmfText(text, token);
  }
}

// Reads the block or assignment that starts with `name`; false at the end of the text.
// Throws TextmapError for a block that is damaged or that the text ends within.
bool NextUdmfBlock(TextmapTokenizer& tokens, std::string_view text, UdmfBlock& block) {
  const TextmapToken name = tokens.Next();
  if (name.kind == TextmapToken::Kind::kEnd) return false;
  block = UdmfBlock{LowerCased(UdmfText(text, name)), {}};
  const std::string opening = UdmfText(text, tokens.Next());
  if (opening == "=") {
    block.fields[""] = LowerCased(UdmfValue(tokens, text));
    return true;
  }
  if (opening != "{") throw TextmapError("expected '{'");
  for (TextmapToken key = tokens.Next(); UdmfText(text, key) != "}"; key = tokens.Next()) {
    if (key.kind == TextmapToken::Kind::kEnd) throw TextmapError("no '}'");
    if (UdmfText(text, tokens.Next()) != "=") throw TextmapError("expected '='");
    block.fields[LowerCased(UdmfText(text, key))] = UdmfValue(tokens, text);
  }
  return true;
}

void NoteUdmfBlock(LevelFacts& facts, const UdmfBlock& block, bool hexen,
                   const std::function<void(int)>& countThing) {
  const auto field = [&block](const char* key) -> std::optional<int> {
    const auto found = block.fields.find(key);
    return found == block.fields.end() ? std::nullopt : Integer(found->second);
  };
  if (block.type == "linedef") {
    if (const auto special = field("special")) NoteExit(facts, *special, hexen);
  } else if (block.type == "sector") {
    if (const auto tag = field("id")) NoteSectorTag(facts, *tag);
  } else if (block.type == "thing") {
    if (const auto type = field("type")) countThing(*type);
  }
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

// Doom: 14-byte lines with the special at 6, 10-byte things with the type at 6.
// Hexen: 16-byte lines with a one-byte special at 6, 20-byte things with the type at 10.
// Both: 26-byte sectors with the tag at 24.
const MapRecords& RecordsFor(bool hexen) {
  return RecordsOf(hexen ? LevelFormat::kHexen : LevelFormat::kDoom);
}

size_t RecordSize(FactsLump lump, bool hexen) {
  switch (lump) {
    case FactsLump::kThings:
      return RecordsFor(hexen).thingSize;
    case FactsLump::kLinedefs:
      return RecordsFor(hexen).lineSize;
    case FactsLump::kSectors:
    case FactsLump::kTextmap:
      break;
  }
  return kSectorSize;
}

// A block of a text map longer than this (or a comment between blocks) is taken for
// damage: the text is not held whole while the end of a block is looked for.
constexpr size_t kLongestUdmfBlock = size_t{1} << 20;

}  // namespace

void LevelFactsReader::Read(FactsLump lump, std::string_view bytes) {
  if (lump != FactsLump::kTextmap) return ReadRecords(lump, bytes);
  if (textDamaged_) return;
  text_.append(bytes);
  ReadText(false);
}

void LevelFactsReader::End(FactsLump lump) {
  partialSize_ = 0;
  if (lump != FactsLump::kTextmap) return;
  if (!textDamaged_) ReadText(true);
  std::string().swap(text_);
}

void LevelFactsReader::ReadRecords(FactsLump lump, std::string_view bytes) {
  const size_t size = RecordSize(lump, hexen_);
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
  const MapRecords& records = RecordsFor(hexen_);
  switch (lump) {
    case FactsLump::kThings:
      for (; record != end; record += size) CountThing(Int16At(record + records.thingType));
      return;
    case FactsLump::kLinedefs: {
      const size_t at = records.lineSpecial;
      const auto note = [this](int number) { NoteExit(facts_, number, hexen_); };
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
  ReadWholeRecords(lump, record, record + RecordSize(lump, hexen_), RecordSize(lump, hexen_));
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

// Reads the blocks the text holds whole; the rest waits for more text, unless `last`.
void LevelFactsReader::ReadText(bool last) {
  TextmapTokenizer tokens(text_);
  size_t read = 0;
  UdmfBlock block;
  const auto countThing = [this](int type) { CountThing(type); };
  try {
    while (NextUdmfBlock(tokens, text_, block)) {
      read = tokens.Position();
      // ZDoom's namespaces number line specials as Hexen does.
      if (block.type == "namespace") {
        const std::string& name = block.fields[""];
        textHexen_ = name == "zdoom" || name == "hexen" || name == "vavoom";
      }
      NoteUdmfBlock(facts_, block, textHexen_, countThing);
    }
  } catch (const TextmapError&) {
    // Damage, or a block that goes on past the text read so far.
    if (last) read = text_.size();
  }
  // Blanks between blocks are not kept while the next block is waited for (a text map
  // padded with megabytes of them, or of zero bytes, is no damage).
  const size_t blank = text_.find_first_not_of(std::string_view(" \t\n\r\0", 5), read);
  read = blank == std::string::npos ? text_.size() : blank;
  // A damaged text map: what was read before the damage still counts.
  if (!last && text_.size() - read > kLongestUdmfBlock) {
    textDamaged_ = true;
    read = text_.size();
  }
  text_.erase(0, read);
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
  Restart(hexen_);
  return taken;
}

void LevelFactsReader::Restart(bool hexenFormat) {
  hexen_ = hexenFormat;
  facts_ = LevelFacts{};
  partialSize_ = 0;
  for (const uint16_t type : directTypes_) directCount_[type] = 0;
  directTypes_.clear();
  for (size_t i = 0; i < slotsTaken_; ++i) countedType_[takenSlots_[i]] = 0;
  slotsTaken_ = 0;
  moreTypes_.clear();
  text_.clear();
  textHexen_ = false;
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
  LevelFactsReader reader(lumps.format == LevelFormat::kHexen);
  const auto read = [&reader, &text](FactsLump lump, const std::vector<uint8_t>& bytes) {
    reader.Read(lump, text(bytes));
    reader.End(lump);
  };
  read(FactsLump::kLinedefs, lumps.linedefs);
  read(FactsLump::kThings, lumps.things);
  read(FactsLump::kSectors, lumps.sectors);
  return reader.Take();
}

LevelFacts ReadUdmfFacts(std::string_view textmap) {
  LevelFactsReader reader(false);
  reader.Read(FactsLump::kTextmap, textmap);
  reader.End(FactsLump::kTextmap);
  return reader.Take();
}

}  // namespace cairnmill::slots
