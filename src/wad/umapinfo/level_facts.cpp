/*
 * Gathers exits, boss sector tags and thing counts into one LevelFacts, from binary map records or
 * from UDMF text. A text map that is not empty takes the UDMF path, where scanner tokens become
 * blocks; otherwise each lump is cut into fixed-size records whose layout depends on the format.
 * Both paths share NoteExit and NoteSectorTag, and a `hexen` flag decides how line specials are
 * numbered. Facts only accumulate, so the order of records does not matter, but in UDMF the
 * namespace must come before the lines it governs.
 */
#include "wad/umapinfo/level_facts.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/umapinfo/umapinfo_scanner.h"

namespace cairnmill::umapinfo {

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

// Reads a signed little-endian 16-bit value; `offset + 1` must lie inside `bytes`. The bytes 9A 02
// give 0x029A, which is 666, and FF FF gives -1. Going through uint8_t stops a high byte from
// being sign-extended before the two are joined.
int Int16At(std::string_view bytes, size_t offset) {
  const auto low = static_cast<uint8_t>(bytes[offset]);
  const auto high = static_cast<uint8_t>(bytes[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// `size` must be above zero, or the loop would not end. A lump of 30 bytes with 14-byte records is
// visited at offsets 0 and 14, leaving 2 bytes unread.
template <typename Visit>
void ForEachRecord(std::string_view lump, size_t size, Visit visit) {
  for (size_t offset = 0; offset + size <= lump.size(); offset += size)
    visit(lump.substr(offset, size));
}

// The same number means different things in the two numberings: 52 is a normal exit in Doom's and
// no exit in Hexen's. The |= keeps an exit found on an earlier line.
void NoteExit(LevelFacts& facts, int special, bool hexen) {
  facts.normalExit |= hexen ? IsHexenNormalExit(special) : IsDoomNormalExit(special);
  facts.secretExit |= hexen ? IsHexenSecretExit(special) : IsDoomSecretExit(special);
}

void NoteSectorTag(LevelFacts& facts, int tag) {
  if (tag == 666 || tag == 667) facts.sectorTags.insert(tag);
}

// The whole text must be one integer that fits an int. Empty text, "1.5", "true" and a number with
// a leading '+' all give nothing.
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

// Joins the tokens up to the ';' and consumes it, so a '-' and the number after it become one
// text. The end of the text has to throw here, since otherwise the loop would have nothing to stop
// it.
std::string UdmfValue(Scanner& scanner) {
  std::string value;
  for (Token token = scanner.Next();; token = scanner.Next()) {
    if (token.kind == Token::Kind::kEnd) throw SyntaxError{token.line, token.column, "no ';'"};
    if (token.kind == Token::Kind::kSymbol && token.text == ";") return value;
    value += token.text;
  }
}

// Reads the block or assignment that starts with `name`; false at the end of the text.
bool NextUdmfBlock(Scanner& scanner, UdmfBlock& block) {
  const Token name = scanner.Next();
  if (name.kind == Token::Kind::kEnd) return false;
  block = UdmfBlock{LowerCased(name.text), {}};
  const Token opening = scanner.Next();
  if (opening.text == "=") {
    // A top-level assignment has no field name, so its value is kept under the empty key, where
    // ReadUdmfFacts looks for the namespace.
    block.fields[""] = LowerCased(UdmfValue(scanner));
    return true;
  }
  if (opening.text != "{") throw SyntaxError{opening.line, opening.column, "expected '{'"};
  for (Token key = scanner.Next(); key.text != "}"; key = scanner.Next()) {
    if (key.kind == Token::Kind::kEnd) throw SyntaxError{key.line, key.column, "no '}'"};
    if (scanner.Next().text != "=") throw SyntaxError{key.line, key.column, "expected '='"};
    // A key repeated in a block keeps its last value.
    block.fields[LowerCased(key.text)] = UdmfValue(scanner);
  }
  return true;
}

// A field that is absent or not an integer notes nothing, so a thing without a usable type is not
// counted. Other block types are ignored.
void NoteUdmfBlock(LevelFacts& facts, const UdmfBlock& block, bool hexen) {
  const auto field = [&block](const char* key) -> std::optional<int> {
    const auto found = block.fields.find(key);
    return found == block.fields.end() ? std::nullopt : Integer(found->second);
  };
  if (block.type == "linedef") {
    if (const auto special = field("special")) NoteExit(facts, *special, hexen);
  } else if (block.type == "sector") {
    if (const auto tag = field("id")) NoteSectorTag(facts, *tag);
  } else if (block.type == "thing") {
    if (const auto type = field("type")) ++facts.thingCounts[*type];
  }
}

}  // namespace

LevelFacts ReadLevelFacts(const LevelLumps& lumps) {
  if (!lumps.textmap.empty()) return ReadUdmfFacts(lumps.textmap);
  LevelFacts facts;
  const bool hexen = lumps.hexenFormat;
  const MapRecords& records = RecordsOf(hexen ? LevelFormat::kHexen : LevelFormat::kDoom);
  ForEachRecord(lumps.linedefs, records.lineSize, [&](std::string_view line) {
    const size_t at = records.lineSpecial;
    // A one-byte special must be read unsigned: Hexen's exits 243 and 244 would come out negative
    // from a signed char and match nothing.
    NoteExit(facts, records.byteSpecial ? static_cast<uint8_t>(line[at]) : Int16At(line, at),
             hexen);
  });
  ForEachRecord(lumps.things, records.thingSize, [&](std::string_view thing) {
    ++facts.thingCounts[Int16At(thing, records.thingType)];
  });
  ForEachRecord(lumps.sectors, kSectorSize, [&](std::string_view sector) {
    NoteSectorTag(facts, Int16At(sector, kSectorTag));
  });
  return facts;
}

LevelFacts ReadUdmfFacts(std::string_view textmap) {
  LevelFacts facts;
  Scanner scanner(textmap);
  // Doom numbering holds until a namespace says otherwise, and for any namespace not listed below.
  bool hexen = false;
  UdmfBlock block;
  try {
    // Facts are noted only after a block has been read to its end, so a block cut off by a syntax
    // error adds nothing.
    while (NextUdmfBlock(scanner, block)) {
      // ZDoom's namespaces number line specials as Hexen does.
      if (block.type == "namespace") {
        const std::string& name = block.fields[""];
        hexen = name == "zdoom" || name == "hexen" || name == "vavoom";
      }
      NoteUdmfBlock(facts, block, hexen);
    }
  } catch (const SyntaxError&) {
    // A damaged text map: what was read before the damage still counts.
  }
  return facts;
}

}  // namespace cairnmill::umapinfo
